#pragma once

// Named notifications, delivered synchronously on the posting thread to every observer
// registered for the name (or for all names) and the sender (or for any sender), in the order
// they registered. Registering and removing are safe from any thread and from inside a
// delivery: an observer removed during a delivery is not called after the removal returns,
// on that thread. A delivery already running on another thread may still finish its call.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/foundation/Value.h"

struct NSNotification {
    std::string name;
    // The sender, kept alive for the delivery; read it with objectAs<T>() as the type it was
    // posted as.
    std::shared_ptr<void> object;
    const std::type_info* objectType = nullptr;
    Dictionary userInfo;

    template <class T>
    std::shared_ptr<T> objectAs() const {
        if (!object || !objectType || *objectType != typeid(T)) return nullptr;
        return std::static_pointer_cast<T>(object);
    }
};

class NSNotificationCenter {
public:
    using Block = std::function<void(const NSNotification&)>;

    // What addObserverForName answers; give it back to removeObserver.
    struct Token {
        std::uint64_t id = 0;
        explicit operator bool() const { return id != 0; }
        friend bool operator==(Token, Token) = default;
    };

    static NSNotificationCenter& defaultCenter();
    NSNotificationCenter() = default;
    NSNotificationCenter(const NSNotificationCenter&) = delete;
    NSNotificationCenter& operator=(const NSNotificationCenter&) = delete;

    // name "" observes every name; sender nullptr observes every sender (compared by address
    // with the posted object).
    Token addObserverForName(std::string name, const void* sender, Block block);

    // The owner is held weakly: once it is gone its registrations are dropped. The handler
    // runs with the owner kept alive for the call.
    template <class Owner>
    void addObserver(const std::shared_ptr<Owner>& owner, std::string name, const void* sender,
                     std::function<void(Owner&, const NSNotification&)> handler) {
        std::weak_ptr<Owner> weak = owner;
        addOwned(owner.get(), std::weak_ptr<const void>(std::shared_ptr<const void>(owner)), std::move(name), sender,
                 [weak, handler = std::move(handler)](const NSNotification& n) {
                     if (auto strong = weak.lock()) handler(*strong, n);
                 });
    }

    void removeObserver(Token token);
    // Every registration of that owner.
    void removeObserver(const void* owner);
    // The owner's registrations for that name ("" any) and sender (nullptr any).
    void removeObserver(const void* owner, const std::string& name, const void* sender);

    void postNotification(const NSNotification& notification);
    void postNotificationName(std::string name, Dictionary userInfo = {}) {
        postNotification(NSNotification{std::move(name), nullptr, nullptr, std::move(userInfo)});
    }
    template <class T>
    void postNotificationName(std::string name, std::shared_ptr<T> object, Dictionary userInfo = {}) {
        postNotification(NSNotification{std::move(name), std::shared_ptr<void>(std::const_pointer_cast<std::remove_const_t<T>>(object)),
                                        &typeid(std::remove_const_t<T>), std::move(userInfo)});
    }

private:
    struct Registration;

    void addOwned(const void* owner, std::weak_ptr<const void> alive, std::string name, const void* sender, Block block);
    void removeWhere(const std::function<bool(const Registration&)>& match);

    // Guards registrations_ and nextId_. Deliveries work on a copy of the list, taken under
    // the lock and called outside it, so observers may post, add and remove freely.
    std::mutex mutex_;
    std::vector<std::shared_ptr<Registration>> registrations_;
    std::uint64_t nextId_ = 1;
};
