// The test clock holds the program's time: timers, delayed blocks and timer sources move only
// when the test moves it, each at its own moment on the way.

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/DispatchSource.h"
#include "platform/dispatch/NSTimer.h"
#include "platform/dispatch/Reactor.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/dispatch/TestClock.h"
#include "platform/foundation/Clock.h"
#include "tests/support/RunLoopTesting.h"

namespace {

TEST(TestClock, TimersAndDelayedBlocksRunOnlyWhenTheClockReachesThem) {
    TestClock clock;
    std::vector<std::string> fired;
    auto timer = NSTimer::scheduledTimerWithTimeInterval(1.0, false, [&](NSTimer&) { fired.push_back("timer"); });
    DispatchQueue::main()->after(0.5, [&] { fired.push_back("block"); });
    auto source = DispatchSource::timer(DispatchQueue::main());
    source->setTimer(0.75);
    source->setEventHandler([&] { fired.push_back("source"); });
    source->resume();

    EXPECT_FALSE(runUntil([&] { return !fired.empty(); }, 0.05)) << "the wall clock moves nothing";
    clock.advance(0.499);
    EXPECT_TRUE(fired.empty());
    clock.advance(0.001);
    EXPECT_EQ(fired, (std::vector<std::string>{"block"}));
    clock.advance(0.5);
    EXPECT_EQ(fired, (std::vector<std::string>{"block", "source", "timer"}));
    EXPECT_FALSE(timer->isValid());
    EXPECT_DOUBLE_EQ(clock.elapsed(), 1.0);
    source->cancel();
}

TEST(TestClock, ARepeatingTimerFiresAtEachOfItsMomentsOnTheWay) {
    TestClock clock;
    std::vector<double> at;
    auto timer = NSTimer::scheduledTimerWithTimeInterval(0.1, true, [&](NSTimer&) { at.push_back(clock.elapsed()); });
    clock.advance(1.0);
    ASSERT_EQ(at.size(), 10u);
    for (std::size_t i = 0; i < at.size(); ++i) EXPECT_NEAR(at[i], 0.1 * double(i + 1), 1e-9) << i;
    timer->invalidate();
}

TEST(TestClock, TheWallClockMovesWithItAndTimeGoesOnFromWhereItStood) {
    ProgramTime::TimePoint stood;
    Date before{};
    {
        TestClock clock;
        before = Clock::now();
        clock.advance(3600);
        EXPECT_DOUBLE_EQ(Clock::now().secondsSince1970 - before.secondsSince1970, 3600);
        EXPECT_EQ(TimeScale::factor(), 1);
        stood = ProgramTime::now();
    }
    EXPECT_FALSE(Clock::isPinned());
    EXPECT_GE(ProgramTime::now(), stood) << "the program's time never goes back";
    // Timers wait on the steady clock again.
    bool ran = false;
    DispatchQueue::main()->after(0.01, [&] { ran = true; });
    EXPECT_TRUE(runUntil([&] { return ran; }));
}

TEST(TestClock, SettleMovesTimeUntilTheLoopIsIdleAndSaysWhatKeepsItBusy) {
    // Work an earlier test left out (a cancelled source's handler) would hold the loop busy
    // while the time moves on to whatever is scheduled next: its elapsed time would not be ours.
    ASSERT_TRUE(runUntilIdle());
    TestClock clock;
    // Busy until a chain of delays has run, as an animation is until its completion.
    std::vector<std::string> order;
    RunLoop::main().addBusyCondition("a chain runs", [&] { return order.size() < 2; });
    DispatchQueue::main()->after(0.2, [&] {
        order.push_back("first");
        DispatchQueue::main()->after(0.3, [&] { order.push_back("second"); });
    });
    EXPECT_TRUE(clock.settle());
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
    EXPECT_DOUBLE_EQ(clock.elapsed(), 0.5);

    // A condition that never ends is reported, not waited out for ever.
    bool busy = true;
    RunLoop::main().addBusyCondition("a chain runs", [&] { return busy; });
    auto ticking = NSTimer::scheduledTimerWithTimeInterval(1.0, true, [](NSTimer&) {});
    std::string why;
    EXPECT_FALSE(clock.settle(5, &why));
    EXPECT_EQ(why, "a chain runs");
    RunLoop::main().removeBusyCondition("a chain runs");
    ticking->invalidate();
    EXPECT_TRUE(clock.settle());
}

// The wall clock settling reads while it lives, moved on by hand: a machine seen from the test,
// taking that long between two looks of settling.
class JumpingWallClock {
public:
    JumpingWallClock() { TestClock::setWallClock([this] { return std::chrono::steady_clock::now() + jumped_; }); }
    ~JumpingWallClock() { TestClock::setWallClock(nullptr); }
    void jump(double seconds) {
        jumped_ += std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
    }

private:
    std::chrono::steady_clock::duration jumped_{};
};

// A reply on its way from another thread takes none of the test's time, however slow the machine
// that carries it: settling waits for it before moving the time to a timer, near (a delay of the
// screen's own) or far (the request's time-out), and does not give up at once when only the far
// one is left, nor while the machine takes nearly the whole wait ceiling over it. What a dispatch
// source's handler started (a request the listener read) is such work too.
TEST(TestClock, SettleLetsNoTimeGoByWhileAnotherThreadsWorkIsOut) {
    enum class Start { OnTheMainThread, InASourcesHandler };
    const struct {
        const char* name;
        double timerIn;
        Start start;
        double wallSecondsAtFirstLook;
    } cases[] = {
        {"a near timer", 0.5, Start::OnTheMainThread, 0},
        {"only a far timer", 100, Start::OnTheMainThread, 0},
        {"a reply that takes nearly the whole wait ceiling", 0.5, Start::OnTheMainThread, waitCeiling() - 1},
        {"work a source's handler started", 0.5, Start::InASourcesHandler, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestClock clock;
        JumpingWallClock wall;
        bool fired = false;
        auto timer = NSTimer::scheduledTimerWithTimeInterval(c.timerIn, false, [&](NSTimer&) { fired = true; });
        // The work ends only once settling has looked at the loop twice: a slow machine, seen
        // from the test, with the first look made while the reply is still out.
        std::atomic<int> looks = 0;
        bool answered = false;
        const auto work = [&] {
            while (looks < 2) std::this_thread::yield();
            DispatchQueue::main()->async([&] { answered = true; });
        };
        int ends[2] = {-1, -1};
        DispatchSourcePtr readable;
        std::atomic<bool> closed = false;
        if (c.start == Start::InASourcesHandler) {
            ASSERT_EQ(::pipe2(ends, O_CLOEXEC | O_NONBLOCK), 0);
            std::atomic<bool> started = false;
            readable = DispatchSource::read(ends[0], DispatchQueue::global());
            readable->setEventHandler([&, fd = ends[0]] {
                char byte;
                if (::read(fd, &byte, 1) != 1) return;
                DispatchQueue::global()->async(work);
                started = true;
            });
            readable->setCancelHandler([ends, &closed] {
                ::close(ends[0]);
                ::close(ends[1]);
                closed = true;
            });
            readable->resume();
            ASSERT_EQ(::write(ends[1], "x", 1), 1);
            ASSERT_TRUE(runUntil([&] { return started.load(); }));
        } else {
            DispatchQueue::global()->async(work);
        }
        RunLoop::main().addBusyCondition("looked at", [&] {
            if (++looks == 1) wall.jump(c.wallSecondsAtFirstLook);
            return false;
        });
        std::string why;
        EXPECT_TRUE(clock.settle(5, &why)) << why;
        EXPECT_TRUE(answered);
        EXPECT_FALSE(fired);
        EXPECT_EQ(clock.elapsed(), 0.0);
        RunLoop::main().removeBusyCondition("looked at");
        // Had settling not waited, the work would still be out: it ends before what it uses goes.
        looks = 2;
        EXPECT_TRUE(runUntil([&] { return answered; }));
        timer->invalidate();
        if (readable) {
            readable->cancel();
            EXPECT_TRUE(runUntil([&] { return closed.load(); }));
        }
    }
}

// Work that never comes back is told, once the wall clock has passed the wait ceiling, rather
// than waited for for ever.
TEST(TestClock, SettleGivesUpOnWorkStillOutPastTheWaitCeiling) {
    ASSERT_TRUE(runUntilIdle());
    TestClock clock;
    JumpingWallClock wall;
    std::atomic<bool> comeBack = false;
    bool answered = false;
    DispatchQueue::global()->async([&] {
        while (!comeBack) std::this_thread::yield();
        DispatchQueue::main()->async([&] { answered = true; });
    });
    bool looked = false;
    RunLoop::main().addBusyCondition("looked at", [&] {
        if (!looked) wall.jump(waitCeiling() + 1);
        looked = true;
        return false;
    });
    std::string why;
    EXPECT_FALSE(clock.settle(5, &why));
    EXPECT_EQ(why, "1 block on a global queue");
    RunLoop::main().removeBusyCondition("looked at");
    comeBack = true;
    EXPECT_TRUE(clock.settle());
    EXPECT_TRUE(answered);
}

// A socket's traffic wakes the reactor's thread at any moment, also while the test moves the
// time. Under the test clock that thread fires nothing itself: what is due (an action another
// thread scheduled at a time the clock has passed) waits for a move, and what a move made due is
// queued by the time the move ends, never taken by that thread and posted a moment later.
TEST(TestClock, OnlyAMoveFiresWhatFallsDueWhateverWakesTheReactor) {
    TestClock clock;
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC | O_NONBLOCK), 0);
    // Always writable: each event re-arms it, so the reactor's thread wakes over and over.
    std::atomic<int> wakes = 0;
    auto writable = DispatchSource::write(ends[1], DispatchQueue::global());
    writable->setEventHandler([&] { ++wakes; });
    writable->resume();
    ASSERT_TRUE(runUntil([&] { return wakes > 10; }));

    // Each wake is reported only once the handler of the one before has run: three more wakes
    // mean the thread has looked at its timers at least once since this was due.
    std::atomic<bool> fired = false;
    std::atomic<bool> firedElsewhere = false;
    Reactor::shared().schedule(ProgramTime::now(), [&] {
        firedElsewhere = !DispatchQueue::isMainThread();
        fired = true;
    });
    const int seen = wakes;
    ASSERT_TRUE(runUntil([&] { return wakes >= seen + 3; }));
    EXPECT_FALSE(fired) << "the reactor's thread fired what was due without a move";
    clock.advance(0);
    EXPECT_TRUE(fired);
    EXPECT_FALSE(firedElsewhere);

    // A block the reactor's thread took in a move is mostly queued before the move ends all the
    // same: only that thread held up between taking and posting it (a busy machine) shows here,
    // where the check above sees the taking itself.
    for (int round = 0; round < 100000; ++round) {
        bool ran = false;
        DispatchQueue::main()->after(1, [&] { ran = true; });
        clock.advance(1);
        ASSERT_TRUE(ran) << "round " << round << ": the block was on its way when the move ended";
    }
    writable->cancel();
    ::close(ends[0]);
    ::close(ends[1]);
}

}  // namespace
