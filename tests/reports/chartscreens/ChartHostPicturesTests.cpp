// Every chart kind in the toolbar chart screen, on a tablet and a phone, kept in test-snaps
// for people to look at: what is on screen is the chart's own picture, over the whole screen
// above the toolbar.

#include <gtest/gtest.h>

#include "platform/chart/ChartAnimation.h"
#include "platform/chart/ChartXYAxis.h"
#include "platform/dispatch/TestClock.h"
#include "reports/charts/BarChart.h"
#include "reports/charts/ColoredBarChart.h"
#include "reports/charts/LineChart.h"
#include "reports/charts/PieChart.h"
#include "reports/charts/SimplePieChart.h"
#include "reports/charts/SimpleScatterPlot.h"
#include "tests/reports/chartscreens/ChartScreenTesting.h"

namespace {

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

using ChartHostPictures = ChartScreenTest;

TEST_F(ChartHostPictures, EveryKindFillsItsScreenOnATabletAndAPhone) {
    TestClock clock;
    for (const char* device : {"ipad", "iphone"}) {
        UIDriver driver(device);
        showOpener(driver);
        struct Kind {
            const char* name;
            std::shared_ptr<BaseChart> chart;
        } kinds[] = {
            {"simple-pie", std::make_shared<SimplePieChart>(outcomes())},
            {"pie", std::make_shared<PieChart>(describe("Disks", {{"System", 50, "50 GB"}, {"Data", 120, "120 GB"},
                                                                  {"Logs", 20, "20 GB"}, {"Backups", 75, "75 GB"}}))},
            {"colored-bar", std::make_shared<ColoredBarChart>(outcomes()->chartData()[0]->childChart())},
            {"bar", std::make_shared<BarChart>(describe("Table sizes", {{"Orders", 120, "120 MB"}, {"Customers", 45, "45 MB"},
                                                                        {"Invoices", 80, "80 MB"}, {"Audit log", 150, "150 MB"}}))},
            {"line", std::make_shared<LineChart>(week(kChartStocksTheme))},
            {"scatter", std::make_shared<SimpleScatterPlot>(week(""))},
        };
        for (const Kind& kind : kinds) {
            SCOPED_TRACE(std::string(kind.name) + " on " + device);
            auto host = pushHost(driver, kind.chart, std::make_shared<ChartHostViewController>());
            // Past the entrance animations and the pie's delayed reload.
            clock.advance(5);
            ASSERT_EQ(ChartAnimation::sharedInstance().runningCount(), 0u);
            driver.settle();
            const CGRect frame = host->view()->frame();
            EXPECT_EQ(frame.origin.y, 0);
            EXPECT_EQ(CGRectGetMaxY(frame), navigation->toolbar()->frame().origin.y);
            EXPECT_EQ(kind.chart->graph()->bounds().size, frame.size);
            // The screen shows the chart's own picture, corner to corner.
            UIImagePtr picture = kind.chart->imageRepresentation(0);
            ASSERT_TRUE(picture);
            const double scale = picture->scale();
            for (CGPoint p : {CGPoint{3, 3}, CGPoint{frame.size.width - 3, frame.size.height - 3}}) {
                const RGBA8 shown = driver.pixelAt(p.x, p.y), drawn = picture->bitmap().pixel(int(p.x * scale), int(p.y * scale));
                EXPECT_EQ(shown.r, drawn.r) << p.x << "," << p.y;
                EXPECT_EQ(shown.g, drawn.g) << p.x << "," << p.y;
                EXPECT_EQ(shown.b, drawn.b) << p.x << "," << p.y;
            }
            driver.snap(std::string("charthost-") + kind.name + "-" + device + ".png");
            navigation->popViewControllerAnimated(false);
            driver.settle();
        }
    }
}

}  // namespace
