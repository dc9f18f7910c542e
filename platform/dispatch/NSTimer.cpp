#include "platform/dispatch/NSTimer.h"

#include <algorithm>

#include "platform/dispatch/UncaughtException.h"
#include "platform/foundation/Clock.h"

namespace {

// A repeating timer scaled down to nothing still lets the loop do other work between fires.
constexpr auto shortestTimerInterval = std::chrono::microseconds(100);

}  // namespace

NSTimerPtr NSTimer::timerWithTimeInterval(double interval, bool repeats, Block block) {
    return NSTimerPtr(new NSTimer(TimeScale::scaled(interval), repeats, std::move(block)));
}

NSTimerPtr NSTimer::scheduledTimerWithTimeInterval(double interval, bool repeats, Block block) {
    auto timer = timerWithTimeInterval(interval, repeats, std::move(block));
    RunLoop::current().addTimer(timer, NSDefaultRunLoopMode);
    return timer;
}

NSTimer::NSTimer(SteadyClock::duration interval, bool repeats, Block block)
    : interval_(repeats ? std::max<SteadyClock::duration>(interval, shortestTimerInterval) : interval),
      repeats_(repeats),
      block_(std::move(block)),
      fireTime_((ProgramTime::now() + interval).time_since_epoch().count()) {}

void NSTimer::invalidate() {
    if (!valid_.exchange(false)) return;
    if (RunLoop* loop = runLoop_.exchange(nullptr)) loop->removeTimer(this);
}

Date NSTimer::fireDate() const {
    const double remaining = std::chrono::duration<double>(fireTime() - ProgramTime::now()).count();
    return Date{::Clock::now().secondsSince1970 + remaining};
}

bool NSTimer::fireIfDue(SteadyClock::time_point now) {
    if (!isDue(now)) return false;
    if (repeats_) {
        const auto late = now - fireTime();
        fireTime_.store((fireTime() + interval_ * (late / interval_ + 1)).time_since_epoch().count());
    }
    auto self = shared_from_this();  // the block may drop the last other reference
    // A loop run again inside the block must not fire the timer into itself.
    firing_ = true;
    if (block_) performCallout([this] { block_(*this); });
    firing_ = false;
    if (!repeats_) invalidate();
    return true;
}
