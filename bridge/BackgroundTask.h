#pragma once

// Background running time asked of the application for an operation. A stand-in for the
// application object's beginBackgroundTaskWithExpirationHandler / endBackgroundTask until the
// UI layer provides them: it hands out identifiers and keeps the expiration handlers, and tests
// end the allowed time with expireAll (the system's doing on the phone). Main queue only, but
// for endBackgroundTask, which an operation let go of elsewhere posts there.

#include <cstdint>
#include <functional>

using BackgroundTaskIdentifier = std::uint64_t;
inline constexpr BackgroundTaskIdentifier BackgroundTaskInvalid = 0;

class BackgroundTask {
public:
    static BackgroundTaskIdentifier beginBackgroundTaskWithExpirationHandler(std::function<void()> handler);
    static void endBackgroundTask(BackgroundTaskIdentifier identifier);
    // Tasks begun and not ended.
    static std::size_t activeCount();
    // Calls the expiration handler of every task still held, on the main queue.
    static void expireAll();
};
