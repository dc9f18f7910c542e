// The navigation bar's items: the buttons it makes stay the same across layout passes, and
// fixed and flexible spaces among the items move the buttons beside them.

#include <gtest/gtest.h>

#include "platform/ui/UIAppearance.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UINavigationBar.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UINavigationItem.h"
#include "tests/support/ui/UIDriver.h"

namespace {

UIBarButtonItemPtr button(const std::string& title, int* taps = nullptr) {
    return UIBarButtonItem::initWithTitle(title, UIBarButtonItemStyle::Plain, [taps](UIBarButtonItem&) {
        if (taps) ++*taps;
    });
}

UIBarButtonItemPtr fixedSpace(double width) {
    auto space = UIBarButtonItem::initWithBarButtonSystemItem(UIBarButtonSystemItem::FixedSpace, nullptr);
    space->setWidth(width);
    return space;
}

UIBarButtonItemPtr flexibleSpace() {
    return UIBarButtonItem::initWithBarButtonSystemItem(UIBarButtonSystemItem::FlexibleSpace, nullptr);
}

class NavigationBarTest : public testing::Test {
protected:
    void show(std::vector<UIBarButtonItemPtr> right, std::vector<UIBarButtonItemPtr> left = {}) {
        screen->setTitle("Servers");
        screen->navigationItem()->setRightBarButtonItems(std::move(right));
        screen->navigationItem()->setLeftBarButtonItems(std::move(left));
        driver.setRoot(std::make_shared<UINavigationController>(screen));
        driver.settle();
    }
    CGRect frameOf(const UIBarButtonItemPtr& item) {
        UIView* view = item->view();
        return view ? view->convertRectToView(view->bounds(), nullptr) : CGRectZero;
    }
    UIDriver driver{"ipad"};
    UIViewControllerPtr screen = std::make_shared<UIViewController>();
};

// Appearance defaults for bar items used to count as a change of the item when its button was
// made, so the next layout pass made new buttons and freed the ones just handed out.
TEST_F(NavigationBarTest, ItemButtonsSurviveLayoutPassesWithAppearanceDefaults) {
    UIAppearance::set<UIBarButtonItem>("tintColor", [](UIBarButtonItem& item) { item.setTintColor(UIColor::redColor()); });
    int taps = 0;
    auto add = button("Add", &taps);
    show({add});
    UIView* first = add->view();
    ASSERT_NE(first, nullptr);
    auto* bar = dynamic_cast<UINavigationBar*>(first->superview());
    ASSERT_NE(bar, nullptr);
    bar->setNeedsLayout();
    bar->layoutIfNeeded();
    driver.settle();
    EXPECT_EQ(add->view(), first);
    EXPECT_TRUE(driver.tapView(add->view()));
    EXPECT_EQ(taps, 1);

    // A real change still rebuilds.
    add->setTitle("Add server");
    driver.settle();
    EXPECT_NE(add->view(), nullptr);
    EXPECT_TRUE(driver.tapView(add->view()));
    EXPECT_EQ(taps, 2);
}

TEST_F(NavigationBarTest, FixedSpacesSeparateTheButtonsBesideThem) {
    auto a = button("One"), b = button("Two"), c = button("Three");
    show({a, fixedSpace(10), b, c});
    const double gapAB = frameOf(a).origin.x - CGRectGetMaxX(frameOf(b));
    const double gapBC = frameOf(b).origin.x - CGRectGetMaxX(frameOf(c));
    EXPECT_DOUBLE_EQ(gapAB - gapBC, 10);  // the space, on top of the bar's own gap
}

TEST_F(NavigationBarTest, FlexibleSpacesSpreadButtonsUpToTheTitle) {
    auto a = button("One"), b = button("Two");
    show({a, flexibleSpace(), b});
    const CGRect title = driver.viewWithText("Servers")->convertRectToView(driver.viewWithText("Servers")->bounds(), nullptr);
    EXPECT_GT(frameOf(a).origin.x - CGRectGetMaxX(frameOf(b)), 100);
    EXPECT_GE(frameOf(b).origin.x, CGRectGetMaxX(title));
    // On the left as well; the title stays in the middle.
    auto c = button("Back"), d = button("Edit");
    show({}, {c, flexibleSpace(), d});
    const CGRect title2 = driver.viewWithText("Servers")->convertRectToView(driver.viewWithText("Servers")->bounds(), nullptr);
    EXPECT_GT(frameOf(d).origin.x - CGRectGetMaxX(frameOf(c)), 100);
    EXPECT_LE(CGRectGetMaxX(frameOf(d)), title2.origin.x);
    EXPECT_NEAR(CGRectGetMidX(title2), 512, 1);
}

}  // namespace
