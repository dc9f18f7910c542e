/*
 * Keeps a list of observers behind one mutex and calls those registered under a posted name.
 * Observers whose owners have expired are swept out at each post, and the count skips them in
 * between.
 */
#include "platform/ui/NotificationObservers.h"

#include <algorithm>

NotificationObservers& NotificationObservers::shared() {
    // Never deleted, so it outlives static destruction.
    static NotificationObservers* instance = new NotificationObservers;
    return *instance;
}

NotificationObservers::Token NotificationObservers::add(std::string name, Block block, std::weak_ptr<const void> owner) {
    std::lock_guard lock(mutex_);
    // A weak pointer that never pointed anywhere shares no control block with an empty one.
    const std::weak_ptr<const void> none;
    // An owner already destroyed still counts as owned, which expired() alone could not tell from
    // no owner given.
    bool owned = owner.owner_before(none) || none.owner_before(owner);
    Token token = next_++;
    observers_.push_back({token, std::move(name), std::move(block), std::move(owner), owned});
    return token;
}

void NotificationObservers::remove(Token token) {
    std::lock_guard lock(mutex_);
    std::erase_if(observers_, [token](const Observer& o) { return o.token == token; });
}

void NotificationObservers::post(const std::string& name) {
    // Copies of the blocks are called after the lock is released, so a block may add, remove or
    // post without deadlock; one added during the round waits for the next post.
    std::vector<std::pair<Token, Block>> calls;
    {
        std::lock_guard lock(mutex_);
        std::erase_if(observers_, [](const Observer& o) { return o.owned && o.owner.expired(); });
        for (const Observer& o : observers_)
            if (o.name == name) calls.emplace_back(o.token, o.block);
    }
    for (auto& [token, block] : calls) {
        // An observer removed by an earlier one in this round is not called.
        bool present;
        {
            std::lock_guard lock(mutex_);
            present = std::any_of(observers_.begin(), observers_.end(), [t = token](const Observer& o) { return o.token == t; });
        }
        if (present) block(name);
    }
}

std::size_t NotificationObservers::count(const std::string& name) const {
    std::lock_guard lock(mutex_);
    return std::count_if(observers_.begin(), observers_.end(),
                         [&](const Observer& o) { return o.name == name && !(o.owned && o.owner.expired()); });
}
