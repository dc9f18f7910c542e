#pragma once

// Drives the status bar's network activity indicator from the life of the HTTP operations:
// counts them between their started and finished notifications, shows the indicator while any
// runs, and hides it only after 0.17 s without one, so back-to-back requests do not make it
// flicker. Touches the indicator only once enabled.
//
// Main queue only: the operations post their started and finished notices there, and changing
// the count on another thread raises.

#include <cstdint>
#include <memory>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/dispatch/NSTimer.h"
#include "platform/foundation/NSNotificationCenter.h"

class NetworkActivityIndicatorManager;
using NetworkActivityIndicatorManagerPtr = std::shared_ptr<NetworkActivityIndicatorManager>;

class NetworkActivityIndicatorManager : public std::enable_shared_from_this<NetworkActivityIndicatorManager> {
public:
    static constexpr double hidingDelay = 0.17;

    // Told of each change of "activityCount" and so of "isNetworkActivityIndicatorVisible",
    // which follows it: before (prior true) and after (prior false).
    using Observer = std::function<void(const std::string& keyPath, bool prior)>;

    // The one manager of the process.
    static NetworkActivityIndicatorManagerPtr sharedManager();
    // A manager of its own, listening to the operations' notifications.
    static NetworkActivityIndicatorManagerPtr create();
    ~NetworkActivityIndicatorManager();

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }

    std::int64_t activityCount() const { return activityCount_; }
    void setActivityCount(std::int64_t count);
    // Both announce the change to observers; setActivityCount does not.
    void incrementActivityCount();
    // Never below 0.
    void decrementActivityCount();

    std::uint64_t addObserver(Observer observer);
    void removeObserver(std::uint64_t token);
    bool isNetworkActivityIndicatorVisible() const { return activityCount() > 0; }

    // Shows the indicator at once while the count is above 0; at 0 hides it after the delay,
    // unless an operation starts meanwhile.
    void updateNetworkActivityIndicatorVisibilityDelayed();
    // Sets the application's indicator to the visibility of this moment.
    void updateNetworkActivityIndicatorVisibility();

private:
    NetworkActivityIndicatorManager() = default;
    void announce(bool prior);

    bool enabled_ = false;
    std::int64_t activityCount_ = 0;
    NSTimerPtr timer_;
    std::vector<std::pair<std::uint64_t, Observer>> observers_;
    std::uint64_t nextObserver_ = 1;
    NSNotificationCenter::Token started_;
    NSNotificationCenter::Token finished_;
};
