#pragma once

// The interface notifications (orientation, status bar, application life cycle): observers
// register a block under a notification name and are called on the posting thread, in the
// order they registered. An observer is removed by its token or when its owner is gone.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

inline constexpr const char* UIDeviceOrientationDidChangeNotification = "UIDeviceOrientationDidChangeNotification";
inline constexpr const char* UIApplicationWillChangeStatusBarOrientationNotification =
    "UIApplicationWillChangeStatusBarOrientationNotification";
inline constexpr const char* UIApplicationDidChangeStatusBarOrientationNotification =
    "UIApplicationDidChangeStatusBarOrientationNotification";
inline constexpr const char* UIApplicationWillResignActiveNotification = "UIApplicationWillResignActiveNotification";
inline constexpr const char* UIApplicationDidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
inline constexpr const char* UIApplicationDidEnterBackgroundNotification = "UIApplicationDidEnterBackgroundNotification";
inline constexpr const char* UIApplicationWillEnterForegroundNotification = "UIApplicationWillEnterForegroundNotification";
inline constexpr const char* UIApplicationWillTerminateNotification = "UIApplicationWillTerminateNotification";
inline constexpr const char* UIApplicationDidReceiveMemoryWarningNotification =
    "UIApplicationDidReceiveMemoryWarningNotification";

class NotificationObservers {
public:
    using Token = std::uint64_t;
    using Block = std::function<void(const std::string& name)>;

    static NotificationObservers& shared();

    // With an owner, the observer ends when the owner is destroyed.
    Token add(std::string name, Block block, std::weak_ptr<const void> owner = {});
    void remove(Token token);
    void post(const std::string& name);
    std::size_t count(const std::string& name) const;

private:
    struct Observer {
        Token token;
        std::string name;
        Block block;
        std::weak_ptr<const void> owner;
        bool owned;
    };
    // Observers may be added on any thread; the list is guarded, blocks run unlocked.
    mutable std::mutex mutex_;
    std::vector<Observer> observers_;
    Token next_ = 1;
};
