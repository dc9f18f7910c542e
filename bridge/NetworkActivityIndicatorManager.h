#pragma once

// Drives the status bar's network activity indicator from the life of the HTTP operations:
// counts them between their started and finished notifications, shows the indicator while any
// runs, and hides it only after 0.17 s without one, so back-to-back requests do not make it
// flicker. Touches the indicator only once enabled.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/dispatch/NSTimer.h"
#include "platform/foundation/NSNotificationCenter.h"

class NetworkActivityIndicatorManager;
using NetworkActivityIndicatorManagerPtr = std::shared_ptr<NetworkActivityIndicatorManager>;

class NetworkActivityIndicatorManager : public std::enable_shared_from_this<NetworkActivityIndicatorManager> {
public:
    static constexpr double hidingDelay = 0.17;

    // The one manager of the process.
    static NetworkActivityIndicatorManagerPtr sharedManager();
    // A manager of its own, listening to the operations' notifications.
    static NetworkActivityIndicatorManagerPtr create();
    ~NetworkActivityIndicatorManager();

    bool isEnabled() const { return enabled_.load(); }
    void setEnabled(bool enabled) { enabled_.store(enabled); }

    std::int64_t activityCount() const;
    void setActivityCount(std::int64_t count);
    void incrementActivityCount();
    // Never below 0.
    void decrementActivityCount();
    bool isNetworkActivityIndicatorVisible() const { return activityCount() > 0; }

    // Shows the indicator at once while the count is above 0; at 0 hides it after the delay,
    // unless an operation starts meanwhile.
    void updateNetworkActivityIndicatorVisibilityDelayed();
    // Sets the application's indicator to the visibility of this moment; main thread.
    void updateNetworkActivityIndicatorVisibility();

private:
    NetworkActivityIndicatorManager() = default;

    std::atomic<bool> enabled_{false};
    mutable std::mutex mutex_;  // guards activityCount_ and timer_
    std::int64_t activityCount_ = 0;
    NSTimerPtr timer_;
    NSNotificationCenter::Token started_;
    NSNotificationCenter::Token finished_;
};
