#include <atomic>
#include <mutex>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dispatch/DispatchSemaphore.h"
#include "platform/dispatch/NSOperationQueue.h"

namespace {

TEST(NSOperationQueue, RunsAnOperationOnlyAfterItsDependencies) {
    auto queue = NSOperationQueue::create();
    std::mutex mutex;
    std::vector<int> order;
    auto step = [&](int n) {
        return NSBlockOperation::blockOperationWithBlock([&, n] {
            std::lock_guard lock(mutex);
            order.push_back(n);
        });
    };
    auto first = step(1);
    auto second = step(2);
    auto third = step(3);
    third->addDependency(second);
    second->addDependency(first);
    EXPECT_FALSE(third->isReady());
    queue->addOperations({third, second, first}, true);
    queue->waitUntilAllOperationsAreFinished();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(third->isFinished());
    EXPECT_EQ(queue->operationCount(), 0u);
}

TEST(NSOperationQueue, KeepsToItsMaximumOfConcurrentOperations) {
    auto queue = NSOperationQueue::create();
    queue->setMaxConcurrentOperationCount(2);
    std::atomic<int> running{0};
    std::atomic<int> most{0};
    for (int i = 0; i < 12; ++i)
        queue->addOperation(NSBlockOperation::blockOperationWithBlock([&] {
            const int now = ++running;
            int seen = most.load();
            while (now > seen && !most.compare_exchange_weak(seen, now)) {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            --running;
        }));
    queue->waitUntilAllOperationsAreFinished();
    EXPECT_EQ(most.load(), 2);
}

TEST(NSOperation, ACancelledOperationEndsWithoutRunningAndItsCompletionRunsOnce) {
    auto queue = NSOperationQueue::create();
    std::atomic<bool> ran{false};
    DispatchSemaphore completed;
    std::atomic<int> completions{0};
    auto blocker = NSBlockOperation::blockOperationWithBlock([] {});
    auto operation = NSBlockOperation::blockOperationWithBlock([&] { ran = true; });
    operation->addDependency(blocker);  // never run: the cancel alone lets it end
    // The semaphore travels by value: copies share it, and it outlives the test's frame.
    operation->setCompletionBlock([&completions, completed]() mutable {
        ++completions;
        completed.signal();
    });
    std::vector<std::string> changes;
    std::mutex mutex;
    operation->addObserver([&](const std::string& key, bool prior) {
        std::lock_guard lock(mutex);
        if (!prior) changes.push_back(key);
    });
    queue->addOperation(operation);
    operation->cancel();
    ASSERT_TRUE(completed.wait(5));
    queue->waitUntilAllOperationsAreFinished();
    EXPECT_FALSE(ran.load());
    EXPECT_TRUE(operation->isFinished());
    EXPECT_TRUE(operation->isCancelled());
    EXPECT_EQ(completions.load(), 1);
    std::lock_guard lock(mutex);
    EXPECT_EQ(changes.front(), "isCancelled");
    EXPECT_EQ(changes.back(), "isFinished");
}

}  // namespace
