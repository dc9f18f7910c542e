#include <gtest/gtest.h>

#include "platform/chart/ChartAnimation.h"
#include "platform/dispatch/TestClock.h"
#include "reports/charts/LineChart.h"
#include "reports/charts/SimpleScatterPlot.h"
#include "tests/reports/charts/ChartFixtures.h"

// Every chart kind as a person sees it on each device, kept in test-snaps for people to
// look at; each must fill its screen with the graph's background.
TEST(ChartPictures, EveryKindDrawsOnATabletAndAPhone) {
    TestClock clock;
    for (const char* device : {"ipad", "iphone"}) {
        UIDriver driver(device);
        for (const ChartKind& kind : everyChartKind()) {
            showChart(driver, kind.chart);
            // Past the entrance animations and the pie's delayed reload (0.4 s after its turn).
            clock.advance(5);
            ASSERT_EQ(ChartAnimation::sharedInstance().runningCount(), 0u);
            driver.settle();
            CGSize size = driver.window().bounds().size;
            EXPECT_EQ(kind.chart->graph()->bounds().size, size) << kind.name << " on " << device;
            EXPECT_EQ(driver.pixelAt(2, size.height - 2).a, 255) << kind.name << " on " << device;
            driver.snap(std::string("chart-") + kind.name + "-" + device + ".png");
        }
        // A tapped scatter point and a shown line marker, too.
        auto scatter = std::make_shared<SimpleScatterPlot>(week(""));
        showChart(driver, scatter);
        CGPoint p = screenPoint(*scatter, 3, 80);
        driver.tapAt(p.x, p.y);
        EXPECT_TRUE(scatter->symbolTextAnnotation()) << device;
        driver.snap(std::string("chart-scatter-tapped-") + device + ".png");
        auto line = std::make_shared<LineChart>(week(kChartStocksTheme));
        showChart(driver, line);
        CGPoint from = screenPoint(*line, 0.2, 50), to = screenPoint(*line, 2.8, 50);
        driver.drag(from, to);
        EXPECT_FALSE(line->touchPlot()->isHidden()) << device;
        driver.snap(std::string("chart-line-marker-") + device + ".png");
    }
}
