// The workspace's choice lists over any screen: a popup stack on a tablet, the screen's own
// navigation stack on a phone.

#include <gtest/gtest.h>

#include "Controller/VisualStudio/VisualStudioChoiceLists.h"
#include "foundation/QuorAppDelegate.h"
#include "screens/ScreenConstants.h"
#include "tests/Controller/VisualStudio/WorkspaceTesting.h"

namespace {

// Runs one scenario twice, with a tablet driver and with a phone driver, to pin down which stack
// holds the choice lists: one list is presented, a second is pushed after it, and the controllers
// are then compared in order. The fixture adds nothing to WorkspaceTest. Each change is followed
// by settle before the stacks are read.
class ChoiceListsTest : public WorkspaceTest {};

TEST_F(ChoiceListsTest, ASecondListFollowsTheFirstInThePopupOnATabletAndOnTheScreensStackOnAPhone) {
    for (const bool tablet : {true, false}) {
        SCOPED_TRACE(tablet ? "tablet" : "phone");
        UIDriver driver(tablet ? "ipad" : "iphone");
        auto screen = std::make_shared<BaseViewController>();
        navigation = std::make_shared<UINavigationController>(screen);
        driver.setRoot(navigation);
        settle(driver);
        VisualStudioChoiceLists lists(*screen);
        auto makeList = [&](const char* title) {
            // The row handler does nothing because no row is picked here; only the place of the
            // list matters.
            return lists.makeList({Value("GAC"), Value("Assembly")}, [](const Value&, std::int64_t) {}, "labels",
                                  QuorAppDelegate::ApplicationDelegate()->GetScreen(SCREEN_LIST_SELECT, nullptr), title);
        };

        ListSelectViewControllerPtr first = makeList("First");
        lists.presentList(first, CGSizeMake(420, 800));
        settle(driver);
        EXPECT_EQ(first->callingViewController(), screen);
        EXPECT_EQ(lists.listOnScreen(), first);
        ListSelectViewControllerPtr second = makeList("Second");
        lists.pushList(second);
        settle(driver);
        EXPECT_EQ(lists.listOnScreen(), second);

        const std::vector<UIViewControllerPtr> both = {first, second};
        if (tablet) {
            ASSERT_TRUE(lists.selectorController());
            EXPECT_EQ(lists.selectorController()->viewControllers(), both);
            EXPECT_TRUE(screen->simplepopupController());
            // The screen's own stack must still hold the screen alone, so neither list was pushed
            // there as well as in the popup.
            EXPECT_EQ(navigation->viewControllers(), std::vector<UIViewControllerPtr>{screen});
        } else {
            EXPECT_FALSE(lists.selectorController());
            EXPECT_EQ(navigation->viewControllers(), (std::vector<UIViewControllerPtr>{screen, first, second}));
        }
        // navigation belongs to the fixture and would outlive this pass's driver and screen, so
        // the popup is closed and the stack released before the next pass builds its own.
        screen->dismissPopup();
        settle(driver);
        navigation.reset();
    }
}

}  // namespace
