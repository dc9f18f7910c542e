#include <gtest/gtest.h>

#include "platform/chart/ChartAnimation.h"
#include "platform/dispatch/TestClock.h"
#include "reports/charts/BarChart.h"
#include "reports/charts/ColoredBarChart.h"
#include "reports/charts/LineChart.h"
#include "reports/charts/PieChart.h"
#include "reports/charts/SimplePieChart.h"
#include "reports/charts/SimpleScatterPlot.h"
#include "tests/reports/charts/ChartFixtures.h"

namespace {

ChartInfoPtr outcomes() {
    return describe("Test Results", {{"Passed", 61.5}, {"Failed", "23.1"}, {"Inconclusive", 15.4}});
}

ChartInfoPtr classes() {
    auto info = describe("Passed", {{"Bridge.Tests.LogOn", 32}, {"Bridge.Tests.Tables", 18.6}, {"Bridge.Tests.Paging", 7.4},
                                    {"Export.Tests", 3.5}});
    info->setYtitle("%");
    return info;
}

ChartInfoPtr week(const std::string& theme) {
    const char* days[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday"};
    const double load[] = {35.5, 62, 48.25, 80, 57};
    std::vector<Point> points;
    for (int i = 0; i < 5; ++i) points.push_back({days[i], load[i], ChartXYAxis::formatNumber(load[i], 2) + "%", i});
    auto info = describe("CPU load", points, theme);
    info->setXtitle("Day");
    info->setYtitle("Load (%)");
    info->setYDecimal(1);
    return info;
}

}  // namespace

// Every chart kind as a person sees it on each device, kept in test-snaps for people to
// look at; each must fill its screen with the graph's background.
TEST(ChartPictures, EveryKindDrawsOnATabletAndAPhone) {
    TestClock clock;
    for (const char* device : {"ipad", "iphone"}) {
        UIDriver driver(device);
        struct Kind {
            const char* name;
            std::shared_ptr<BaseChart> chart;
        } kinds[] = {
            {"simple-pie", std::make_shared<SimplePieChart>(outcomes())},
            {"pie", std::make_shared<PieChart>(describe("Disks", {{"System", 50, "50 GB"}, {"Data", 120, "120 GB"},
                                                                  {"Logs", 20, "20 GB"}, {"Backups", 75, "75 GB"}},
                                                         kChartDarkGradientTheme))},
            {"colored-bar", std::make_shared<ColoredBarChart>(classes())},
            {"bar", std::make_shared<BarChart>(describe("Table sizes", {{"Orders", 120, "120 MB"}, {"Customers", 45, "45 MB"},
                                                                        {"Invoices", 80, "80 MB"}, {"Audit log", 150, "150 MB"}}))},
            {"line", std::make_shared<LineChart>(week(kChartStocksTheme))},
            {"scatter", std::make_shared<SimpleScatterPlot>(week(""))},
        };
        for (const Kind& kind : kinds) {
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
