#pragma once

// A run-loop timer: fires once or repeatedly on the thread of the run loop it is scheduled on,
// in the modes it was added in. Its interval is the program's seconds, scaled by TimeScale, on
// the program's time (ProgramTime: the test clock holds it).
// A repeating timer that falls behind fires once and moves on to its next due time.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/Value.h"

class NSTimer : public std::enable_shared_from_this<NSTimer> {
public:
    using Block = std::function<void(NSTimer&)>;

    // A timer not yet on a run loop; it first fires `interval` seconds after it was made.
    static NSTimerPtr timerWithTimeInterval(double interval, bool repeats, Block block);
    // The same, added to the current thread's run loop in the default mode.
    static NSTimerPtr scheduledTimerWithTimeInterval(double interval, bool repeats, Block block);

    // Stops the timer for good and takes it off its run loop. A one-shot timer invalidates
    // itself after it fires.
    void invalidate();
    bool isValid() const { return valid_.load(); }
    // When it fires next, by the wall clock.
    Date fireDate() const;

private:
    using SteadyClock = std::chrono::steady_clock;
    friend class RunLoop;

    NSTimer(SteadyClock::duration interval, bool repeats, Block block);
    // In the program's time.
    SteadyClock::time_point fireTime() const { return SteadyClock::time_point(SteadyClock::duration(fireTime_.load())); }
    // These two are called by the run loop's thread only.
    bool isDue(SteadyClock::time_point now) const { return valid_.load() && !firing_ && fireTime() <= now; }
    // Runs the block when due; answers whether it ran.
    bool fireIfDue(SteadyClock::time_point now);

    const SteadyClock::duration interval_;
    const bool repeats_;
    const Block block_;
    std::atomic<bool> valid_{true};
    std::atomic<SteadyClock::rep> fireTime_;
    std::atomic<RunLoop*> runLoop_{nullptr};
    bool firing_ = false;  // touched by the run loop's thread only
};
