#include "platform/dispatch/TestClock.h"

#include <chrono>
#include <optional>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/Reactor.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NSException.h"

namespace {

using TimePoint = ProgramTime::TimePoint;

TestClock* inForce = nullptr;  // main thread only
double wallLimitSeconds = 120;  // main thread only
std::function<std::chrono::steady_clock::time_point()> wallClock;  // main thread only

std::chrono::steady_clock::time_point wallNow() { return wallClock ? wallClock() : std::chrono::steady_clock::now(); }

ProgramTime::Duration span(double seconds) {
    return std::chrono::duration_cast<ProgramTime::Duration>(std::chrono::duration<double>(std::max(0.0, seconds)));
}

// Work that keeps queueing more work at one instant (a block posting itself) is cut off here.
constexpr int kMostTurnsAtOneTime = 10000;

std::optional<TimePoint> nextDueTime() {
    std::optional<TimePoint> next = RunLoop::main().nextTimerFireTime(NSDefaultRunLoopMode);
    if (auto scheduled = Reactor::shared().nextScheduledTime())
        if (!next || *scheduled < *next) next = scheduled;
    return next;
}

void requireMainThread(const char* what) {
    if (!DispatchQueue::isMainThread())
        NSException::raise(NSInternalInconsistencyException, std::string("the test clock is ") + what + " on the main thread only");
}

}  // namespace

TestClock::TestClock() : savedScale_(TimeScale::factor()), pinnedWallClock_(!Clock::isPinned()) {
    requireMainThread("made");
    if (inForce) NSException::raise(NSInternalInconsistencyException, "one test clock at a time");
    inForce = this;
    TimeScale::setFactor(1);
    if (pinnedWallClock_) Clock::pin(Clock::now());
    ProgramTime::setManual(true);
    startTicks_ = ProgramTime::now().time_since_epoch().count();
}

TestClock::~TestClock() {
    ProgramTime::setManual(false);
    if (pinnedWallClock_) Clock::unpin();
    TimeScale::setFactor(savedScale_);
    inForce = nullptr;
}

void TestClock::setWallLimit(double seconds) {
    requireMainThread("set");
    wallLimitSeconds = seconds;
}

void TestClock::setWallClock(std::function<std::chrono::steady_clock::time_point()> now) {
    requireMainThread("set");
    wallClock = std::move(now);
}

TestClock* TestClock::current() { return DispatchQueue::isMainThread() ? inForce : nullptr; }

double TestClock::elapsed() const {
    return std::chrono::duration<double>(ProgramTime::now().time_since_epoch() - ProgramTime::Duration(startTicks_)).count();
}

void TestClock::turnUntilNothingIsDue() {
    RunLoop& loop = RunLoop::main();
    for (int turn = 0; turn < kMostTurnsAtOneTime && loop.runMode(NSDefaultRunLoopMode, 0); ++turn) {
    }
}

void TestClock::moveTo(TimePoint point) {
    const TimePoint before = ProgramTime::now();
    if (point <= before) {
        Reactor::shared().fireDueTimers();
        return;
    }
    if (Clock::isPinned()) Clock::advance(std::chrono::duration<double>(point - before).count());
    ProgramTime::advanceTo(point);  // the reactor posts what fell due
}

void TestClock::advance(double seconds) {
    requireMainThread("moved");
    const TimePoint end = ProgramTime::now() + span(seconds);
    turnUntilNothingIsDue();
    for (auto next = nextDueTime(); next && *next <= end;) {
        moveTo(*next);
        turnUntilNothingIsDue();
        const auto following = nextDueTime();
        // Something due that did not run (a timer of another mode) must not hold time up.
        if (following && *following <= ProgramTime::now()) break;
        next = following;
    }
    moveTo(end);
    turnUntilNothingIsDue();
}

bool TestClock::settle(double seconds, std::string* why) {
    requireMainThread("moved");
    const TimePoint end = ProgramTime::now() + span(seconds);
    const auto wallEnd = wallNow() + span(wallLimitSeconds);
    RunLoop& loop = RunLoop::main();
    for (;;) {
        turnUntilNothingIsDue();
        // One reading decides: a reply that arrives while it is made counts as out or as queued.
        const RunLoop::Busy busy = loop.busy();
        if (busy.reason.empty()) return true;
        const auto next = nextDueTime();
        // What arrived since the turn runs at this time, before the time moves on; and the time
        // waits for another thread's work, which takes none of it however slow the machine (a
        // reply on its way must not meet a server's idle deadline or a screen's delay).
        if (!busy.runnable && !busy.workOut && next && *next <= end && *next > ProgramTime::now()) {
            moveTo(*next);
            continue;
        }
        // Something to run, another thread's work still out or nothing to move the time to: the
        // wall clock is waited on.
        if (busy.runnable || busy.workOut || !next || *next <= ProgramTime::now()) {
            // Another thread may have scheduled an action at a time the clock has already passed.
            if (next && *next <= ProgramTime::now()) Reactor::shared().fireDueTimers();
            if (wallNow() < wallEnd) {
                loop.runMode(NSDefaultRunLoopMode, 0.005);
                continue;
            }
        }
        if (why) *why = busy.reason;
        return false;
    }
}
