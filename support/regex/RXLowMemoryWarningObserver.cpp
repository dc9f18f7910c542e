#include "support/regex/RXLowMemoryWarningObserver.h"

#include <atomic>
#include <mutex>

#include "platform/dispatch/NSTimer.h"
#include "platform/dispatch/RunLoop.h"
#include "support/regex/RXRegexCache.h"

void RXLowMemoryWarningObserver::registerOnce() {
    static std::atomic<bool> registered{false};
    bool expected = false;
    if (!registered.compare_exchange_strong(expected, true)) return;
    NSNotificationCenter::defaultCenter().addObserverForName(RXMemoryWarningNotificationName, nullptr, &lowMemoryWarning);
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
