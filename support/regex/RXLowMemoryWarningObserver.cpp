#include "support/regex/RXLowMemoryWarningObserver.h"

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
    RXCacheLockScope locked(cache, RXCacheLockScope::Try);
    if (locked.owns()) {
        cache.flushCaches();
        locked.unlock();
        return;
    }
    // The retry goes to the main run loop, which always turns; a worker thread that posted the
    // warning may never run its own.
    RunLoop::main().addTimer(NSTimer::timerWithTimeInterval(retryDelay, false,
                                                            [notification](NSTimer&) { lowMemoryWarning(notification); }),
                             NSDefaultRunLoopMode);
}
