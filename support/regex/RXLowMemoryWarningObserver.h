#pragma once

// Empties the regex cache when the platform warns that memory runs low. The warning is
// observed by name on the default notification center, so this layer needs none of the
// interface library that posts it. The handler never waits for the cache's lock: when an
// operation holds it, the same warning is handled again 0.1 s later.

#include "platform/foundation/NSNotificationCenter.h"

// The platform's memory warning, as the application object posts it.
inline constexpr const char* RXMemoryWarningNotificationName = "UIApplicationDidReceiveMemoryWarningNotification";

class RXLowMemoryWarningObserver {
public:
    RXLowMemoryWarningObserver() = delete;

    // Observes the warning on the default center; only the first call registers.
    static void registerOnce();
    // Flushes the whole cache when its lock is free, else asks to be called again with the
    // same notification after 0.1 s.
    static void lowMemoryWarning(const NSNotification& notification);

    static constexpr double retryDelay = 0.1;
};
