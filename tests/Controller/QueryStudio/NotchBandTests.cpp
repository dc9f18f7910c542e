// Query Studio on a notched phone: its tab strip stands where the navigation bar would, and
// carries its colour under the notch as the navigation bar does, however the studio was opened
// and turned.

#include <gtest/gtest.h>

#include "Controller/MySql/MySqlQueryDataController.h"
#include "Controller/MySql/MySqlScreenFactory.h"
#include "Controller/QueryStudio/QueryStudioClasses.h"
#include "Controller/QueryStudio/QueryStudioViewController.h"
#include "platform/dispatch/TestClock.h"
#include "platform/ui/UIApplication.h"
#include "tests/screens/ScreenTesting.h"

namespace {

class QueryStudioNotchTest : public BridgeScreenTest {
protected:
    void SetUp() override {
        BridgeScreenTest::SetUp();
        registerClass(Class<Object>::of<MySqlQueryDataController>("MySqlQueryDataController"));
        registerQueryStudioScenes(*UIStoryboard::mainStoryboard());
        registry->makers[SCREEN_QUERY_STUDIO] = [](const ParentPtr& parent) -> ScreenDataPtr {
            return MySqlScreenFactory::GetScreen(SCREEN_QUERY_STUDIO, parent);
        };
    }
    // Turns the device and lets the studio's delayed layout run.
    void turn(UIDriver& driver, const char* orientation) {
        ASSERT_TRUE(driver.runScript(std::string("rotate ") + orientation));
        clock.advance(1);
        driver.settle();
    }

    TestClock clock;
};

// Over the band above the strip upright (with the status bar shown or hidden, as the settings
// leave it), and beside the strip sideways.
TEST_F(QueryStudioNotchTest, TheTabStripsColourReachesUnderTheNotch) {
    struct Case {
        const char* name;
        bool statusBarHidden, openedSideways, turned;
    } cases[] = {
        {"upright", false, false, false},
        {"upright-no-status-bar", true, false, false},
        {"opened-sideways", true, true, false},
        {"opened-sideways-turned-upright", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UIDriver driver("iphone-notch");
        UIApplication::sharedApplication().setStatusBarHidden(c.statusBarHidden);
        auto grid = showGrid(driver, tablesScreen(), databasesNode());
        if (c.openedSideways) turn(driver, "landscape");
        grid->performSegueWithIdentifier(SEGUE_QUERY_STUDIO);
        clock.advance(1);
        driver.settle();
        auto studio = std::dynamic_pointer_cast<QueryStudioViewController>(navigation->topViewController());
        ASSERT_TRUE(studio);
        if (c.turned) turn(driver, "portrait");
        const bool sideways = c.openedSideways && !c.turned;

        const CGRect strip = studio->multiTab()->convertRectToView(studio->multiTab()->bounds(), nullptr);
        const double width = driver.window().bounds().size.width;
        // The strip's own colour, right of its first tab's caption.
        const RGBA8 stripColour = driver.pixelAt(CGRectGetMaxX(strip) - 30, CGRectGetMinY(strip) + 2);
        ASSERT_EQ(sideways ? CGRectGetMinX(strip) : CGRectGetMinY(strip), 44);
        for (const CGPoint& p : notchBandAround(strip, width, sideways)) EXPECT_EQ(driver.pixelAt(p.x, p.y), stripColour) << p.x << ", " << p.y;
        driver.snap(std::string("query-studio-notch-") + c.name + ".png");
    }
}

}  // namespace
