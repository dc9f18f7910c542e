// Popovers and popups: not presented by the platform but laid over the first subview of the
// first window, placed by the room around the anchor, closed by outside touches.

#include <gtest/gtest.h>

#include "platform/dispatch/TestClock.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UINavigationItem.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIViewAnimation.h"
#include "tests/foundation/ui/ScreenHome.h"
#include "tests/support/ui/UIDriver.h"
#include "toolkit/PopoverController.h"
#include "toolkit/SimplePopupViewController.h"
#include "toolkit/ThemedButton.h"

namespace {

// Serves popovers and popups alike, and both kinds of dismissal add to the same counter, so a test
// that uses both must expect the running total.
class RecordingDelegate : public PopoverControllerDelegate, public SimplePopoverControllerDelegate {
public:
    void popoverControllerDidDismissPopover(PopoverController&) override { ++dismissed; }
    void presentedNewPopoverController(PopoverController& newPopover, PopoverController&) override { told = &newPopover; }
    void closebuttonClicked(PopoverController&) override { ++closes; }
    void SimplePopoverControllerDidDismissPopover(SimplePopupViewController&) override { ++dismissed; }
    int dismissed = 0;
    int closes = 0;
    // Kept only to compare identity; it owns nothing and may outlive the popover it points to.
    PopoverController* told = nullptr;
};

// The text doubles as the handle by which tests find and tap something inside the bubble.
UIViewControllerPtr content(const std::string& text) {
    auto controller = std::make_shared<UIViewController>();
    auto label = std::make_shared<UILabel>(CGRectMake(10, 10, 150, 30));
    label->setText(text);
    controller->view()->setBackgroundColor(UIColor::whiteColor());
    controller->view()->addSubview(label);
    controller->setTitle("Choices");
    return controller;
}

class PopoverTest : public ScreenHome {
protected:
    void SetUp() override {
        ScreenHome::SetUp();
        installTheme();
    }
    // May be called more than once in a test to change device. The old driver is destroyed first
    // because assigning directly would build the new one while the old one still exists.
    void start(const std::string& device) {
        driver.reset();  // one application at a time
        driver = std::make_unique<UIDriver>(device);
        screen = std::make_shared<UIViewController>();
        screen->view()->setBackgroundColor(UIColor::colorWithWhite(0.9, 1));
        driver->setRoot(screen);
        driver->settle();
    }
    void TearDown() override {
        // Running animations are completed while the driver and its views still exist; the base
        // class is torn down last, the reverse of SetUp().
        UIViewAnimation::finishAll();
        driver.reset();
        ScreenHome::TearDown();
    }
    // Touching the screen's edges is allowed, but an empty frame is not, so a bubble cut down to
    // nothing does not count as being on screen.
    bool inside(CGRect frame, CGSize screenSize) {
        return frame.origin.x >= 0 && frame.origin.y >= 0 && CGRectGetMaxX(frame) <= screenSize.width &&
               CGRectGetMaxY(frame) <= screenSize.height && frame.size.width > 0 && frame.size.height > 0;
    }
    TestClock clock;
    std::unique_ptr<UIDriver> driver;
    UIViewControllerPtr screen;
    std::shared_ptr<RecordingDelegate> recorder = std::make_shared<RecordingDelegate>();
};

TEST_F(PopoverTest, AnAnchorNearEachEdgeGetsItsArrowAndABubbleOnScreen) {
    start("ipad");
    // With the bar hidden, bubbles may reach up to y = 0; the next test shows it and gets 20 as
    // the upper limit.
    UIApplication::sharedApplication().setStatusBarHidden(true);
    const CGSize size = screen->view()->bounds().size;
    ASSERT_EQ(size, (CGSize{1024, 768}));
    struct Case {
        CGPoint anchor;
        // The way the arrow points, so the bubble lies on the opposite side of the anchor: Down at
        // y = 740 means a bubble from 440 to 740.
        unsigned arrow;
        // A case may leave the frame out; then only the arrow and being on screen are checked.
        std::optional<CGRect> frame;
    };
    // The uncut bubble is 200 by 300 and centred on the anchor along its arrow side. At (50, 50)
    // it would span y from -100 to 200, so cutting at 0 leaves a height of 200. At (1020, 760) it
    // starts at 760 - 150 = 610 and the screen ends at 768, which leaves 158.
    const std::vector<Case> cases{
        {{50, 50}, PopoverArrowDirectionLeft, CGRectMake(50, 0, 200, 200)},       // top left: right of it, cut at the top
        {{512, 740}, PopoverArrowDirectionDown, CGRectMake(412, 440, 200, 300)},  // bottom: above it
        {{10, 384}, PopoverArrowDirectionLeft, CGRectMake(10, 234, 200, 300)},    // left edge: right of it
        {{1014, 384}, PopoverArrowDirectionRight, CGRectMake(814, 234, 200, 300)},// right edge: left of it
        {{512, 5}, PopoverArrowDirectionUp, CGRectMake(412, 5, 200, 300)},        // top edge: below it
        {{1020, 760}, PopoverArrowDirectionRight, CGRectMake(820, 610, 200, 158)},// bottom-right corner
    };
    for (const Case& c : cases) {
        auto popover = PopoverController::initWithViewController(content("Item"), false);
        popover->presentPopoverFromPoint(c.anchor);
        // Read straight after presenting, without settling: the frame is final at once and is not
        // part of the fade.
        const CGRect frame = popover->contentView()->frame();
        EXPECT_EQ(popover->contentView()->arrowDirection(), c.arrow) << c.anchor.x << "," << c.anchor.y;
        if (c.frame) {
            EXPECT_EQ(frame, *c.frame) << c.anchor.x << "," << c.anchor.y;
        }
        EXPECT_TRUE(inside(frame, size)) << c.anchor.x << "," << c.anchor.y;
        popover->dismissPopover();
    }
}

TEST_F(PopoverTest, RequestsAndFittingFollowTheRoomAroundTheAnchor) {
    start("ipad");
    UIApplication::sharedApplication().setStatusBarHidden(false);
    struct Case {
        // What the caller asks for; arrow below is what the popover settles on, and the two may
        // differ.
        unsigned request;
        CGPoint anchor;
        CGSize contentSize;
        unsigned arrow;
        CGRect frame;
    };
    // In the third case the bubble would start at 200 - 300 = -100. It moves to 0 with its height
    // cut to 200, then shifts down 20 for the status bar, so it ends at 220, past the anchor at
    // 200. In the last, 1200 points centred on 512 would start at -88, so the bubble is held to
    // the full width of 1024.
    const std::vector<Case> cases{
        // Asked for up, but there is more room above: it goes above anyway.
        {PopoverArrowDirectionUp, {100, 700}, {200, 300}, PopoverArrowDirectionDown, CGRectMake(0, 400, 200, 300)},
        // No arrow: placed like up and drawn without one.
        {PopoverArrowDirectionNone, {300, 100}, {200, 300}, PopoverArrowDirectionNone, CGRectMake(200, 100, 200, 300)},
        // Taller than the room above: moved to the top, cut, then below the status bar.
        {PopoverArrowDirectionDown, {300, 200}, {200, 300}, PopoverArrowDirectionDown, CGRectMake(200, 20, 200, 200)},
        // Wider than the screen: kept on it.
        {PopoverArrowDirectionAny, {512, 100}, {1200, 300}, PopoverArrowDirectionUp, CGRectMake(0, 100, 1024, 300)},
    };
    for (const Case& c : cases) {
        auto popover = PopoverController::initWithViewController(content("Item"), false);
        // Direction and size are set before presenting, since that is when the placement is worked
        // out.
        popover->setArrowDirection(c.request);
        popover->setContentSize(c.contentSize);
        popover->presentPopoverFromPoint(c.anchor);
        EXPECT_EQ(popover->contentView()->arrowDirection(), c.arrow) << "request " << c.request;
        EXPECT_EQ(popover->contentView()->frame(), c.frame) << "request " << c.request;
        popover->dismissPopover();
    }
}

TEST_F(PopoverTest, AnOutsideTouchDismissesItUnlessItHasACloseButton) {
    start("ipad");
    auto plain = PopoverController::initWithViewController(content("Plain"), recorder, false);
    plain->presentPopoverFromPoint({100, 100});
    driver->settle();
    EXPECT_EQ(plain->view()->superview(), screen->view());
    ASSERT_TRUE(driver->tapView(driver->viewWithText("Plain")));
    EXPECT_EQ(recorder->dismissed, 0) << "a touch inside keeps it";
    // The point lies far from a bubble anchored at (100, 100), so the touch lands on the popover's
    // full-screen view.
    ASSERT_TRUE(driver->tapAt(900, 700));
    driver->settle();
    EXPECT_EQ(plain->view()->superview(), nullptr);
    EXPECT_EQ(recorder->dismissed, 1);

    auto closable = PopoverController::initWithViewController(content("Closable"), recorder, true);
    closable->presentPopoverFromPoint({100, 100});
    driver->settle();
    ASSERT_TRUE(driver->tapAt(900, 700));
    driver->settle();
    EXPECT_EQ(closable->view()->superview(), screen->view()) << "outside touches do nothing with a Close button";
    auto buttons = driver->viewsOfClass<ThemedButton>();
    // The first popover is gone by now, so the one themed button found belongs to the second.
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_EQ(buttons[0]->currentTitle(), "Close");
    ASSERT_TRUE(driver->tapView(buttons[0]));
    driver->settle();
    EXPECT_EQ(recorder->closes, 1);
    // Closing by the button makes both calls, closebuttonClicked and the dismissal notice, which
    // takes the shared counter from 1 to 2.
    EXPECT_EQ(recorder->dismissed, 2);
    EXPECT_EQ(closable->view()->superview(), nullptr);
}

TEST_F(PopoverTest, PresentingTellsTheOtherPopoversDelegateAndFadesIn) {
    start("ipad");
    auto first = PopoverController::initWithViewController(content("First"), recorder, false);
    first->presentPopoverFromPoint({100, 100});
    driver->settle();
    // Created without a delegate, so the notice recorded below can only have come through the
    // first popover's delegate.
    auto second = PopoverController::initWithViewController(content("Second"), false);
    second->presentPopoverFromPoint({500, 500});
    // The presentation value is what shows on screen at this moment of the clock, as opposed to
    // the alpha the view is heading for.
    EXPECT_EQ(UIViewAnimation::presentation(second->view()).alpha, 0) << "fading in";
    clock.advance(0.1);
    EXPECT_DOUBLE_EQ(UIViewAnimation::presentation(second->view()).alpha, 0.5) << "half-way through the 0.2 s fade";
    EXPECT_EQ(recorder->told, second.get());
    EXPECT_EQ(first->view()->superview(), screen->view()) << "the notice alone dismisses nothing";
    clock.advance(0.1);
    EXPECT_EQ(UIViewAnimation::presentation(second->view()).alpha, 1);
    EXPECT_EQ(UIView::runningAnimationCount(), 0u);
}

TEST_F(PopoverTest, WithoutAWindowItIsDismissedAtOnceAndTheDelegateIsTold) {
    // This test does not call start(), so driver stays null, and the reset clears whatever
    // application state there is.
    UIApplication::sharedApplication().reset();
    auto popover = PopoverController::initWithViewController(content("Lost"), recorder, false);
    popover->presentPopoverFromPoint({10, 10});
    // The delegate hears of it within the present call itself; nothing has to be settled or
    // advanced.
    EXPECT_EQ(recorder->dismissed, 1);
    EXPECT_EQ(popover->view()->superview(), nullptr);
    auto popup = SimplePopupViewController::initWithViewController(content("Lost"), {100, 100});
    popup->setDelegate(recorder);
    popup->presentPopoverFromPoint({10, 10});
    EXPECT_EQ(recorder->dismissed, 2);
}

TEST_F(PopoverTest, APopupFadesInCentredOrAtItsPointAndStaysOnScreen) {
    // The loop variable is a std::string rather than a pointer to characters, so the comparison
    // with "ipad" further down compares text.
    for (const std::string device : {"ipad", "iphone"}) {
        start(device);
        const CGSize size = screen->view()->bounds().size;
        struct Case {
            CGPoint origin;
            CGSize contentSize;
            CGRect expected;
        };
        // An origin of exactly (0, 0) asks for centring, while (1, 0) is taken literally. On a
        // 1024 by 768 screen the centred popup starts at (412, 334). The overflowing one, asked
        // for at (974, 748), is pushed back to (824, 668) with its size kept, and the one that is
        // too tall is cut to 768 - 60 = 708.
        const std::vector<Case> cases{
            {{0, 0}, {200, 100}, CGRectMake(size.width / 2 - 100, size.height / 2 - 50, 200, 100)},
            {{1, 0}, {200, 100}, CGRectMake(1, 0, 200, 100)},
            // Overflowing right and bottom: pushed back in.
            {{size.width - 50, size.height - 20}, {200, 100}, CGRectMake(size.width - 200, size.height - 100, 200, 100)},
            // Taller than the screen: cut (an iPad keeps a 60-point gap).
            {{5, 0}, {100, 2000}, CGRectMake(5, 0, 100, device == "ipad" ? size.height - 60 : size.height)},
        };
        for (const Case& c : cases) {
            auto popup = SimplePopupViewController::initWithViewController(content("Popup"), c.contentSize, true);
            popup->presentPopoverFromPoint(c.origin);
            EXPECT_EQ(popup->view()->superview(), screen->view());
            EXPECT_LT(UIViewAnimation::presentation(popup->view()).alpha, 0.5) << "fading in";
            EXPECT_EQ(popup->contentView()->frame(), c.expected) << device << " " << c.origin.x << "," << c.origin.y;
            popup->dismissPopover();
        }
        // Completes any fades the loop has left running before start() replaces the driver for the
        // next device.
        UIViewAnimation::finishAll();
    }
}

TEST_F(PopoverTest, APopupWithAutoCloseOffStaysUntilItsDoneButtonCloses) {
    start("iphone");
    auto inner = content("Form");
    auto popup = SimplePopupViewController::initWithViewController(inner, {200, 150});
    popup->setDelegate(recorder);
    // Set before presenting; the Done button is then looked up in the navigation item of the
    // content controller, not of the popup.
    popup->setDisableAutoClose(true);
    popup->presentPopoverFromPoint({0, 0});
    driver->settle();
    // A 200 by 150 popup centred on the screen leaves the corner free, so this is an outside
    // touch.
    ASSERT_TRUE(driver->tapAt(5, 5));
    driver->settle();
    EXPECT_EQ(popup->view()->superview(), screen->view());
    EXPECT_EQ(recorder->dismissed, 0);
    UIBarButtonItem* done = inner->navigationItem()->rightBarButtonItem().get();
    ASSERT_NE(done, nullptr);
    done->performAction();
    // Checked without settling, unlike the outside touch below, which is given time to finish.
    EXPECT_EQ(popup->view()->superview(), nullptr) << "Done closes at once";
    EXPECT_EQ(recorder->dismissed, 1);

    // The same popup is shown again after closing, so a dismissed popup can be reused with changed
    // settings.
    popup->setDisableAutoClose(false);
    popup->presentPopoverFromPoint({0, 0});
    driver->settle();
    ASSERT_TRUE(driver->tapAt(5, 5));
    driver->settle();
    EXPECT_EQ(popup->view()->superview(), nullptr);
    EXPECT_EQ(recorder->dismissed, 2);
}

TEST_F(PopoverTest, SnapsOfAPopoverAndAPopupOverAScreen) {
    for (const std::string device : {"ipad", "iphone"}) {
        start(device);
        auto popover = PopoverController::initWithViewController(content("Popover content"), true);
        popover->setTint(2);
        popover->presentPopoverFromPoint({120, 80});
        // The fade has to be over before pixels are read, or the bubble's colour would be mixed
        // with the screen behind it.
        driver->settle();
        const CGRect bubble = popover->contentView()->frame();
        // The title strip is the look's bar colour, the body the grey tint.
        const RGBA8 body = driver->pixelAt(CGRectGetMaxX(bubble) - 6, CGRectGetMidY(bubble));
        // 153 is 0.6 * 255. The sample is taken 6 points in from the right edge at half height, in
        // the body and below the title strip.
        EXPECT_EQ(body, (RGBA8{153, 153, 153, 255})) << device;
        driver->snap("popover-" + device + ".png");
        popover->dismissPopover();

        auto popup = SimplePopupViewController::initWithViewController(content("Popup content"), {220, 160}, true);
        popup->presentPopoverFromPoint({0, 0});
        driver->settle();
        const CGRect box = popup->contentView()->frame();
        const CGColor expected = delegate()->currentStyle()->toolbarColor().cgColor();
        // Two points in from the left edge lies within the 5-point frame. The expected colour
        // comes from the installed style, and the tolerance of 2 levels out of 255 allows for
        // rounding.
        const RGBA8 edge = driver->pixelAt(box.origin.x + 2, CGRectGetMidY(box));
        EXPECT_NEAR(edge.r, expected.red * 255, 2) << device << ": the 5-point frame";
        EXPECT_NEAR(edge.g, expected.green * 255, 2);
        driver->snap("popup-" + device + ".png");
        popup->dismissPopover();
    }
}

}  // namespace

