/*
 * Exercises groups and semaphores with blocks on queues and with plain threads. A group counts
 * outstanding members, whether added by async or by enter and leave, and wait and notify act once
 * none is left. wait blocks the calling thread, while notify posts a block, so the notify tests
 * run the main loop through runUntil.
 */
#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "platform/dispatch/DispatchGroup.h"
#include "platform/dispatch/DispatchSemaphore.h"
#include "platform/foundation/NSException.h"
#include "tests/support/RunLoopTesting.h"

namespace {

TEST(DispatchGroup, WaitsForEveryBlockThenNotifies) {
    DispatchGroup group;
    std::atomic<int> finished{0};
    auto serial = DispatchQueue::serial("test.group");
    for (int i = 0; i < 50; ++i) {
        group.async(DispatchQueue::global(), [&] { ++finished; });
        group.async(serial, [&] { ++finished; });
    }
    // A task that is not a block: entered here, left from another thread.
    group.enter();
    // The increment comes before leave, so wait cannot return without it: 50 * 2 + 1 = 101.
    std::thread task([&] {
        ++finished;
        group.leave();
    });
    EXPECT_TRUE(group.wait());
    EXPECT_EQ(finished, 101);
    task.join();

    int notifiedWith = -1;
    group.notify(DispatchQueue::main(), [&] { notifiedWith = finished; });
    EXPECT_TRUE(runUntil([&] { return notifiedWith >= 0; }));
    EXPECT_EQ(notifiedWith, 101);
}

TEST(DispatchGroup, NotifyWaitsForMembersStillRunning) {
    DispatchGroup group;
    bool memberDone = false;
    bool notifiedAfterMember = false;
    group.async(DispatchQueue::main(), [&] { memberDone = true; });
    // The block copies memberDone once. Run ahead of the member, it would store false for good and
    // runUntil would give up.
    group.notify(DispatchQueue::main(), [&] { notifiedAfterMember = memberDone; });
    EXPECT_TRUE(runUntil([&] { return notifiedAfterMember; }));
}

TEST(DispatchGroup, WaitTimesOutWhileAMemberIsOutstanding) {
    DispatchGroup group;
    group.enter();
    EXPECT_FALSE(group.wait(0.02));
    EXPECT_FALSE(group.wait(0));
    group.leave();
    EXPECT_TRUE(group.wait(0));
}

TEST(DispatchGroup, LeavingMoreThanEnteredRaises) {
    DispatchGroup group;
    group.enter();
    group.leave();
    EXPECT_THROW(group.leave(), NSException);
}

TEST(DispatchSemaphore, WaitAnswersFalseOnTimeOutAndTrueOnceSignalled) {
    DispatchSemaphore semaphore(0);
    EXPECT_FALSE(semaphore.wait(0.02));
    EXPECT_FALSE(semaphore.wait(0));
    semaphore.signal();
    EXPECT_TRUE(semaphore.wait(0));

    // A waiter without time limit is woken by a signal from another thread.
    std::thread signaller([semaphore]() mutable { semaphore.signal(); });
    // The thread signals its own copy of the semaphore, so this wait ends only if copies share one
    // count.
    EXPECT_TRUE(semaphore.wait());
    signaller.join();
}

TEST(DispatchSemaphore, CountsSignalsAndStartsFromItsValue) {
    DispatchSemaphore semaphore(2);
    EXPECT_TRUE(semaphore.wait(0));
    EXPECT_TRUE(semaphore.wait(0));
    EXPECT_FALSE(semaphore.wait(0));
    // Signals sent while nobody waits are kept: two of them let two later waits through, and the
    // third fails.
    semaphore.signal();
    semaphore.signal();
    EXPECT_TRUE(semaphore.wait(0));
    EXPECT_TRUE(semaphore.wait(0));
    EXPECT_FALSE(semaphore.wait(0));
}

}  // namespace
