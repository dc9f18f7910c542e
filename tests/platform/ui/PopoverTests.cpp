/*
 * Checks how a popover is shown, placed and dismissed, and who is told of it, on a pad's screen.
 * The fixture wraps a content controller with one button in a popover of 320 by 360 points and
 * gives it a delegate that keeps count. Tests present it from a rect, send touches through the
 * driver, then read the popover's frame, its arrow and the counters. Animated presentations are
 * settled before a frame is measured.
 */
#include <gtest/gtest.h>

#include "platform/foundation/Clock.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UIGeometry.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIPopoverController.h"
#include "platform/ui/UIWindow.h"
#include "tests/support/ui/UIDriver.h"

namespace {

// Answers the popover's question with allow and counts questions and dismissals apart. That tells
// a refusal (asked 1, dismissed 0) from a dismissal made in code (both 0).
class CountingDelegate : public UIPopoverControllerDelegate {
public:
    bool popoverControllerShouldDismissPopover(UIPopoverController&) override {
        ++asked;
        return allow;
    }
    void popoverControllerDidDismissPopover(UIPopoverController&) override { ++dismissed; }
    bool allow = true;
    int asked = 0;
    int dismissed = 0;
};

class PopoverTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The factor is set through a static call and does not go away with the fixture, so
        // TearDown has to put 1 back for the tests that follow.
        TimeScale::setFactor(0.05);
        root = std::make_shared<UIViewController>();
        driver.setRoot(root);
        content = std::make_shared<UIViewController>();
        auto button = UIButton::buttonWithType(UIButtonType::System);
        button->setTitle("Inside", UIControlStateNormal);
        button->setFrame(CGRectMake(10, 10, 100, 40));
        // The handler captures the fixture itself, so insideTaps rises only when a touch really
        // gets through to the content.
        button->addTarget([this](UIControl&) { ++insideTaps; }, UIControlEventTouchUpInside);
        content->view()->addSubview(button);
        popover = UIPopoverController::initWithContentViewController(content);
        popover->setPopoverContentSize(CGSizeMake(320, 360));
        delegate = std::make_shared<CountingDelegate>();
        popover->setDelegate(delegate);
    }
    void TearDown() override { TimeScale::setFactor(1); }

    // The rect is in the root view's coordinates. The presentation is animated, and settling here
    // lets callers read the final frame as soon as this returns.
    void present(CGRect rect, unsigned directions = UIPopoverArrowDirectionAny) {
        popover->presentPopoverFromRect(rect, root->view(), directions, true);
        driver.settle();
    }

    // Declared first and so destroyed last, after the fixture's own references to the controllers
    // and the popover are gone.
    UIDriver driver{"ipad"};
    UIViewControllerPtr root;
    UIViewControllerPtr content;
    UIPopoverControllerPtr popover;
    std::shared_ptr<CountingDelegate> delegate;
    int insideTaps = 0;
};

TEST_F(PopoverTest, AnOutsideTouchDismissesItAndTellsTheDelegateOnce) {
    present(CGRectMake(100, 100, 200, 44));
    ASSERT_TRUE(popover->isPopoverVisible());
    EXPECT_TRUE(content->isVisible());
    driver.snap("popover.png");
    // Taps inside reach the content and keep the popover.
    EXPECT_TRUE(driver.tap("Inside"));
    EXPECT_EQ(insideTaps, 1);
    EXPECT_TRUE(popover->isPopoverVisible());
    // So do touches the content leaves to the responder chain (its bare background).
    const CGRect frame = popover->popoverFrame();
    // Well clear of the button, which ends 50 points down a content 360 points high, so this touch
    // lands where nothing handles it.
    EXPECT_TRUE(driver.tapAt(CGRectGetMidX(frame), CGRectGetMaxY(frame) - 20));
    EXPECT_TRUE(popover->isPopoverVisible());
    // Touches inside must not even raise the question of dismissal.
    EXPECT_EQ(delegate->asked, 0);

    // Far outside: the anchor ends at x 300 and the content is 320 wide, so the bubble does not
    // come near x 900.
    EXPECT_TRUE(driver.tapAt(900, 700));
    EXPECT_FALSE(popover->isPopoverVisible());
    EXPECT_EQ(delegate->dismissed, 1);
    EXPECT_FALSE(content->isVisible());
    EXPECT_EQ(driver.viewWithText("Inside"), nullptr);
    // The outside touch was the popover's: nothing under it, nothing more for the delegate.
    driver.tapAt(900, 700);
    EXPECT_EQ(delegate->dismissed, 1);
}

