// The launch screen takes its colour from the bundle and shows the application's name.

#include <gtest/gtest.h>

#include <fstream>

#include "platform/foundation/NSBundle.h"
#include "platform/ui/LaunchScreen.h"
#include "platform/ui/UIFinder.h"
#include "platform/ui/UIWindow.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

TEST(LaunchScreen, TheBundleNamesItsColourAndTheNameShowsInTheMiddle) {
    struct Case {
        const char* info;
        RGBA8 corner;
    };
    // Hex 00, 90 and DF are 0, 144 and 223. A colour name that is not in hex form, or no colour at
    // all, leaves the screen white.
    const Case cases[] = {
        {R"({"CFBundleDisplayName": "Stelvane", "UILaunchScreen": {"UIColorName": "#0090DF"}})", {0, 144, 223, 255}},
        {R"({"CFBundleDisplayName": "Stelvane", "UILaunchScreen": {"UIColorName": "blue"}})", {255, 255, 255, 255}},
        {R"({"CFBundleDisplayName": "Stelvane"})", {255, 255, 255, 255}},
    };
    const std::string resources = NSBundle::mainBundle().resourcePath();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.info);
        TemporaryDirectory bundle;
        // The unnamed stream closes at the end of this statement, so the file is complete before
        // the window is made.
        std::ofstream(bundle.string() + "/Info.json") << c.info;
        NSBundle::mainBundle().setResourcePath(bundle.string());
        auto window = LaunchScreen::makeWindow();
        // Restored before any assertion can leave the test, so the shared bundle never keeps a
        // temporary path.
        NSBundle::mainBundle().setResourcePath(resources);
        const Bitmap picture = window->renderBitmap();
        const RGBA8 corner = picture.pixel(2, 2);
        EXPECT_EQ(corner.r, c.corner.r);
        EXPECT_EQ(corner.g, c.corner.g);
        EXPECT_EQ(corner.b, c.corner.b);
        UIView* name = UIFinder(*window).viewWithText("Stelvane");
        ASSERT_TRUE(name);
        const CGRect frame = name->frame();
        // Compares the midpoints, so the name's measured width does not matter.
        EXPECT_DOUBLE_EQ(frame.origin.x + frame.size.width / 2, window->bounds().size.width / 2);
        // Making the window does not show it; that is left to the caller.
        EXPECT_FALSE(window->isVisible());
    }
}

}  // namespace
