#include <atomic>
#include <mutex>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dispatch/DispatchSemaphore.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/NSOperationQueue.h"
#include "tests/support/RunLoopTesting.h"

namespace {

TEST(NSOperationQueue, RunsAnOperationOnlyAfterItsDependencies) {
    auto queue = NSOperationQueue::create();
    std::mutex mutex;  // guards order: should a dependency not hold, two operations would run at once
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
    constexpr int count = 12;
    std::atomic<int> started{0};
    std::atomic<int> running{0};
    std::atomic<int> most{0};
    for (int i = 0; i < count; ++i)
        queue->addOperation(NSBlockOperation::blockOperationWithBlock([&] {
            ++started;
            const int now = ++running;
            int seen = most.load();
            while (now > seen && !most.compare_exchange_weak(seen, now)) {
            }
            // Each holds its place until another runs beside it (or none is left to start), so
            // that a queue letting a third one in would have it overlap.
            while (running.load() < 2 && started.load() < count) std::this_thread::yield();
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
    std::mutex mutex;  // guards changes: heard on the thread that makes each, the test's or the queue's
    operation->addObserver([&](const std::string& key, bool prior) {
        std::lock_guard lock(mutex);
        if (!prior) changes.push_back(key);
    });
    queue->addOperation(operation);
    operation->cancel();
    ASSERT_TRUE(completed.wait(waitCeiling()));
    queue->waitUntilAllOperationsAreFinished();
    EXPECT_FALSE(ran.load());
    EXPECT_TRUE(operation->isFinished());
    EXPECT_TRUE(operation->isCancelled());
    EXPECT_EQ(completions.load(), 1);
    std::lock_guard lock(mutex);
    EXPECT_EQ(changes.front(), "isCancelled");
    EXPECT_EQ(changes.back(), "isFinished");
}

// A completion that works on a serial queue goes there directly, not through a global queue.
TEST(NSOperation, TheCompletionRunsOnItsCompletionQueue) {
    auto parsing = DispatchQueue::serial("test.parsing");
    // The main thread's: each completion reports back through the main queue.
    std::vector<std::string> labels;
    for (DispatchQueuePtr queue : {DispatchQueuePtr(), parsing}) {
        auto operation = NSBlockOperation::blockOperationWithBlock([] {});
        operation->setCompletionQueue(queue);
        operation->setCompletionBlock([&labels] {
            DispatchQueue::main()->async([&labels, label = DispatchQueue::currentLabel()] { labels.push_back(label); });
        });
        const std::size_t before = labels.size();
        operation->start();
        ASSERT_TRUE(runUntil([&] { return labels.size() > before; }));
    }
    EXPECT_EQ(labels, (std::vector<std::string>{DispatchQueue::global()->label(), "test.parsing"}));
}

// An operation that returns from start and finishes when told to, as a web view load does.
class LaterOperation : public NSOperation {
public:
    explicit LaterOperation(std::vector<std::string>& log) : log_(log) {}
    bool isConcurrent() const override { return false; }
    bool isExecuting() const override { return executing_; }
    bool isFinished() const override { return finished_; }
    void start() override {
        willChangeValueForKey("isExecuting");
        executing_ = true;
        didChangeValueForKey("isExecuting");
        log_.push_back(DispatchQueue::isMainThread() ? "later started on main" : "later started elsewhere");
    }
    void finish() {
        willChangeValueForKey("isFinished");
        willChangeValueForKey("isExecuting");
        finished_ = true;
        executing_ = false;
        didChangeValueForKey("isFinished");
        didChangeValueForKey("isExecuting");
    }

private:
    std::vector<std::string>& log_;
    std::atomic<bool> executing_{false};
    std::atomic<bool> finished_{false};
};

TEST(NSOperationQueue, TheMainQueueRunsOneOperationAtATimeOnTheMainThreadAndWaitsForALaterFinish) {
    auto queue = NSOperationQueue::mainQueue();
    EXPECT_EQ(queue, NSOperationQueue::mainQueue());
    queue->setName("Rendering Queue");
    queue->setMaxConcurrentOperationCount(1);
    std::vector<std::string> log;
    auto step = [&](std::string name) {
        return NSBlockOperation::blockOperationWithBlock([&log, name] {
            log.push_back(name + (DispatchQueue::isMainThread() ? " on main" : " elsewhere"));
        });
    };
    auto later = std::make_shared<LaterOperation>(log);
    queue->addOperation(step("first"));
    queue->addOperation(later);
    queue->addOperation(step("last"));
    // Nothing runs inside addOperation: each operation waits for a turn of the run loop.
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(queue->operationCount(), 3u);

    ASSERT_TRUE(runUntil([&] { return log.size() == 2; }));
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(log.size(), 2u) << "the last operation ran before the later one finished";
    EXPECT_EQ(queue->operationCount(), 2u);

    later->finish();
    ASSERT_TRUE(runUntil([&] { return queue->operationCount() == 0; }));
    EXPECT_EQ(log, (std::vector<std::string>{"first on main", "later started on main", "last on main"}));
    EXPECT_EQ(queue->name(), "Rendering Queue");
}

}  // namespace
