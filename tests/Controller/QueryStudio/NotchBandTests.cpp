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

// Held sideways, the bands beside the whole studio (the strip, Back, Clear and Execute, the
// switches, the editor, the Result bar) are the strip's colour, whether the studio was opened
// sideways or opened upright and turned.
TEST_F(QueryStudioNotchTest, BesideAStudioHeldSidewaysTheBandsAreTheStripsColourHoweverItWasReached) {
    for (bool openedSideways : {true, false}) {
        SCOPED_TRACE(openedSideways ? "opened sideways" : "opened upright, then turned");
        UIDriver driver("iphone-notch");
        auto grid = showGrid(driver, tablesScreen(), databasesNode());
        if (openedSideways) turn(driver, "landscape");
        grid->performSegueWithIdentifier(SEGUE_QUERY_STUDIO);
        clock.advance(1);
        driver.settle();
        auto studio = std::dynamic_pointer_cast<QueryStudioViewController>(navigation->topViewController());
        ASSERT_TRUE(studio);
        if (!openedSideways) turn(driver, "landscape");
        ASSERT_EQ(driver.window().bounds().size.width, 812);

        auto onScreen = [](UIView* view) { return view->convertRectToView(view->bounds(), nullptr); };
        const CGRect strip = onScreen(studio->multiTab().get());
        const RGBA8 stripColour = driver.pixelAt(CGRectGetMaxX(strip) - 30, CGRectGetMinY(strip) + 2);
        QueryStudioContentViewController& tab = *studio->contentController();
        // The Result bar, below the editor, once the page is scrolled to it.
        for (bool scrolled : {false, true}) {
            if (scrolled) {
                tab.scrollResultIntoView(false);
                driver.settle();
            }
            std::vector<std::pair<const char*, UIView*>> rows = {{"the Result bar", tab.labelResult().get()}};
            if (!scrolled)
                rows = {{"the strip", studio->multiTab().get()},
                        {"Back, Clear and Execute", tab.executeButton().get()},
                        {"the switches", tab.async().get()},
                        {"the editor", tab.query().get()}};
            for (const auto& [what, view] : rows) {
                SCOPED_TRACE(what);
                const double y = CGRectGetMidY(onScreen(view));
                ASSERT_LT(y, 375 - 44 - 21) << "above the toolbar";
                for (double x : {2.0, 42.0, 812 - 42.0, 812 - 2.0}) EXPECT_EQ(driver.pixelAt(x, y), stripColour) << x << ", " << y;
            }
        }
        driver.snap(std::string("query-studio-notch-bands-") + (openedSideways ? "opened-sideways" : "turned") + ".png");
    }
}

}  // namespace
