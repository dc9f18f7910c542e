/*
 * Drives timers, posted blocks and stop requests through real run loops and checks what ran, in
 * which order and in which mode. Work is scheduled first and then the loop is turned: by runUntil
 * up to a condition, by runMode for one bounded run whose result tells whether something ran, or
 * by run, which goes on until stop. Most tests share the process's main loop, so a timer, block or
 * observer left behind could run in a later test and change its result. That is why they
 * invalidate, remove or run out what they add.
 */
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/NSTimer.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/dispatch/RunLoopObserver.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NSException.h"
#include "tests/support/RunLoopTesting.h"

namespace {

TEST(NSTimer, ATenHourTimerFiresWithinTheWaitUnderTheTimeScaleAndThenIsInvalid) {
    ScaledTime fast(0.00001);
    int fired = 0;
    auto timer = NSTimer::scheduledTimerWithTimeInterval(36000, false, [&](NSTimer&) { ++fired; });
    EXPECT_TRUE(timer->isValid());
    // 0.36 s once scaled; unscaled it would outlast any wait a test allows, however busy the
    // machine.
    EXPECT_TRUE(runUntil([&] { return fired == 1; }));
    EXPECT_FALSE(timer->isValid());
}

TEST(NSTimer, RepeatsUntilInvalidatedFromItsOwnBlock) {
    ScaledTime fast(0.01);
    int fired = 0;
    auto timer = NSTimer::scheduledTimerWithTimeInterval(0.5, true, [&](NSTimer& self) {
        // Pre-increment makes the third firing the one that invalidates, so the timer has to
        // accept being ended while its own block is still running.
        if (++fired == 3) self.invalidate();
    });
    ASSERT_TRUE(runUntil([&] { return fired == 3; }));
    EXPECT_FALSE(timer->isValid());
    bool later = false;
    // At scale 0.01 the timer's interval is 5 ms and this delay 30 ms, room for about six more
    // firings. A timer that survived its invalidation would therefore push the count past 3 before
    // `later` is set.
    DispatchQueue::main()->after(3.0, [&] { later = true; });
    ASSERT_TRUE(runUntil([&] { return later; }));
    EXPECT_EQ(fired, 3);
}

TEST(NSTimer, FireDateIsWhenItIsDue) {
    auto timer = NSTimer::timerWithTimeInterval(10.0, false, [](NSTimer&) {});
    // The due time is fixed when the timer is made and the clock is read afterwards, so the
    // difference is at most 10. The lower bound of 9 leaves a slow machine almost a second between
    // the two.
    const double ahead = timer->fireDate().secondsSince1970 - Clock::now().secondsSince1970;
    EXPECT_GT(ahead, 9.0);
    EXPECT_LE(ahead, 10.0);
    timer->invalidate();
    EXPECT_FALSE(timer->isValid());
}

TEST(NSTimer, ATimerWhoseBlockRunsTheLoopAgainIsNotFiredIntoItself) {
    ScaledTime immediate(0);
    int oneShot = 0;
    int repeating = 0;
    // A one-shot timer is still inside its block while the nested run looks for due timers. Were
    // it still counted as due there, the block would be entered again and oneShot would exceed 1.
    NSTimer::scheduledTimerWithTimeInterval(0, false, [&](NSTimer&) {
        ++oneShot;
        RunLoop::main().runMode(NSDefaultRunLoopMode, 0.02);  // as a modal alert would
    });
    auto ticking = NSTimer::scheduledTimerWithTimeInterval(0, true, [&](NSTimer&) {
        // Only the first firing nests a run; later ones return at once, so the count can reach 3.
        if (++repeating == 1) RunLoop::main().runMode(NSDefaultRunLoopMode, 0.02);
    });
    ASSERT_TRUE(runUntil([&] { return repeating >= 3; }));
    ticking->invalidate();
    EXPECT_EQ(oneShot, 1);
}

TEST(RunLoop, TimersFireOnlyInTheModesTheyWereAddedIn) {
    ScaledTime immediate(0);
    struct Case {
        const char* scheduledIn;
        const char* runIn;
        bool fires;
    };
    // The common modes stand for the default and tracking modes but not for a custom one, hence
    // the single false row among those scheduled in them.
    const Case cases[] = {
        {NSDefaultRunLoopMode, NSDefaultRunLoopMode, true},
        {NSDefaultRunLoopMode, UITrackingRunLoopMode, false},
        {NSRunLoopCommonModes, NSDefaultRunLoopMode, true},
        {NSRunLoopCommonModes, UITrackingRunLoopMode, true},
        {NSRunLoopCommonModes, "CustomMode", false},
        {UITrackingRunLoopMode, UITrackingRunLoopMode, true},
        {UITrackingRunLoopMode, NSDefaultRunLoopMode, false},
    };
    for (const Case& c : cases) {
        bool fired = false;
        auto timer = NSTimer::timerWithTimeInterval(0, false, [&](NSTimer&) { fired = true; });
        RunLoop::main().addTimer(timer, c.scheduledIn);
        const bool ran = RunLoop::main().runMode(c.runIn, 0.02);
        EXPECT_EQ(fired, c.fires) << c.scheduledIn << " run in " << c.runIn;
        // With no other work pending, the timer alone decides the result: a row that doesn't fire
        // must also answer false once its 0.02 s are over.
        EXPECT_EQ(ran, c.fires) << c.scheduledIn << " run in " << c.runIn;
        // In the rows that don't fire, the timer is still in the loop, and its block refers to
        // this iteration's `fired`. Without this it could fire in a later row and write to a
        // variable that is gone.
        timer->invalidate();
    }
}

TEST(RunLoop, MainQueueBlocksRunInEveryMode) {
    for (const char* mode : {NSDefaultRunLoopMode, UITrackingRunLoopMode, "CustomMode"}) {
        bool ran = false;
        DispatchQueue::main()->async([&] { ran = true; });
        EXPECT_TRUE(RunLoop::main().runMode(mode, 1.0)) << mode;
        EXPECT_TRUE(ran) << mode;
    }
    // Nothing was added in "CustomMode" here; running the loop in it is enough to have it listed.
    const auto modes = RunLoop::main().allModes();
    EXPECT_EQ(modes.front(), NSDefaultRunLoopMode);
    EXPECT_NE(std::find(modes.begin(), modes.end(), "CustomMode"), modes.end());
}

TEST(RunLoop, RunModeAnswersWhetherSomethingRan) {
    // Holds only if nothing is pending on the main loop, since leftover work would turn the answer
    // to true.
    EXPECT_FALSE(RunLoop::main().runMode(NSDefaultRunLoopMode, 0.01));
    bool ran = false;
    RunLoop::main().performBlock([&] { ran = true; });
    EXPECT_TRUE(RunLoop::main().runMode(NSDefaultRunLoopMode, 1.0));
    EXPECT_TRUE(ran);
    // A block for the tracking mode waits while the loop runs in the default mode.
    bool tracked = false;
    RunLoop::main().performBlock({UITrackingRunLoopMode}, [&] { tracked = true; });
    EXPECT_FALSE(RunLoop::main().runMode(NSDefaultRunLoopMode, 0.01));
    EXPECT_TRUE(RunLoop::main().runMode(UITrackingRunLoopMode, 1.0));
    EXPECT_TRUE(tracked);
}

TEST(RunLoop, StopEndsTheInnermostRunAndNestedRunsKeepTheMainQueueInOrder) {
    std::vector<int> order;
    bool outerReturned = false;
    DispatchQueue::main()->async([&] {
        order.push_back(1);
        // A nested run, as a modal alert makes: it runs what was posted after this block.
        while (order.size() < 3) RunLoop::main().runMode(NSDefaultRunLoopMode, 0.1);
        order.push_back(4);
        // The nested runs have returned by now, so the innermost run is the run() below, and this
        // stop lets it return.
        RunLoop::main().stop();
    });
    DispatchQueue::main()->async([&] { order.push_back(2); });
    DispatchQueue::main()->async([&] { order.push_back(3); });
    RunLoop::main().run();
    outerReturned = true;
    EXPECT_TRUE(outerReturned);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
}

TEST(RunLoop, AStopThatLandsAsAPassEndsStillEndsTheRun) {
    // The exit observer stands in for another thread whose stop lands after a pass of run() has
    // run its work and before the next pass begins.
    bool stopped = false;
    auto stopper = RunLoopObserver::make(RunLoopExit, false, 0, [&](RunLoopObserver&, RunLoopActivity) {
        RunLoop::main().stop();
        stopped = true;
    });
    RunLoop::main().addObserver(stopper, NSDefaultRunLoopMode);
    // So that a lost stop fails the test instead of hanging it.
    bool fellBack = false;
    auto fallback = NSTimer::scheduledTimerWithTimeInterval(30, false, [&](NSTimer&) {
        fellBack = true;
        RunLoop::main().stop();
    });
    // Gives the first pass something to run, so that it ends and reaches the exit observer without
    // waiting.
    DispatchQueue::main()->async([] {});
    RunLoop::main().run();
    // Left alone, this timer would fire up to 30 s later, stopping some other test's run and
    // writing to a local that no longer exists.
    fallback->invalidate();
    RunLoop::main().removeObserver(stopper, NSDefaultRunLoopMode);
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(fellBack) << "the stop that came between two passes was forgotten";
}

TEST(RunLoop, AnotherThreadRunsItsOwnLoopAndIsStoppedFromOutside) {
    std::atomic<RunLoop*> loop{nullptr};
    std::atomic<bool> returned{false};
    std::atomic<bool> blockOnItsThread{false};
    std::thread thread([&] {
        // Stored before the block that sets blockOnItsThread is posted, so once the main thread
        // sees that flag the pointer is set. It is used from outside only until stop has let the
        // thread's run() return.
        loop = &RunLoop::current();
        bool refused = false;
        try {
            RunLoop::main().runMode(NSDefaultRunLoopMode, 0);
        } catch (const NSException&) {
            refused = true;
        }
        EXPECT_TRUE(refused) << "only the main thread runs the main loop";
        RunLoop::current().performBlock([&] { blockOnItsThread = !DispatchQueue::isMainThread(); });
        RunLoop::current().run();
        returned = true;
    });
    ASSERT_TRUE(runUntil([&] { return blockOnItsThread.load(); }));
    EXPECT_NE(loop.load(), &RunLoop::main());
    // Posted from here, run there.
    std::atomic<bool> posted{false};
    loop.load()->performBlock([&] { posted = true; });
    ASSERT_TRUE(runUntil([&] { return posted.load(); }));
    loop.load()->stop();
    ASSERT_TRUE(runUntil([&] { return returned.load(); }));
    thread.join();
}

TEST(RunLoop, WakeUpEndsAWaitWithNothingRun) {
    // Nothing orders this call against the start of the run below. If it comes first, the wake-up
    // has to be kept for the next wait, or the run would last its full time. A wake-up is not
    // work, so the answer is still false.
    std::thread waker([] { RunLoop::main().wakeUp(); });
    // Returns at the wake-up, not after the minute.
    EXPECT_FALSE(RunLoop::main().runMode(NSDefaultRunLoopMode, 60));
    waker.join();
}

}  // namespace
