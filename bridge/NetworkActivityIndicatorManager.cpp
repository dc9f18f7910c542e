#include "bridge/NetworkActivityIndicatorManager.h"

#include <algorithm>

#include "bridge/URLConnectionOperation.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/ui/UIApplication.h"

NetworkActivityIndicatorManagerPtr NetworkActivityIndicatorManager::sharedManager() {
    static const NetworkActivityIndicatorManagerPtr shared = create();
    return shared;
}

NetworkActivityIndicatorManagerPtr NetworkActivityIndicatorManager::create() {
    NetworkActivityIndicatorManagerPtr manager(new NetworkActivityIndicatorManager());
    std::weak_ptr<NetworkActivityIndicatorManager> weak = manager;
    auto& center = NSNotificationCenter::defaultCenter();
    manager->started_ = center.addObserverForName(OperationStartedNotification, nullptr, [weak](const NSNotification&) {
        if (auto self = weak.lock()) self->incrementActivityCount();
    });
    manager->finished_ = center.addObserverForName(OperationFinishedNotification, nullptr, [weak](const NSNotification&) {
        if (auto self = weak.lock()) self->decrementActivityCount();
    });
    return manager;
}

NetworkActivityIndicatorManager::~NetworkActivityIndicatorManager() {
    auto& center = NSNotificationCenter::defaultCenter();
    center.removeObserver(started_);
    center.removeObserver(finished_);
    if (timer_) timer_->invalidate();
}

std::int64_t NetworkActivityIndicatorManager::activityCount() const {
    std::lock_guard lock(mutex_);
    return activityCount_;
}

void NetworkActivityIndicatorManager::setActivityCount(std::int64_t count) {
    {
        std::lock_guard lock(mutex_);
        activityCount_ = count;
    }
    updateNetworkActivityIndicatorVisibilityDelayed();
}

void NetworkActivityIndicatorManager::incrementActivityCount() {
    announce(true);
    {
        std::lock_guard lock(mutex_);
        ++activityCount_;
    }
    announce(false);
    updateNetworkActivityIndicatorVisibilityDelayed();
}

void NetworkActivityIndicatorManager::decrementActivityCount() {
    announce(true);
    {
        std::lock_guard lock(mutex_);
        activityCount_ = std::max<std::int64_t>(activityCount_ - 1, 0);
    }
    announce(false);
    updateNetworkActivityIndicatorVisibilityDelayed();
}

std::uint64_t NetworkActivityIndicatorManager::addObserver(Observer observer) {
    std::lock_guard lock(observersMutex_);
    observers_.emplace_back(nextObserver_, std::move(observer));
    return nextObserver_++;
}

void NetworkActivityIndicatorManager::removeObserver(std::uint64_t token) {
    std::lock_guard lock(observersMutex_);
    std::erase_if(observers_, [token](const auto& entry) { return entry.first == token; });
}

void NetworkActivityIndicatorManager::announce(bool prior) {
    std::vector<std::pair<std::uint64_t, Observer>> observers;
    {
        // A copy, so an observer may remove itself while being told.
        std::lock_guard lock(observersMutex_);
        observers = observers_;
    }
    for (const auto& [token, observer] : observers) {
        observer("activityCount", prior);
        observer("isNetworkActivityIndicatorVisible", prior);
    }
}

void NetworkActivityIndicatorManager::updateNetworkActivityIndicatorVisibilityDelayed() {
    if (!isEnabled()) return;
    std::weak_ptr<NetworkActivityIndicatorManager> weak = weak_from_this();
    if (isNetworkActivityIndicatorVisible()) {
        DispatchQueue::main()->async([weak] {
            if (auto self = weak.lock()) self->updateNetworkActivityIndicatorVisibility();
        });
        return;
    }
    auto timer = NSTimer::timerWithTimeInterval(hidingDelay, false, [weak](NSTimer&) {
        if (auto self = weak.lock()) self->updateNetworkActivityIndicatorVisibility();
    });
    {
        std::lock_guard lock(mutex_);
        if (timer_) timer_->invalidate();
        timer_ = timer;
    }
    RunLoop::main().addTimer(timer, NSRunLoopCommonModes);
}

void NetworkActivityIndicatorManager::updateNetworkActivityIndicatorVisibility() {
    UIApplication::sharedApplication().setNetworkActivityIndicatorVisible(isNetworkActivityIndicatorVisible());
}
