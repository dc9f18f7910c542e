// Posting work through the dispatch layer, next to the floor: a plain queue of std::function
// behind one std::mutex and std::condition_variable, drained by one thread of its own.
//
// - throughput: a batch of blocks posted to a serial queue, waiting for the last;
// - round trip: one block posted, the poster waits until it has run;
// - main queue: a block hops to the pool and back to the main queue while the main thread
//   waits in its run loop (post-to-run latency twice over, with the wake-ups it costs).

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include <benchmark/benchmark.h>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/DispatchSemaphore.h"
#include "platform/dispatch/RunLoop.h"

namespace {

constexpr int batch = 1000;

// The floor: one consumer thread, one lock, one condition variable.
class PlainQueue {
public:
    PlainQueue() : consumer_([this] { run(); }) {}
    ~PlainQueue() {
        post(nullptr);
        consumer_.join();
    }

    void post(std::function<void()> block) {
        {
            std::lock_guard lock(mutex_);
            blocks_.push_back(std::move(block));
        }
        available_.notify_one();
    }

private:
    void run() {
        for (;;) {
            std::function<void()> block;
            {
                std::unique_lock lock(mutex_);
                available_.wait(lock, [this] { return !blocks_.empty(); });
                block = std::move(blocks_.front());
                blocks_.pop_front();
            }
            if (!block) return;
            block();
        }
    }

    std::mutex mutex_;  // guards blocks_
    std::condition_variable available_;
    std::deque<std::function<void()>> blocks_;
    std::thread consumer_;
};

// Waits for one event from another thread, as the floor would.
class Flag {
public:
    void set() {
        {
            std::lock_guard lock(mutex_);
            set_ = true;
        }
        changed_.notify_one();
    }
    void wait() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return set_; });
        set_ = false;
    }

private:
    std::mutex mutex_;  // guards set_
    std::condition_variable changed_;
    bool set_ = false;
};

void BM_SerialQueueThroughput(benchmark::State& state) {
    auto queue = DispatchQueue::serial("bench.throughput");
    DispatchSemaphore done(0);
    long counter = 0;
    for (auto _ : state) {
        for (int i = 0; i < batch - 1; ++i) queue->async([&counter] { ++counter; });
        queue->async([&counter, done]() mutable {
            ++counter;
            done.signal();
        });
        done.wait();
    }
    benchmark::DoNotOptimize(counter);
    state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_SerialQueueThroughput)->UseRealTime();

void BM_PlainQueueThroughputFloor(benchmark::State& state) {
    PlainQueue queue;
    Flag done;
    long counter = 0;
    for (auto _ : state) {
        for (int i = 0; i < batch - 1; ++i) queue.post([&counter] { ++counter; });
        queue.post([&] {
            ++counter;
            done.set();
        });
        done.wait();
    }
    benchmark::DoNotOptimize(counter);
    state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_PlainQueueThroughputFloor)->UseRealTime();

void BM_SerialQueueRoundTrip(benchmark::State& state) {
    auto queue = DispatchQueue::serial("bench.round-trip");
    DispatchSemaphore done(0);
    for (auto _ : state) {
        queue->async([done]() mutable { done.signal(); });
        done.wait();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SerialQueueRoundTrip)->UseRealTime();

void BM_PlainQueueRoundTripFloor(benchmark::State& state) {
    PlainQueue queue;
    Flag done;
    for (auto _ : state) {
        queue.post([&] { done.set(); });
        done.wait();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlainQueueRoundTripFloor)->UseRealTime();

void BM_MainQueueHopThroughPool(benchmark::State& state) {
    if (!DispatchQueue::isMainThread()) {
        state.SkipWithError("needs the main thread");
        return;
    }
    auto main = DispatchQueue::main();
    auto global = DispatchQueue::global();
    bool arrived = false;
    for (auto _ : state) {
        global->async([&] { main->async([&] { arrived = true; }); });
        while (!arrived) RunLoop::main().runMode(NSDefaultRunLoopMode, 1.0);
        arrived = false;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MainQueueHopThroughPool)->UseRealTime();

void BM_PlainQueueHopFloor(benchmark::State& state) {
    PlainQueue other;
    Flag back;
    for (auto _ : state) {
        other.post([&] { back.set(); });
        back.wait();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlainQueueHopFloor)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