TEST_F(PopoverTest, ADismissalInCodeTellsNobody) {
    present(CGRectMake(100, 100, 200, 44));
    popover->dismissPopoverAnimated(true);
    // Read before settling: the popover counts as hidden as soon as the dismissal starts, while
    // the view is looked for only after the animation has run.
    EXPECT_FALSE(popover->isPopoverVisible());
    driver.settle();
    EXPECT_EQ(delegate->asked, 0);
    EXPECT_EQ(delegate->dismissed, 0);
    EXPECT_EQ(driver.viewWithText("Inside"), nullptr);
    // It can be shown again.
    present(CGRectMake(100, 100, 200, 44));
    EXPECT_TRUE(driver.viewWithText("Inside"));
}

TEST_F(PopoverTest, TheDelegateMayKeepItOpen) {
    delegate->allow = false;
    present(CGRectMake(100, 100, 200, 44));
    driver.tapAt(900, 700);
    EXPECT_TRUE(popover->isPopoverVisible());
    // One touch asks once, and a refusal must not be followed by the notice of dismissal.
    EXPECT_EQ(delegate->asked, 1);
    EXPECT_EQ(delegate->dismissed, 0);
}

TEST_F(PopoverTest, APopoverLeftOnScreenGoesAwayWithItsWindowAndTakesItsContent) {
    // A window of the test's own, since the driver's lives as long as the fixture and could not be
    // destroyed here.
    auto window = std::make_shared<UIWindow>();
    auto anchor = std::make_shared<UIView>(CGRectMake(100, 100, 200, 44));
    window->addSubview(anchor);
    popover->presentPopoverFromRect(anchor->bounds(), anchor.get(), UIPopoverArrowDirectionAny, false);
    ASSERT_TRUE(popover->isPopoverVisible());
    std::weak_ptr<UIPopoverController> shown = popover;
    std::weak_ptr<UIViewController> shownContent = content;
    // Drops the fixture's references so that the weak pointers show who else owns the pair.
    // TearDown touches neither pointer, so both may stay null.
    popover.reset();
    content.reset();
    ASSERT_FALSE(shown.expired()) << "the window keeps what it shows";

    // With the anchor's handle gone too, the test holds nothing of the window's tree, and
    // releasing the window must free popover and content together.
    anchor.reset();
    window.reset();
    EXPECT_TRUE(shown.expired());
    EXPECT_TRUE(shownContent.expired());
}

