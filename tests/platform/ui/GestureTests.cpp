/*
 * Sends touches to recognisers on one square view and checks the states their actions report, in
 * order. watch() ties a recogniser to a log, and the touches then come from an injector, the
 * driver or a text script. Time belongs to the test clock, so presses and display link ticks are
 * measured in program time. The script test also covers scrolling and the messages given for lines
 * that cannot be carried out.
 */
#include <gtest/gtest.h>

#include "platform/dispatch/TestClock.h"
#include "platform/ui/CADisplayLink.h"
#include "platform/ui/ScriptRunner.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/UIGestureRecognizer.h"
#include "platform/ui/UIScrollView.h"
#include "tests/support/RunLoopTesting.h"
#include "tests/support/ui/UIDriver.h"

namespace {

const char* stateName(UIGestureRecognizerState s) {
    switch (s) {
    case UIGestureRecognizerState::Possible: return "possible";
    case UIGestureRecognizerState::Began: return "began";
    case UIGestureRecognizerState::Changed: return "changed";
    case UIGestureRecognizerState::Ended: return "ended";
    case UIGestureRecognizerState::Cancelled: return "cancelled";
    case UIGestureRecognizerState::Failed: return "failed";
    }
    // Reached only by a value outside the cases above; with no default case the compiler can warn
    // when a new state is left out.
    return "?";
}

class GestureTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = std::make_shared<UIViewController>();
        driver.setRoot(root);
        pad = std::make_shared<UIView>(CGRectMake(100, 100, 400, 400));
        root->view()->addSubview(pad);
    }
    // Each action call of the recogniser, as its state.
    template <class R>
    std::shared_ptr<R> watch(std::vector<std::string>& log, const std::string& name) {
        // The log is held by reference and must outlive the touches sent to the pad; the name is
        // copied, so the action does not depend on the caller's string.
        auto r = std::make_shared<R>([&log, name](UIGestureRecognizer& g) { log.push_back(name + " " + stateName(g.state())); });
        pad->addGestureRecognizer(r);
        return r;
    }
    TestClock clock;
    UIDriver driver;
    UIViewControllerPtr root;
    UIViewPtr pad;
};

TEST_F(GestureTest, ALongPressBeginsOnlyAfterItsDurationAndFailsWhenTheFingerWanders) {
    std::vector<std::string> log;
    auto press = watch<UILongPressGestureRecognizer>(log, "press");
    TouchInjector touch(driver.window());

    press->setMinimumPressDuration(2);
    touch.touchDown({200, 200});
    touch.hold(0.4);
    EXPECT_TRUE(log.empty());  // too early
    // 0.4 and 1.7 make 2.1 seconds, just past the 2 required.
    touch.hold(1.7);
    EXPECT_EQ(log, std::vector<std::string>{"press began"});
    // The 3 steps give one changed call each, though 60 points is far over the 10 allowed before
    // the press begins.
    touch.moveTo({260, 200}, 3);  // once begun it follows the finger anywhere
    touch.touchUp();
    EXPECT_EQ(log, (std::vector<std::string>{"press began", "press changed", "press changed", "press changed", "press ended"}));

    // Moving more than the allowed 10 points before the time is up: no press at all.
    log.clear();
    driver.settle();
    touch.touchDown({200, 200});
    touch.moveTo({215, 200}, 1);
    // Longer than the 2 seconds, so it is the 15-point move that rules the press out, not the
    // time.
    touch.hold(2.2);
    touch.touchUp();
    // A quick tap is not a long press either.
    driver.tapAt(300, 300);
    driver.settle();
    EXPECT_TRUE(log.empty());
}

