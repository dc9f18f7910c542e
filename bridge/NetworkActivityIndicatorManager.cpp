/*
 * Keeps a count of running operations and shows the system's activity indicator from it. Start and
 * finish notifications change the count on the main thread, observers are told before and after,
 * and the indicator is then updated: soon when it should show, after a delay when it should hide,
 * so short gaps between requests do not make it flicker.
 */
#include "bridge/NetworkActivityIndicatorManager.h"

#include <algorithm>

#include "bridge/URLConnectionOperation.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/NSAssert.h"
#include "platform/ui/UIApplication.h"

namespace {

constexpr const char* kMainThreadOnly = "The network activity count belongs to the main queue.";

}  // namespace

NetworkActivityIndicatorManagerPtr NetworkActivityIndicatorManager::sharedManager() {
    static const NetworkActivityIndicatorManagerPtr shared = create();
    return shared;
}

NetworkActivityIndicatorManagerPtr NetworkActivityIndicatorManager::create() {
    NetworkActivityIndicatorManagerPtr manager(new NetworkActivityIndicatorManager());
    // The notification center holds these blocks; with a strong pointer in them the manager would
    // never be destroyed and its observers never removed.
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

void NetworkActivityIndicatorManager::setActivityCount(std::int64_t count) {
    NSAssert(DispatchQueue::isMainThread(), kMainThreadOnly);
    // Unlike the two methods below, this does not tell the observers.
    activityCount_ = count;
    updateNetworkActivityIndicatorVisibilityDelayed();
}

void NetworkActivityIndicatorManager::incrementActivityCount() {
    NSAssert(DispatchQueue::isMainThread(), kMainThreadOnly);
    // Called before the change so that observers can still read the old value, and again after it
    // for the new one.
    announce(true);
    ++activityCount_;
    announce(false);
    updateNetworkActivityIndicatorVisibilityDelayed();
}

void NetworkActivityIndicatorManager::decrementActivityCount() {
    NSAssert(DispatchQueue::isMainThread(), kMainThreadOnly);
    announce(true);
    // Kept from going below 0: a finish without a counted start would otherwise give -1, and the
    // next start would bring the count to 0 instead of 1.
    activityCount_ = std::max<std::int64_t>(activityCount_ - 1, 0);
    announce(false);
    updateNetworkActivityIndicatorVisibilityDelayed();
}

std::uint64_t NetworkActivityIndicatorManager::addObserver(Observer observer) {
    observers_.emplace_back(nextObserver_, std::move(observer));
    // Returns the token just stored and moves on. Tokens are not reused, so removing with an old
    // one does nothing.
    return nextObserver_++;
}

void NetworkActivityIndicatorManager::removeObserver(std::uint64_t token) {
    std::erase_if(observers_, [token](const auto& entry) { return entry.first == token; });
}

void NetworkActivityIndicatorManager::announce(bool prior) {
    // A copy, so an observer may remove itself while being told.
    const std::vector<std::pair<std::uint64_t, Observer>> observers = observers_;
    // Going through the copy also means that an observer removed by another one during this round
    // is still told once.
    for (const auto& [token, observer] : observers) {
        observer("activityCount", prior);
        observer("isNetworkActivityIndicatorVisible", prior);
    }
}

void NetworkActivityIndicatorManager::updateNetworkActivityIndicatorVisibilityDelayed() {
    // While disabled the count goes on changing, but the indicator is left as it is.
    if (!isEnabled()) return;
    std::weak_ptr<NetworkActivityIndicatorManager> weak = weak_from_this();
    // A hide timer already running is not stopped here. If the count goes 1, 0, 1 within the
    // delay, the timer still fires, finds the indicator due to be visible and sets it so again.
    if (isNetworkActivityIndicatorVisible()) {
        DispatchQueue::main()->asyncFor(weak, [](NetworkActivityIndicatorManager& self) { self.updateNetworkActivityIndicatorVisibility(); });
        return;
    }
    // Each new request to hide restarts the delay, so at most one timer is pending.
    if (timer_) timer_->invalidate();
    timer_ = NSTimer::timerWithTimeInterval(hidingDelay, false, [weak](NSTimer&) {
        if (auto self = weak.lock()) self->updateNetworkActivityIndicatorVisibility();
    });
    // In the common modes the timer also fires while the user is scrolling.
    RunLoop::main().addTimer(timer_, NSRunLoopCommonModes);
}

void NetworkActivityIndicatorManager::updateNetworkActivityIndicatorVisibility() {
    // The state is read when this runs, not when it was scheduled, so a late call cannot apply an
    // outdated value.
    UIApplication::sharedApplication().setNetworkActivityIndicatorVisible(isNetworkActivityIndicatorVisible());
}
