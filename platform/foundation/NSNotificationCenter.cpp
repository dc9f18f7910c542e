/*
 * Keeps registrations as shared pointers in one list and delivers each post from a snapshot of the
 * matching ones. Both ways of adding append a Registration, and every removal goes through
 * removeWhere(), which marks the entry as well as dropping it, because a delivery may still hold
 * it. Posting also sweeps out entries whose owner has died.
 */
#include "platform/foundation/NSNotificationCenter.h"

#include <algorithm>
#include <atomic>

struct NSNotificationCenter::Registration {
    std::uint64_t id = 0;
    std::string name;
    const void* sender = nullptr;
    const void* owner = nullptr;  // identity only; never dereferenced
    std::weak_ptr<const void> alive;
    // An empty weak_ptr counts as expired, so alive means something only when this is true; token
    // registrations leave both unset.
    bool owned = false;
    Block block;
    std::atomic<bool> removed{false};

    bool matches(const NSNotification& n) const {
        // A registration with a sender never matches a notification posted without an object.
        return (name.empty() || name == n.name) && (!sender || sender == n.object.get());
    }
};

NSNotificationCenter& NSNotificationCenter::defaultCenter() {
    // Never destroyed: threads still running at exit may post.
    static auto* center = new NSNotificationCenter();
    return *center;
}

NSNotificationCenter::Token NSNotificationCenter::addObserverForName(std::string name, const void* sender, Block block) {
    auto registration = std::make_shared<Registration>();
    registration->name = std::move(name);
    registration->sender = sender;
    registration->block = std::move(block);
    std::lock_guard lock(mutex_);
    // Ids start at 1, which leaves 0 to mean an empty Token.
    registration->id = nextId_++;
    registrations_.push_back(registration);
    return Token{registration->id};
}

void NSNotificationCenter::addOwned(const void* owner, std::weak_ptr<const void> alive, std::string name,
                                    const void* sender, Block block) {
    auto registration = std::make_shared<Registration>();
    registration->name = std::move(name);
    registration->sender = sender;
    registration->owner = owner;
    registration->alive = std::move(alive);
    registration->owned = true;
    registration->block = std::move(block);
    std::lock_guard lock(mutex_);
    registration->id = nextId_++;
    registrations_.push_back(registration);
}

void NSNotificationCenter::removeWhere(const std::function<bool(const Registration&)>& match) {
    // Declared before the lock so that it is destroyed after it: a dying block may release objects
    // whose destructors call removeObserver(), and mutex_ is not recursive.
    std::vector<std::shared_ptr<Registration>> dropped;  // their blocks die outside the lock
    std::lock_guard lock(mutex_);
    // The partition must be stable, as the list order is the delivery order. match runs under the
    // lock and must not call the center.
    auto keep = std::stable_partition(registrations_.begin(), registrations_.end(),
                                      [&](const auto& r) { return !match(*r); });
    for (auto it = keep; it != registrations_.end(); ++it) {
        (*it)->removed.store(true);
        dropped.push_back(std::move(*it));
    }
    registrations_.erase(keep, registrations_.end());
}

void NSNotificationCenter::removeObserver(Token token) {
    if (!token) return;
    removeWhere([&](const Registration& r) { return r.id == token.id; });
}

void NSNotificationCenter::removeObserver(const void* owner) {
    if (!owner) return;
    removeWhere([&](const Registration& r) { return r.owned && r.owner == owner; });
}

void NSNotificationCenter::removeObserver(const void* owner, const std::string& name, const void* sender) {
    if (!owner) return;
    removeWhere([&](const Registration& r) {
        return r.owned && r.owner == owner && (name.empty() || r.name == name) && (!sender || r.sender == sender);
    });
}

void NSNotificationCenter::postNotification(const NSNotification& notification) {
    std::vector<std::shared_ptr<Registration>> targets;
    bool sawExpiredOwner = false;
    {
        std::lock_guard lock(mutex_);
        for (const auto& r : registrations_) {
            if (r->owned && r->alive.expired()) {
                sawExpiredOwner = true;
                continue;
            }
            if (r->matches(notification)) targets.push_back(r);
        }
    }
    if (sawExpiredOwner) removeWhere([](const Registration& r) { return r.owned && r.alive.expired(); });
    for (const auto& r : targets) {
        // Checked just before each call, so a block can silence observers later in the same
        // snapshot. Those added meanwhile wait for the next post.
        if (r->removed.load()) continue;
        r->block(notification);
    }
}
