/*
 * Steps animations by hand on a test clock and compares two sets of values: those set on the view,
 * which change at once, and those of UIViewAnimation::presentation, which follow the curve.
 * clock.advance moves the time and runs what has fallen due, completions and timers among them. An
 * allocator with room for a single block shows whether the animation keeps a hold on a view freed
 * inside its block. The remaining tests use the same clock and driver for a navigation push, a
 * long press and an alert shown from a worker thread.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <new>
#include <thread>

#include "platform/dispatch/TestClock.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIGestureRecognizer.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIViewAnimation.h"
#include "tests/support/RunLoopTesting.h"
#include "tests/support/ui/UIDriver.h"

namespace {

class AnimationTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = std::make_shared<UIViewController>();
        driver.setRoot(root);
        box = std::make_shared<UIView>(CGRectMake(0, 0, 100, 100));
        box->setBackgroundColor(UIColor::blackColor());
        root->view()->addSubview(box);
    }
    // Declared before the driver, so the test clock is in place when the driver is built and is
    // destroyed after it.
    TestClock clock;
    UIDriver driver;
    UIViewControllerPtr root;
    UIViewPtr box;
};

TEST_F(AnimationTest, ModelValuesChangeAtOnceAndWhatIsDrawnFollowsUntilTheCompletion) {
    bool finished = false;
    UIView::animateWithDuration(30, 0, UIViewAnimationOptionCurveLinear, [&] {
        box->setAlpha(0);
        box->setCenter({250, 250});
    }, [&](bool done) { finished = done; });
    EXPECT_EQ(box->alpha(), 0);
    EXPECT_EQ(box->center(), (CGPoint{250, 250}));
    EXPECT_EQ(UIViewAnimation::presentation(box.get()).alpha, 1) << "not started yet";
    EXPECT_EQ(driver.pixelAt(50, 50), (RGBA8{0, 0, 0, 255}));  // still drawn where it was
    // 7.5 is a quarter of 30 seconds: alpha has gone from 1 to 0.75, and each coordinate of the
    // centre to 50 + 0.25 * (250 - 50) = 100.
    clock.advance(7.5);
    UIViewAnimation::Presentation shown = UIViewAnimation::presentation(box.get());
    EXPECT_DOUBLE_EQ(shown.alpha, 0.75);
    EXPECT_EQ(shown.center, (CGPoint{100, 100}));
    EXPECT_EQ(UIView::runningAnimationCount(), 1u);
    EXPECT_FALSE(finished);
    clock.advance(22.5);
    EXPECT_TRUE(finished);
    EXPECT_EQ(UIView::runningAnimationCount(), 0u);
    EXPECT_EQ(UIViewAnimation::presentation(box.get()).alpha, 0);
    EXPECT_EQ(driver.pixelAt(50, 50), (RGBA8{255, 255, 255, 255}));
}

// Room for one view at a time: a view made after another was let go takes the same place in
// memory, where the animation would find what it kept of the first. The spot is free again only
// once nothing refers to the first view, strongly or weakly.
alignas(std::max_align_t) std::byte oneSpot[4096];
bool oneSpotTaken = false;

template <class T>
struct OneSpot {
    using value_type = T;
    OneSpot() = default;
    // allocate_shared rebinds the allocator to its own block type, which holds the reference
    // counts and the view together; this conversion makes that possible.
    template <class U>
    OneSpot(const OneSpot<U>&) {}
    T* allocate(std::size_t n) {
        // One block at a time, and it must fit the spot: a second allocation throws for as long as
        // the first is held.
        if (oneSpotTaken || n * sizeof(T) > sizeof oneSpot) throw std::bad_alloc();
        oneSpotTaken = true;
        return reinterpret_cast<T*>(oneSpot);
    }
    void deallocate(T*, std::size_t) { oneSpotTaken = false; }
    // There is no state, so two of them compare equal, as allocators must when either may free
    // what the other allocated.
    bool operator==(const OneSpot&) const = default;
};

// A view may be made, changed and let go inside the block (a cell measured for its height):
// the animation keeps nothing of it and never touches where it was, a view made later in its
// place in memory is drawn as it is, and the views that stay animate.
TEST_F(AnimationTest, AViewLetGoInsideTheBlockIsLeftOut) {
    std::weak_ptr<UIView> measured;
    UIView::animateWithDuration(10, 0, UIViewAnimationOptionCurveLinear, [&] {
        auto view = std::allocate_shared<UIView>(OneSpot<UIView>(), CGRectMake(0, 0, 10, 10));
        view->setAlpha(0.5);
        view->setFrame(CGRectMake(0, 0, 20, 20));
        measured = view;
        box->setAlpha(0);
    }, nullptr);
    EXPECT_TRUE(measured.expired()) << "the animation holds the view it was not given";
    // The test's own weak reference is the last: with it the view's memory is given back.
    measured.reset();
    // Expired above meant no strong reference; the flag also rules out a weak one, because
    // allocate_shared frees object and counts together. It has to be an ASSERT: the later
    // allocation would throw if the spot were still taken.
    ASSERT_FALSE(oneSpotTaken) << "the animation keeps a reference to the view it was not given";

    // A known pattern over the freed spot turns a stray write by the next frames into a visible
    // difference.
    std::memset(oneSpot, 0xa5, sizeof oneSpot);
    clock.advance(5);
    driver.render();
    EXPECT_DOUBLE_EQ(UIViewAnimation::presentation(box.get()).alpha, 0.5);
    EXPECT_EQ(UIView::runningAnimationCount(), 1u);
    EXPECT_TRUE(std::all_of(std::begin(oneSpot), std::end(oneSpot), [](std::byte b) { return b == std::byte{0xa5}; }))
        << "the animation wrote where the view was";

    auto later = std::allocate_shared<UIView>(OneSpot<UIView>(), CGRectMake(40, 40, 30, 30));
    later->setAlpha(0.25);
    // Nothing of the first view, which had alpha 0.5, may show through: the centre is 40 + 30 / 2
    // = 55, and the bounds are this view's own.
    const UIViewAnimation::Presentation shown = UIViewAnimation::presentation(later.get());
    EXPECT_EQ(shown.alpha, 0.25);
    EXPECT_EQ(shown.center, (CGPoint{55, 55}));
    EXPECT_EQ(shown.bounds, CGRectMake(0, 0, 30, 30));
    clock.advance(5);
    EXPECT_EQ(UIView::runningAnimationCount(), 0u);
}

TEST_F(AnimationTest, TheCurveShapesTheMiddleOfAnAnimation) {
    struct Case {
        unsigned curve;
        double alphaAtAQuarter;  // from 1 to 0
    };
    // Progress at a quarter of the time is 0.25 squared = 0.0625 when easing in, 1 - 0.75 squared
    // = 0.4375 when easing out, and 3 * 0.0625 - 2 * 0.015625 = 0.15625 for both. Alpha is 1 minus
    // the progress.
    const Case cases[] = {
        {UIViewAnimationOptionCurveLinear, 0.75},
        {UIViewAnimationOptionCurveEaseIn, 1 - 0.0625},
        {UIViewAnimationOptionCurveEaseOut, 1 - 0.4375},
        {UIViewAnimationOptionCurveEaseInOut, 1 - 0.15625},
    };
    for (const Case& c : cases) {
        box->setAlpha(1);
        UIView::animateWithDuration(1, 0, c.curve, [&] { box->setAlpha(0); });
        clock.advance(0.25);
        EXPECT_DOUBLE_EQ(UIViewAnimation::presentation(box.get()).alpha, c.alphaAtAQuarter) << c.curve;
        // Runs the animation to its end, 0.25 + 0.75 = 1, so the next curve starts with none
        // running.
        clock.advance(0.75);
    }
}

TEST_F(AnimationTest, CompletionsRunOnTheRunLoopAlsoAtDurationZeroAndInOrderOfTheirEnds) {
    std::vector<std::string> order;
    // The first three end at 1, 0 and 0.25 + 0.5 = 0.75 seconds; the 5 second one, made with
    // animations disabled, ends at once as well.
    UIView::animateWithDuration(1, [&] { box->setAlpha(0.5); }, [&](bool) { order.push_back("one second"); });
    UIView::animateWithDuration(0, [&] { box->setAlpha(0.2); }, [&](bool) { order.push_back("at once"); });
    UIView::animateWithDuration(0.5, 0.25, UIViewAnimationOptionNone, [&] { box->setCenter({300, 300}); },
                                [&](bool) { order.push_back("delayed"); });
    UIView::setAnimationsEnabled(false);
    UIView::animateWithDuration(5, [&] { box->setTransform(CGAffineTransformMakeScale(2, 2)); },
                                [&](bool) { order.push_back("disabled"); });
    UIView::setAnimationsEnabled(true);
    EXPECT_TRUE(order.empty()) << "completions wait for the run loop";
    clock.advance(0);
    EXPECT_EQ(order, (std::vector<std::string>{"at once", "disabled"}));
    clock.advance(0.74);
    EXPECT_EQ(order.size(), 2u);
    clock.advance(0.01);
    EXPECT_EQ(order.back(), "delayed");
    clock.advance(0.25);
    EXPECT_EQ(order.back(), "one second");
    EXPECT_EQ(UIView::runningAnimationCount(), 0u);
}

TEST_F(AnimationTest, AnAnimatedPushSlidesAndAppearsWhenTheSlideIsOver) {
    auto first = std::make_shared<UIViewController>();
    auto nav = std::make_shared<UINavigationController>(first);
    driver.setRoot(nav);
    struct Second : UIViewController {
        bool appeared = false;
        void viewDidAppear(bool animated) override { appeared = animated; }
    };
    auto second = std::make_shared<Second>();
    nav->pushViewController(second, true);
    EXPECT_EQ(nav->topViewController(), second);
    EXPECT_FALSE(second->appeared);
    EXPECT_TRUE(first->view()->superview()) << "the old screen stays while it slides out";
    EXPECT_EQ(UIViewAnimation::presentation(second->view()).center.x, 512 + 1024) << "comes in from the right";
    // 0.35 is the length of the slide. At half of it the centre has come from 1536 to 512 + 512 =
    // 1024.
    clock.advance(0.35 / 2);
    EXPECT_DOUBLE_EQ(UIViewAnimation::presentation(second->view()).center.x, 512 + 1024 / 2.0) << "half-way";
    EXPECT_FALSE(second->appeared);
    EXPECT_TRUE(driver.settle());
    EXPECT_TRUE(second->appeared);
    EXPECT_FALSE(first->view()->superview());
    EXPECT_EQ(second->view()->frame(), CGRectMake(0, 64, 1024, 704));
}

}  // namespace

namespace {

TEST_F(AnimationTest, ALongPressBeginsAfterItsTimeAndCancelsTheTouch) {
    std::vector<UIGestureRecognizerState> states;
    auto press = std::make_shared<UILongPressGestureRecognizer>([&](UIGestureRecognizer& r) { states.push_back(r.state()); });
    box->addGestureRecognizer(press);
    UIWindow& window = driver.window();
    window.sendTouch(UITouchPhase::Began, {50, 50});
    // 0.499 + 0.001 = 0.5 seconds: the press is recognized at that moment while the finger stays
    // down, with no further touch event.
    clock.advance(0.499);
    EXPECT_TRUE(states.empty());
    clock.advance(0.001);
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states.front(), UIGestureRecognizerState::Began);
    // Once the press has begun, moving 30 points each way does not end it but is reported as a
    // change.
    window.sendTouch(UITouchPhase::Moved, {80, 80});
    window.sendTouch(UITouchPhase::Ended, {80, 80});
    EXPECT_EQ(states, (std::vector<UIGestureRecognizerState>{UIGestureRecognizerState::Began, UIGestureRecognizerState::Changed,
                                                            UIGestureRecognizerState::Ended}));
    // A quick tap is no long press, and its late timer does nothing.
    states.clear();
    driver.tapAt(50, 50);
    clock.advance(1);
    EXPECT_TRUE(states.empty());
}

TEST_F(AnimationTest, AnAlertShownFromAnotherThreadComesUpOnTheMainThread) {
    auto alert = UIAlertView::initWithTitle("Error", "From a worker", {}, "OK");
    std::thread worker([alert] { alert->show(); });
    // The main thread is held here until the worker ends, so show must return without waiting for
    // it; the alert then comes up while runUntil turns the run loop.
    worker.join();
    EXPECT_TRUE(runUntil([&] { return alert->isVisible(); }));
    EXPECT_TRUE(driver.viewWithText("From a worker"));
    driver.pressAlertButton("OK");
    EXPECT_TRUE(driver.alerts().empty());
}

}  // namespace
