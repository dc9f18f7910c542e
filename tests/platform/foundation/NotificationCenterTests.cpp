/*
 * Checks which observers a posted notification reaches, how long they stay registered, and what
 * happens when they change during a delivery or from other threads. Each test has a center of its
 * own, so no observer carries over. A post calls its observers before it returns, so the results
 * are read right after it.
 */
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/NSNotificationCenter.h"

namespace {

struct Popover {
    std::string title;
};

// Needs no base class: the center takes an owner of whatever type and passes it back to the
// callback.
struct Listener {
    std::vector<std::string> heard;
    void note(const NSNotification& n) { heard.push_back(n.name); }
};

TEST(NotificationCenter, DeliversByNameAndSender) {
    NSNotificationCenter center;
    auto first = std::make_shared<Popover>(Popover{"first"});
    auto second = std::make_shared<Popover>(Popover{"second"});
    std::vector<std::string> anySender, fromFirst, everything;
    // With no sender given, posts from both popovers arrive.
    center.addObserverForName("NewPopoverPresented", nullptr, [&](const NSNotification& n) {
        auto popover = n.objectAs<Popover>();
        anySender.push_back(popover ? popover->title : "none");
    });
    // Senders are told apart by address, so the post from second does not arrive here.
    center.addObserverForName("NewPopoverPresented", first.get(),
                              [&](const NSNotification& n) { fromFirst.push_back(n.userInfo.get("why").stringValue()); });
    // An empty name together with no sender matches everything, including the post below that has
    // no object.
    center.addObserverForName("", nullptr, [&](const NSNotification& n) { everything.push_back(n.name); });

    center.postNotificationName("NewPopoverPresented", first, Dictionary{{"why", "tap"}});
    center.postNotificationName("NewPopoverPresented", second);
    center.postNotificationName("Other", Dictionary{{"why", "x"}});

    EXPECT_EQ(anySender, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(fromFirst, (std::vector<std::string>{"tap"}));
    EXPECT_EQ(everything, (std::vector<std::string>{"NewPopoverPresented", "NewPopoverPresented", "Other"}));
}

TEST(NotificationCenter, TheObjectIsReadOnlyAsThePostedType) {
    NSNotificationCenter center;
    std::shared_ptr<Popover> asPopover;
    std::shared_ptr<std::string> asString;
    center.addObserverForName("x", nullptr, [&](const NSNotification& n) {
        asPopover = n.objectAs<Popover>();
        // Asking for another type than the posted one gives a null pointer.
        asString = n.objectAs<std::string>();
    });
    center.postNotificationName("x", std::make_shared<Popover>(Popover{"p"}));
    ASSERT_TRUE(asPopover);
    EXPECT_EQ(asPopover->title, "p");
    EXPECT_FALSE(asString);
}

TEST(NotificationCenter, OwnersAreHeldWeakly) {
    NSNotificationCenter center;
    auto listener = std::make_shared<Listener>();
    // The callback gets its listener as an argument. Capturing the shared pointer instead would
    // keep the owner alive and defeat the weak hold.
    center.addObserver<Listener>(listener, "ping", nullptr, [](Listener& l, const NSNotification& n) { l.note(n); });
    center.postNotificationName("ping");
    EXPECT_EQ(listener->heard.size(), 1u);

    std::weak_ptr<Listener> gone = listener;
    listener.reset();
    EXPECT_TRUE(gone.expired()) << "the center must not keep its observers alive";
    center.postNotificationName("ping");  // nothing to call, nothing to crash

    auto owner = std::make_shared<Listener>();
    center.addObserver<Listener>(owner, "ping", nullptr, [](Listener& l, const NSNotification& n) { l.note(n); });
    center.addObserver<Listener>(owner, "pong", nullptr, [](Listener& l, const NSNotification& n) { l.note(n); });
    // Takes away only the "ping" registration; the call below without a name takes away all that
    // this owner has left.
    center.removeObserver(owner.get(), "ping", nullptr);
    center.postNotificationName("ping");
    center.postNotificationName("pong");
    EXPECT_EQ(owner->heard, (std::vector<std::string>{"pong"}));
    center.removeObserver(owner.get());
    center.postNotificationName("pong");
    EXPECT_EQ(owner->heard.size(), 1u);
}

TEST(NotificationCenter, RemovingDuringDeliveryIsSafe) {
    NSNotificationCenter center;
    std::vector<std::string> calls;
    // Declared ahead because the first callback captures both by reference; they are filled in
    // before the post that reads them.
    NSNotificationCenter::Token self, later;
    // The first observer removes itself and the one after it.
    self = center.addObserverForName("go", nullptr, [&](const NSNotification&) {
        calls.push_back("self");
        center.removeObserver(self);
        center.removeObserver(later);
        // Added during a delivery: heard from the next post on.
        center.addObserverForName("go", nullptr, [&](const NSNotification&) { calls.push_back("added"); });
    });
    later = center.addObserverForName("go", nullptr, [&](const NSNotification&) { calls.push_back("later"); });
    center.addObserverForName("go", nullptr, [&](const NSNotification&) { calls.push_back("last"); });

    center.postNotificationName("go");
    // "later" was removed before its turn and is skipped, although the delivery had already begun;
    // "last" is still reached.
    EXPECT_EQ(calls, (std::vector<std::string>{"self", "last"}));
    calls.clear();
    center.postNotificationName("go");
    // "self" is gone, and as it ran only once there is a single "added", which comes after "last"
    // because it registered later.
    EXPECT_EQ(calls, (std::vector<std::string>{"last", "added"}));
}

TEST(NotificationCenter, RegistrationFromManyThreadsWhilePosting) {
    NSNotificationCenter center;
    // Atomic because the poster's thread counts up while this thread reads.
    std::atomic<int> steady{0};
    center.addObserverForName("tick", nullptr, [&](const NSNotification&) { ++steady; });
    std::atomic<bool> stop{false};
    std::thread poster([&] {
        while (!stop) center.postNotificationName("tick");
    });
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([&] {
            for (int i = 0; i < 500; ++i) {
                auto token = center.addObserverForName("tick", nullptr, [](const NSNotification&) {});
                // Dies at the end of each round without being removed, so owners vanish while
                // posts are under way. The token above is removed explicitly, which covers the
                // other way out.
                auto owner = std::make_shared<Listener>();
                center.addObserver<Listener>(owner, "tick", nullptr, [](Listener& l, const NSNotification& n) { l.note(n); });
                center.removeObserver(token);
            }
        });
    }
    // The workers finish while the poster still runs, so registering and posting overlap all the
    // way.
    for (auto& worker : workers) worker.join();
    // On a loaded machine the poster may not have run yet: let it deliver once.
    while (steady.load() == 0) std::this_thread::yield();
    stop = true;
    poster.join();
    // Read after the join, when nobody else posts any more, so one further post must add exactly
    // one.
    const int before = steady.load();
    center.postNotificationName("tick");
    EXPECT_EQ(steady.load(), before + 1);
    EXPECT_GT(before, 0);
}

}  // namespace