TEST_F(PopoverTest, TheArrowPointsAtTheRectFromWhereTheContentFits) {
    // The direction is the arrow's, so the bubble lies on the opposite side: Up puts it below the
    // rect. On a screen 768 points high, a rect ending at 690 leaves 78 below it, too little for
    // 360, so the bubble goes above with its arrow down. With only the sides permitted, a rect
    // ending at 1000 of 1024 sends it left, arrow right.
    struct Case {
        CGRect rect;
        unsigned permitted;
        UIPopoverArrowDirection direction;
    } cases[] = {
        {CGRectMake(400, 50, 100, 40), UIPopoverArrowDirectionAny, UIPopoverArrowDirectionUp},
        {CGRectMake(400, 650, 100, 40), UIPopoverArrowDirectionAny, UIPopoverArrowDirectionDown},
        {CGRectMake(400, 50, 100, 40), UIPopoverArrowDirectionLeft | UIPopoverArrowDirectionRight, UIPopoverArrowDirectionLeft},
        {CGRectMake(900, 300, 100, 40), UIPopoverArrowDirectionLeft | UIPopoverArrowDirectionRight, UIPopoverArrowDirectionRight},
    };
    for (const Case& c : cases) {
        present(c.rect, c.permitted);
        EXPECT_EQ(popover->popoverArrowDirection(), c.direction);
        CGRect frame = popover->popoverFrame();
        // The edge that carries the arrow touches the rect with no gap. For the first case the
        // rect ends at 50 + 40, so the frame starts at y 90. The comparison needs the root view's
        // coordinates to match the window's.
        switch (c.direction) {
        case UIPopoverArrowDirectionUp: EXPECT_EQ(frame.origin.y, CGRectGetMaxY(c.rect)); break;
        case UIPopoverArrowDirectionDown: EXPECT_EQ(CGRectGetMaxY(frame), CGRectGetMinY(c.rect)); break;
        case UIPopoverArrowDirectionLeft: EXPECT_EQ(frame.origin.x, CGRectGetMaxX(c.rect)); break;
        default: EXPECT_EQ(CGRectGetMaxX(frame), CGRectGetMinX(c.rect)); break;
        }
        // The content keeps its size and stays on screen.
        EXPECT_EQ(content->view()->bounds().size, CGSizeMake(320, 360));
        // The intersection equals the frame only if the whole frame lies within the window.
        EXPECT_EQ(CGRectIntersection(driver.window().bounds(), frame), frame);
        // The same popover serves each case, so it has to be gone before it is presented with the
        // next rect.
        popover->dismissPopoverAnimated(false);
        driver.settle();
    }
}

// A turn moves the anchor (here a button kept at the bottom right): the bubble goes beside
// where the button now is, its arrow at the button's middle, as if it had opened there.
TEST_F(PopoverTest, AfterATurnTheBubbleStaysBesideItsAnchorWhereTheTurnedScreenPutsIt) {
    const CGRect screen = driver.window().bounds();
    auto anchor = std::make_shared<UIView>(CGRectMake(screen.size.width - 220, screen.size.height - 160, 120, 40));
    // Flexible left and top margins keep the distances to the right and bottom edges, 100 and 120
    // points, when the root view changes size. On a screen of 1024 by 768 the anchor starts at
    // (804, 608), and turned to 768 by 1024 it moves to (548, 864).
    anchor->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleTopMargin);
    root->view()->addSubview(anchor);
    popover->presentPopoverFromRect(anchor->bounds(), anchor.get(), UIPopoverArrowDirectionAny, true);
    driver.settle();
    for (UIInterfaceOrientation turn : {UIInterfaceOrientation::Portrait, UIInterfaceOrientation::LandscapeLeft}) {
        UIDevice::currentDevice().setOrientation(turn);
        driver.settle();
        SCOPED_TRACE(UIInterfaceOrientationIsLandscape(turn) ? "landscape" : "portrait");
        const CGRect at = anchor->convertRectToView(anchor->bounds(), nullptr);
        const CGRect frame = popover->popoverFrame();
        // Only 120 points lie below the anchor in either orientation, so the bubble has to stand
        // above it.
        ASSERT_EQ(popover->popoverArrowDirection(), UIPopoverArrowDirectionDown);
        EXPECT_EQ(CGRectGetMaxY(frame), CGRectGetMinY(at)) << NSStringFromCGRect(frame) << " for " << NSStringFromCGRect(at);
        // The bubble need not be centred. The anchor's middle is 160 points from the right edge,
        // just half the content's width, so the test asks only that the bubble spans that middle.
        EXPECT_LT(frame.origin.x, CGRectGetMidX(at));
        EXPECT_GT(CGRectGetMaxX(frame), CGRectGetMidX(at));
        EXPECT_EQ(CGRectIntersection(driver.window().bounds(), frame), frame);
        EXPECT_TRUE(driver.tap("Inside")) << "the content takes taps where it now is";
    }
    driver.snap("popover-turned.png");
    // One tap for each of the two turns.
    EXPECT_EQ(insideTaps, 2);
    // Once dismissed, a turn leaves it alone.
    popover->dismissPopoverAnimated(false);
    UIDevice::currentDevice().setOrientation(UIInterfaceOrientation::Portrait);
    driver.settle();
    EXPECT_FALSE(popover->isPopoverVisible());
    EXPECT_EQ(popover->popoverFrame(), CGRectZero);
}

}  // namespace
