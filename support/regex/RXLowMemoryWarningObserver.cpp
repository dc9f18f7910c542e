#include "support/regex/RXLowMemoryWarningObserver.h"

#include <mutex>

#include "platform/dispatch/NSTimer.h"
#include "platform/dispatch/RunLoop.h"
#include "support/regex/RXRegexCache.h"

void RXLowMemoryWarningObserver::registerOnce() {
    [[maybe_unused]] static const bool registered = [] {
        NSNotificationCenter::defaultCenter().addObserverForName(RXMemoryWarningNotificationName, nullptr, &lowMemoryWarning);
        return true;
    }();
}

void RXLowMemoryWarningObserver::lowMemoryWarning(const NSNotification& notification) {
    RXRegexCache& cache = RXRegexCache::shared();
    std::unique_lock lock(cache.lock(), std::try_to_lock);
    if (lock.owns_lock()) {
        cache.flushCaches();
        return;
    }
    // The retry goes to the main run loop, which always turns; a worker thread that posted the
    // warning may never run its own.
    RunLoop::main().addTimer(NSTimer::timerWithTimeInterval(retryDelay, false,
                                                            [notification](NSTimer&) { lowMemoryWarning(notification); }),
                             NSDefaultRunLoopMode);
}
