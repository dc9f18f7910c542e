/*
 * Pins down the ordering, exclusion, labelling and lifetime rules of serial, global and main
 * queues. The test body runs on the main thread, so blocks posted to the main queue get their turn
 * while runUntil turns the loop. Plain variables are written on one queue and read after a sync or
 * after an atomic flag set last; counters touched from several threads are atomic. Most blocks
 * capture locals by reference, so a test has to wait for its blocks before it returns.
 */
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/DispatchSemaphore.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NSException.h"
#include "tests/support/RunLoopTesting.h"

namespace {

TEST(SerialQueue, KeepsEachPostersOrderAndRunsOneBlockAtATime) {
    constexpr int posters = 4;
    constexpr int postsEach = 2500;
    auto queue = DispatchQueue::serial("test.order");
    std::vector<std::pair<int, int>> seen;  // touched only on the queue
    std::atomic<bool> inside{false};
    std::atomic<bool> overlapped{false};
    std::vector<std::thread> threads;
    for (int poster = 0; poster < posters; ++poster)
        threads.emplace_back([&, poster] {
            for (int i = 0; i < postsEach; ++i)
                queue->async([&, poster, i] {
                    // exchange returns the old value, so finding true means another block is
                    // between this line and the reset below.
                    if (inside.exchange(true)) overlapped = true;
                    seen.emplace_back(poster, i);
                    inside = false;
                });
        });
    // Once the posters are joined, all 4 * 2500 = 10000 blocks are queued, so the sync below runs
    // behind the last of them.
    for (auto& thread : threads) thread.join();

    std::vector<std::pair<int, int>> result;
    // The copy is made on the queue, which keeps seen from being read while a block might still
    // write to it.
    queue->sync([&] { result = seen; });
    ASSERT_EQ(result.size(), std::size_t(posters * postsEach));
    EXPECT_FALSE(overlapped);
    // Holds the index expected next from each poster. Posters may interleave freely: (0,0), (1,0),
    // (0,1) passes, but (0,1) ahead of (0,0) fails.
    std::vector<int> next(posters, 0);
    for (auto [poster, i] : result) {
        ASSERT_EQ(i, next[poster]) << "poster " << poster;
        ++next[poster];
    }
}

TEST(MainQueue, SyncFromTheMainThreadRunsInline) {
    ASSERT_TRUE(DispatchQueue::isMainThread());
    bool ran = false;
    std::string label;
    // The caller is the thread that runs the main loop, so waiting for the loop to pick up the
    // block would never end; it has to run in place.
    DispatchQueue::main()->sync([&] {
        ran = true;
        label = DispatchQueue::currentLabel();
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(label, "com.apple.main-thread");
}

TEST(MainQueue, SyncFromAnotherThreadWaitsForTheMainLoopAndHandsBackItsException) {
    std::atomic<bool> done{false};
    bool ranOnMain = false;
    std::string caughtReason;
    // These syncs need the main thread to be inside runUntil; blocking it any other way here would
    // leave both sides waiting.
    DispatchQueue::global()->async([&] {
        DispatchQueue::main()->sync([&] { ranOnMain = DispatchQueue::isMainThread(); });
        try {
            // Raised on the main thread, the exception must be carried over and thrown again from
            // sync on the calling thread to reach this catch.
            DispatchQueue::main()->sync([] { NSException::raise("TestException", "from main"); });
        } catch (const NSException& exception) {
            caughtReason = exception.reason();
        }
        // Set last, so that the main thread reads caughtReason only after it has been written.
        done = true;
    });
    ASSERT_TRUE(runUntil([&] { return done.load(); }));
    EXPECT_TRUE(ranOnMain);
    EXPECT_EQ(caughtReason, "from main");
}

TEST(MainQueue, ABlockPostedForAnOwnerRunsOnlyWhileTheOwnerLives) {
    struct Owner {
        std::vector<std::string> heard;
    };
    auto kept = std::make_shared<Owner>();
    auto gone = std::make_shared<Owner>();
    std::weak_ptr<Owner> goneWatch = gone;
    bool goneRan = false;
    std::vector<std::string> outcomes;
    std::atomic<bool> posted{false};
    // Posted from another thread: the owner is not held by the queue meanwhile.
    DispatchQueue::global()->async([&, weakKept = std::weak_ptr<Owner>(kept), weakGone = std::weak_ptr<Owner>(gone)] {
        DispatchQueue::main()->asyncFor(weakKept, [](Owner& owner) {
            owner.heard.push_back(DispatchQueue::isMainThread() ? "on main" : "elsewhere");
        });
        DispatchQueue::main()->asyncFor(weakGone, [&goneRan](Owner&) { goneRan = true; });
        // With a block for the owner gone: exactly one of the two runs.
        DispatchQueue::main()->asyncFor(
            weakKept, [](Owner& owner) { owner.heard.push_back("kept"); }, [&outcomes] { outcomes.push_back("kept is gone"); });
        DispatchQueue::main()->asyncFor(
            weakGone, [&outcomes](Owner&) { outcomes.push_back("gone is alive"); }, [&outcomes] { outcomes.push_back("gone is gone"); });
        posted = true;
    });
    // The main thread is here and not yet in runUntil, so none of the posted blocks can have run.
    // The owner is therefore gone before its blocks come up, however early they were posted.
    gone.reset();
    // The outcome comes from the block posted last, so once it is there the three earlier ones
    // have had their turn.
    ASSERT_TRUE(runUntil([&] { return posted.load() && outcomes.size() == 1; }));
    EXPECT_EQ(kept->heard, (std::vector<std::string>{"on main", "kept"}));
    EXPECT_TRUE(goneWatch.expired());
    EXPECT_FALSE(goneRan);
    EXPECT_EQ(outcomes, std::vector<std::string>{"gone is gone"});
}

TEST(SerialQueue, SyncOntoTheQueueRunningTheCallerRaisesInsteadOfHanging) {
    auto first = DispatchQueue::serial("test.first");
    auto second = DispatchQueue::serial("test.second");
    std::atomic<bool> done{false};
    std::string direct;
    std::string chained;
    bool otherQueueWorked = false;
    first->async([&] {
        try {
            // The block would wait for a queue that is itself waiting for this block to end.
            first->sync([] {});
        } catch (const NSException& exception) {
            direct = exception.name();
        }
        // Through another queue and back: still the same thread waiting on itself.
        try {
            // The exception starts inside the block on second and passes out through second->sync
            // to this catch. Its reason has to name the queue that could not be entered.
            second->sync([&] { first->sync([] {}); });
        } catch (const NSException& exception) {
            chained = exception.reason();
        }
        // Shows that second was released properly when the exception went through it.
        second->sync([&] { otherQueueWorked = true; });
        done = true;
    });
    ASSERT_TRUE(runUntil([&] { return done.load(); }));
    EXPECT_EQ(direct, NSInternalInconsistencyException);
    EXPECT_NE(chained.find("test.first"), std::string::npos) << chained;
    EXPECT_TRUE(otherQueueWorked);
}

// State a serial queue owns is read the same from its own blocks and from outside: from
// inside, at once (a plain sync would raise); from outside, in its turn.
TEST(SerialQueue, AReentrantSyncRunsAtOnceInsideTheQueueAndInTurnFromOutside) {
    auto owner = DispatchQueue::serial("test.owner");
    auto other = DispatchQueue::serial("test.other");
    std::vector<std::string> order;
    std::atomic<bool> done{false};
    owner->async([&] {
        order.push_back("block");
        owner->syncReentrant([&] { order.push_back("inside"); });
        other->sync([&] { owner->syncReentrant([&] { order.push_back("through another queue"); }); });
    });
    // Called from outside, this waits behind the block posted above, so order is complete and safe
    // to read on the next line.
    owner->syncReentrant([&] { order.push_back("outside"); });
    EXPECT_EQ(order, (std::vector<std::string>{"block", "inside", "through another queue", "outside"}));
    DispatchQueue::global()->async([&] {
        // The label recorded is that of the owner queue, not of the global queue the call comes
        // from.
        owner->syncReentrant([&] { order.push_back(DispatchQueue::currentLabel()); });
        done = true;
    });
    ASSERT_TRUE(runUntil([&] { return done.load(); }));
    EXPECT_EQ(order.back(), "test.owner");
}

TEST(SerialQueue, SyncWaitsForBlocksPostedBeforeIt) {
    auto queue = DispatchQueue::serial("test.sync-order");
    std::vector<int> order;
    DispatchSemaphore gate(0);
    // The gate holds this block back so that later work can pile up behind it. Whenever the opener
    // signals, the order must come out the same.
    queue->async([&] { gate.wait(); order.push_back(1); });
    queue->async([&] { order.push_back(2); });
    std::thread opener([&] { gate.signal(); });
    queue->sync([&] { order.push_back(3); });
    queue->async([&] { order.push_back(4); });
    // An empty sync serves as a barrier: the block that pushes 4 has finished when it returns.
    queue->sync([] {});
    opener.join();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
}

TEST(DispatchQueue, LabelsAndSpecificsFollowTheRunningQueue) {
    // The address is the key, not the value 0, so the variable has to be static to keep that
    // address unique and valid.
    static const int key = 0;
    auto queue = DispatchQueue::serial("test.labelled");
    queue->setSpecific(&key, std::make_shared<int>(42));
    std::string inside;
    std::shared_ptr<void> value;
    std::string global;
    queue->sync([&] {
        inside = DispatchQueue::currentLabel();
        value = DispatchQueue::getSpecific(&key);
    });
    DispatchQueue::global(DispatchQueue::Priority::High)->sync([&] { global = DispatchQueue::currentLabel(); });
    EXPECT_EQ(queue->label(), "test.labelled");
    EXPECT_EQ(inside, "test.labelled");
    ASSERT_TRUE(value);
    EXPECT_EQ(*std::static_pointer_cast<int>(value), 42);
    EXPECT_FALSE(DispatchQueue::getSpecific(&key)) << "the main queue has no such value";
    EXPECT_EQ(DispatchQueue::currentLabel(), "com.apple.main-thread");
    EXPECT_NE(global, "");
    EXPECT_NE(global, DispatchQueue::global(DispatchQueue::Priority::Low)->label());

    // Setting a null value removes the entry, so the next lookup finds nothing.
    queue->setSpecific(&key, nullptr);
    queue->sync([&] { value = DispatchQueue::getSpecific(&key); });
    EXPECT_FALSE(value);
}

TEST(DispatchQueue, AfterGoesThroughTheTimeScale) {
    ScaledTime fast(0.00001);
    bool fired = false;
    std::string label;
    DispatchQueue::main()->after(36000, [&] {
        fired = true;
        label = DispatchQueue::currentLabel();
    });
    // Ten hours scaled are 0.36 s; unscaled they would outlast any wait a test allows.
    EXPECT_TRUE(runUntil([&] { return fired; }));
    EXPECT_EQ(label, "com.apple.main-thread");
}

TEST(DispatchQueue, BlocksThatWaitOnLaterBlocksDoNotStarveThePool) {
    // More waiting blocks than the pool has threads; the block that releases them comes last.
    constexpr int waiters = 24;
    // Each block takes its own copy of the gate, and the copies share one count. 24 signals from
    // the releaser match the 24 waits.
    DispatchSemaphore gate(0);
    std::atomic<int> released{0};
    for (int i = 0; i < waiters; ++i)
        DispatchQueue::global()->async([&, gate]() mutable {
            gate.wait();
            ++released;
        });
    // If the waiting blocks could use up every thread, this one would never start and released
    // would stay at 0.
    DispatchQueue::serial("test.releaser")->async([gate]() mutable {
        for (int i = 0; i < waiters; ++i) gate.signal();
    });
    EXPECT_TRUE(runUntil([&] { return released == waiters; }));
}

TEST(DispatchQueue, ASerialQueueDroppedByItsOwnerStillRunsWhatWasPosted) {
    std::atomic<int> ran{0};
    {
        auto queue = DispatchQueue::serial("test.dropped");
        // The only handle goes away at the end of this scope, most likely with blocks still
        // pending; they must run all the same.
        for (int i = 0; i < 100; ++i) queue->async([&] { ++ran; });
    }
    EXPECT_TRUE(runUntil([&] { return ran == 100; }));
}

TEST(SerialQueue, AQueueWithATargetRunsItsBlocksInOrderAndNeverBesideTheTargetsOwn) {
    auto target = DispatchQueue::serial("test.target");
    auto child = DispatchQueue::serial("test.child", target);
    static const int key = 0;
    target->setSpecific(&key, std::make_shared<int>(7));
    std::atomic<bool> inside{false};
    std::atomic<bool> overlapped{false};
    std::vector<int> childOrder;  // touched only on the child
    std::atomic<int> childSawTargetValue{0};
    std::atomic<int> done{0};
    // Shared by the blocks of both queues, so an overlap shows up between target and child as well
    // as within either one.
    auto enter = [&] {
        if (inside.exchange(true)) overlapped = true;
    };
    std::thread poster([&] {
        for (int i = 0; i < 2000; ++i)
            target->async([&] {
                enter();
                inside = false;
                ++done;
            });
    });
    for (int i = 0; i < 2000; ++i)
        child->async([&, i] {
            enter();
            childOrder.push_back(i);
            // The value was set on the target alone. A block on the child finds it because the
            // lookup goes on from a queue to its target.
            auto value = DispatchQueue::getSpecific(&key);
            if (value && *static_cast<int*>(value.get()) == 7) ++childSawTargetValue;
            inside = false;
            ++done;
        });
    // Joined first so that all 2000 target blocks are posted; with the child's 2000 that makes the
    // 4000 awaited below.
    poster.join();
    ASSERT_TRUE(runUntil([&] { return done == 4000; }));
    EXPECT_FALSE(overlapped);
    EXPECT_EQ(childSawTargetValue, 2000);
    std::vector<int> order;
    child->sync([&] { order = childOrder; });
    ASSERT_EQ(order.size(), 2000u);
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(order[std::size_t(i)], i);
}

TEST(SerialQueue, SyncOntoAQueueWithATargetHoldsBothAndRaisesFromInsideTheTarget) {
    auto target = DispatchQueue::serial("test.target");
    auto child = DispatchQueue::serial("test.child", target);
    std::string label;
    bool targetHeld = false;
    child->sync([&] {
        label = DispatchQueue::currentLabel();
        // The target is held for us: a sync onto it from here could never start.
        try {
            target->sync([] {});
        } catch (const NSException&) {
            targetHeld = true;
        }
    });
    EXPECT_EQ(label, "test.child");
    EXPECT_TRUE(targetHeld);
    bool raised = false;
    target->sync([&] {
        try {
            // The child can run only while it holds its target, and the target is busy with this
            // very block, so waiting could never end.
            child->sync([] {});
        } catch (const NSException& exception) {
            raised = exception.name() == NSInternalInconsistencyException;
        }
    });
    EXPECT_TRUE(raised);
}

}  // namespace
