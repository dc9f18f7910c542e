// One display cycle a turn of the main run loop: layout first, then drawing, once; the main
// loop's idle; scripts waiting for it.

#include <gtest/gtest.h>

#include "tests/platform/ui/CountingView.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/dispatch/TestClock.h"
#include "platform/ui/DisplayCycle.h"
#include "platform/ui/UILabel.h"
#include "tests/support/RunLoopTesting.h"
#include "tests/support/ui/UIDriver.h"

namespace {

// Counts its layout passes and what the window looked like to the presenter.
class DisplayCycleTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = std::make_shared<UIViewController>();
        driver.setRoot(root);
        view = std::make_shared<CountingView>(CGRectMake(10, 10, 100, 100));
        root->view()->addSubview(view);
        driver.settle();
        view->layouts = 0;
    }
    TestClock clock;
    UIDriver driver;
    UIViewControllerPtr root;
    std::shared_ptr<CountingView> view;
};

TEST_F(DisplayCycleTest, ATurnLaysOutOnceHoweverOftenLayoutWasAskedThenPresents) {
    std::vector<std::string> order;
    const std::size_t presenter = DisplayCycle::addPresenter([&] {
        order.push_back(view->needsLayout() ? "drawn before layout" : "drawn");
    });
    for (int i = 0; i < 3; ++i) view->setNeedsLayout();
    DispatchQueue::main()->async([&] { order.push_back("block"); });
    EXPECT_EQ(view->layouts, 0) << "nothing before the turn";
    RunLoop::main().runMode(NSDefaultRunLoopMode, 0);
    EXPECT_EQ(view->layouts, 1);
    EXPECT_EQ(order, (std::vector<std::string>{"block", "drawn"}));
    // A turn with nothing to lay out lays out nothing; the presenter is asked every cycle
    // and draws only what changed (headless there is no presenter: nothing is drawn).
    RunLoop::main().runMode(NSDefaultRunLoopMode, 0);
    EXPECT_EQ(view->layouts, 1);
    DisplayCycle::removePresenter(presenter);
}

TEST_F(DisplayCycleTest, NestedRunsHaveTheirOwnCycles) {
    int layoutsInside = -1;
    DispatchQueue::main()->async([&] {
        view->setNeedsLayout();
        // As a modal alert waits: a nested run of the loop.
        RunLoop::main().runMode(NSDefaultRunLoopMode, 0);
        layoutsInside = view->layouts;
    });
    RunLoop::main().runMode(NSDefaultRunLoopMode, 0);
    EXPECT_EQ(layoutsInside, 1) << "laid out by the nested run's cycle";
}

TEST_F(DisplayCycleTest, RunUntilTurnsAtLeastOnceEvenWhenTheConditionAlreadyHolds) {
    bool ran = false;
    DispatchQueue::main()->async([&] { ran = true; });
    view->setNeedsLayout();
    EXPECT_TRUE(runUntil([] { return true; }));
    EXPECT_TRUE(ran);
    EXPECT_EQ(view->layouts, 1);
}

TEST_F(DisplayCycleTest, WaitIdleLeavesNoPostedWorkLayoutOrNestedCompletionBehind) {
    std::vector<std::string> done;
    UIView::animateWithDuration(0.3, [&] {
        view->setAlpha(0.5);
        // A nested animation joins the outer one; its completion is posted on its own.
        UIView::animateWithDuration(1, [&] { view->setCenter({200, 200}); }, [&](bool) { done.push_back("inner"); });
    }, [&](bool) { done.push_back("outer"); });
    DispatchQueue::main()->async([&] {
        done.push_back("posted");
        view->setNeedsLayout();
    });
    EXPECT_TRUE(driver.runScript("wait idle\n"));
    EXPECT_EQ(done, (std::vector<std::string>{"inner", "posted", "outer"}));
    EXPECT_EQ(view->layouts, 1);
    EXPECT_TRUE(RunLoop::main().isIdle());
    EXPECT_DOUBLE_EQ(clock.elapsed(), 0.3) << "the script waited the animation out, no longer";
}

}  // namespace
