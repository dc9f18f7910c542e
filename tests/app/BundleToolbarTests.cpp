// Every toolbar button as a person sees it on a pad and a phone: shown on a screen's bottom
// toolbar a barful at a time with the start-up theme, each draws its icon in the button
// colour, and no name falls back to the stand-in. The snaps are kept to be looked at.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/ui/UIImage.h"
#include "platform/ui/UINavigationController.h"
#include "screens/ToolBar.h"
#include "tests/foundation/ui/ScreenHome.h"
#include "tests/support/ui/UIDriver.h"

namespace {

// Pixels of the icon: near the button colour (white on the start-up theme's bar).
int iconPixels(const Bitmap& window, const CGRect& frame, double scale) {
    int count = 0;
    for (int y = int(frame.origin.y * scale); y < int((frame.origin.y + frame.size.height) * scale); ++y)
        for (int x = int(frame.origin.x * scale); x < int((frame.origin.x + frame.size.width) * scale); ++x) {
            if (x < 0 || y < 0 || x >= window.width() || y >= window.height()) continue;
            const RGBA8 p = window.pixel(x, y);
            count += p.r > 200 && p.g > 200 && p.b > 200;
        }
    return count;
}

class BundleToolbarTest : public ScreenHome, public testing::WithParamInterface<const char*> {};

TEST_P(BundleToolbarTest, EveryButtonDrawsItsIcon) {
    const std::string device = GetParam();
    UIDriver driver(device);
    ThemePtr theme = installTheme();
    auto screen = std::make_shared<UIViewController>();
    auto navigation = std::make_shared<UINavigationController>(screen);
    driver.setRoot(navigation);
    theme->applyiOS7StyleForToolbar(*navigation->toolbar());  // as a screen's controller does
    // Names other tests of this run missed stay listed; none may join them here.
    const std::vector<std::string> missedBefore = UIImage::missingImageNames();

    std::vector<std::uint32_t> ids;
    for (const ToolBar::Button& button : ToolBar::buttons()) ids.push_back(button.id);
    // As many as a bar of this width holds, from where two buttons stand.
    const double width = driver.window().bounds().size.width;
    ToolBarPtr two = ToolBar::initWithDelgate(nullptr);
    two->setButtonBits(BitManager::createButtonVector({ids[0], ids[1]}));
    two->ShowToolBar(*screen);
    driver.settle();
    std::vector<double> lefts;
    for (const UIBarButtonItemPtr& item : screen->toolbarItems())
        if (std::dynamic_pointer_cast<ImageButton>(item)) lefts.push_back(item->view()->convertRectToView(item->view()->bounds(), nullptr).origin.x);
    ASSERT_EQ(lefts.size(), 2u);
    const double stride = std::abs(lefts[1] - lefts[0]);
    ASSERT_GT(stride, 26);
    const std::size_t perBar = std::size_t((width - std::min(lefts[0], lefts[1]) - 26) / stride) + 1;

    int shown = 0;
    for (std::size_t first = 0, bar = 1; first < ids.size(); first += perBar, ++bar) {
        const std::vector<std::uint32_t> some(ids.begin() + long(first), ids.begin() + long(std::min(ids.size(), first + perBar)));
        ToolBarPtr toolbar = ToolBar::initWithDelgate(nullptr);
        toolbar->setButtonBits(BitManager::createButtonVector(some));
        toolbar->ShowToolBar(*screen);
        driver.settle();
        driver.snap("toolbar-" + device + "-" + std::to_string(bar) + ".png");
        const Bitmap window = driver.render();
        const double scale = double(window.width()) / width;

        for (const UIBarButtonItemPtr& item : screen->toolbarItems()) {
            auto button = std::dynamic_pointer_cast<ImageButton>(item);
            if (!button) continue;
            ++shown;
            SCOPED_TRACE("button tag " + std::to_string(button->tag()) + " on " + device);
            ASSERT_TRUE(button->button()->currentImage());
            UIView* view = item->view();
            ASSERT_NE(view, nullptr);
            const CGRect frame = view->convertRectToView(view->bounds(), nullptr);
            EXPECT_LE(frame.origin.x + frame.size.width, width) << "the button is off the bar";
            EXPECT_GT(iconPixels(window, frame, scale), 20) << "no icon drawn";
        }
    }
    EXPECT_EQ(shown, 43);
    EXPECT_EQ(UIImage::missingImageNames(), missedBefore);
}

INSTANTIATE_TEST_SUITE_P(Devices, BundleToolbarTest, testing::Values("ipad", "iphone"));

}  // namespace
