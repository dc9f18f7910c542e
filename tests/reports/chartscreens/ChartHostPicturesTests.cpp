// Every chart kind in the toolbar chart screen, on a tablet and a phone, kept in test-snaps
// for people to look at: what is on screen is the chart's own picture, over the whole screen
// above the toolbar.

#include <gtest/gtest.h>

#include "platform/chart/ChartAnimation.h"
#include "platform/dispatch/TestClock.h"
#include "tests/reports/chartscreens/ChartScreenTesting.h"

namespace {

using ChartHostPictures = ChartScreenTest;

TEST_F(ChartHostPictures, EveryKindFillsItsScreenOnATabletAndAPhone) {
    TestClock clock;
    for (const char* device : {"ipad", "iphone"}) {
        UIDriver driver(device);
        showOpener(driver);
        for (const ChartKind& kind : everyChartKind()) {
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
            // The screen shows the chart's own picture, corner to corner; the bottom right one
            // is left out, where a legend stands clear of the frame's corner on a screen only.
            UIImagePtr picture = kind.chart->imageRepresentation(0);
            ASSERT_TRUE(picture);
            const double scale = picture->scale();
            for (CGPoint p : {CGPoint{3, 3}, CGPoint{frame.size.width - 3, 3}, CGPoint{3, frame.size.height - 3}}) {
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