namespace {

// The screen behind shows around a popover and a popup: their full-screen views are see-through.
TEST_F(PopoverTest, TheScreenBehindStaysVisibleAroundPopoversAndPopups) {
    start("ipad");
    // Sampled before anything is presented, as the reference for both checks. The point is well
    // clear of bubbles placed at (200, 200), yet under the full-screen views that hold them.
    const RGBA8 behind = driver->pixelAt(900, 700);
    auto popover = PopoverController::initWithViewController(content("Item"), recorder, true);
    popover->presentPopoverFromPoint({200, 200});
    driver->settle();
    EXPECT_EQ(driver->pixelAt(900, 700), behind);
    // Dismissed and settled first, so the second check sees the popup's view alone over the
    // screen.
    popover->dismissPopover();
    driver->settle();

    auto popup = SimplePopupViewController::initWithViewController(content("Item"), {200, 150}, true);
    popup->presentPopoverFromPoint({200, 200});
    driver->settle();
    EXPECT_EQ(driver->pixelAt(900, 700), behind);
}

TEST_F(PopoverTest, DoneButtonTellsTheFlagGivenAtCreation) {
    start("ipad");
    // The flag can be read straight after creation; nothing has to be presented.
    EXPECT_TRUE(PopoverController::initWithViewController(content("Item"), true)->doneButton());
    EXPECT_FALSE(PopoverController::initWithViewController(content("Item"), false)->doneButton());
}

}  // namespace