TEST_F(GestureTest, SwipesAreRecognisedOnlyInTheirDirectionAndOnlyWhenQuick) {
    std::vector<std::string> log;
    auto left = watch<UISwipeGestureRecognizer>(log, "left");
    left->setDirection(UISwipeGestureRecognizerDirectionLeft);
    auto right = watch<UISwipeGestureRecognizer>(log, "right");
    right->setDirection(UISwipeGestureRecognizerDirectionRight);
    struct Case {
        const char* name;
        std::function<void(TouchInjector&)> gesture;
        std::vector<std::string> expected;
    };
    // The slow drag follows the same path as flick left, so pace alone sets them apart. The short
    // one covers 30 points against 150, and the diagonal goes 100 left and 100 down, which counts
    // as neither direction.
    for (const Case& c : std::vector<Case>{
             {"flick left", [](TouchInjector& t) { t.swipe({400, 300}, {250, 300}); }, {"left ended"}},
             {"flick right", [](TouchInjector& t) { t.swipe({200, 300}, {350, 300}); }, {"right ended"}},
             {"flick down", [](TouchInjector& t) { t.swipe({300, 150}, {300, 300}); }, {}},
             {"too short", [](TouchInjector& t) { t.swipe({300, 300}, {270, 300}); }, {}},
             {"slow drag", [](TouchInjector& t) { t.drag({400, 300}, {250, 300}, 150); }, {}},
             {"diagonal", [](TouchInjector& t) { t.swipe({400, 200}, {300, 300}); }, {}},
         }) {
        log.clear();
        TouchInjector touch(driver.window());
        c.gesture(touch);
        // Lets the gesture finish before the log is read and the next case clears it.
        driver.settle();
        EXPECT_EQ(log, c.expected) << c.name;
    }
}

TEST_F(GestureTest, ADisplayLinkTicksSixtyTimesAProgramSecondUntilPaused) {
    long frames = 0;
    double last = 0;
    auto link = CADisplayLink::displayLinkWithTarget([&](CADisplayLink& l) {
        ++frames;
        last = l.timestamp();
    });
    link->addToRunLoop(RunLoop::main(), NSRunLoopCommonModes);
    EXPECT_EQ(CADisplayLink::runningCount(), 1u);
    clock.advance(0.5);
    // Half a second at 60 a second is 30 calls. The last one's timestamp is 29/60, not 30/60, as
    // the count starts from 0.
    EXPECT_EQ(frames, 30);
    EXPECT_NEAR(last, 29 / 60.0, 1e-9);
    link->setPaused(true);
    clock.advance(0.5);
    EXPECT_EQ(frames, 30);
    link->invalidate();
    EXPECT_FALSE(link->isValid());
    EXPECT_EQ(CADisplayLink::runningCount(), 0u);
}

TEST_F(GestureTest, ScriptsSwipeDragLongPressAndScrollThroughHitTesting) {
    auto scroll = std::make_shared<UIScrollView>(CGRectMake(600, 100, 300, 300));
    scroll->setContentSize({300, 3000});
    root->view()->addSubview(scroll);
    std::vector<std::string> log;
    auto left = watch<UISwipeGestureRecognizer>(log, "left");
    left->setDirection(UISwipeGestureRecognizerDirectionLeft);
    auto press = watch<UILongPressGestureRecognizer>(log, "press");
    EXPECT_TRUE(driver.runScript("swipe left at 300 300\n"
                                 "longpress 200 200 220 240\n"
                                 "scroll 750 250 0 400\n"));
    // Guards the indexing below. The number of changed calls in the middle is left open, so only
    // the two ends of the press are checked.
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log.front(), "left ended");
    EXPECT_EQ(log[1], "press began");
    EXPECT_EQ(log.back(), "press ended");
    EXPECT_EQ(scroll->contentOffset().y, 400);

    // A row the scroll view has moved up out of its frame lies, in the window, over the root
    // view: a swipe on it fails instead of starting there.
    auto far = std::make_shared<UIView>(CGRectMake(0, 320, 300, 44));
    // Scripts find the row by this label. With the offset at 400, its content span of 320 to 364
    // lies 80 to 36 points above the scroll view's top edge at 100, so at y 20 to 64.
    far->setAccessibilityLabel("Far row");
    scroll->addSubview(far);

    struct Bad {
        const char* line;
        const char* error;
    };
    for (const Bad& b : std::vector<Bad>{{"swipe sideways", "usage: swipe"},
                                         {"swipe left text \"Nowhere\"", "no view shows"},
                                         {"swipe left text \"Far row\"", "scrolled out of sight"},
                                         {"drag 1 2 3", "usage: drag"},
                                         {"longpress 10 x", "not a number: x"},
                                         {"scroll 1 2 3", "usage: scroll"}}) {
        ScriptRunner runner(driver.window(), {});
        std::string error;
        EXPECT_FALSE(runner.run(b.line, &error)) << b.line;
        // A fragment is looked for, so the full message may say more.
        EXPECT_NE(error.find(b.error), std::string::npos) << b.line << ": " << error;
    }
}

}  // namespace
