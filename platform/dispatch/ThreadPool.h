#pragma once

// The one pool of worker threads behind the global and serial queues. It keeps a handful of
// threads running; when a worker blocks in a dispatch wait (sync, semaphore, group) another
// thread takes its place, so blocks that wait for other blocks cannot starve the pool.

#include <array>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

class DispatchQueue;

class ThreadPool {
public:
    // Priorities, highest first: the order of DispatchQueue::Priority.
    static constexpr int priorityCount = 4;

    struct Work {
        std::function<void()> block;
        // The queue the block belongs to (a callout runs under its frame), or null for the
        // pool's own jobs, which guard their callouts themselves.
        DispatchQueue* queue = nullptr;
    };

    static ThreadPool& shared();

    void submit(int priority, Work work);

    // Marks the current thread as blocked for its lifetime when it is a worker.
    class BlockingScope {
    public:
        BlockingScope();
        ~BlockingScope();
        BlockingScope(const BlockingScope&) = delete;
        BlockingScope& operator=(const BlockingScope&) = delete;

    private:
        bool worker_;
    };

private:
    ThreadPool();
    void work();
    bool hasWorkLocked() const;
    void spawnLocked();

    // An idle worker, on its own thread's stack while it waits.
    struct Idle {
        std::condition_variable wake;
        bool woken = false;
    };

    const int width_;  // threads kept running (not blocked)
    std::mutex mutex_;  // guards everything below
    std::array<std::deque<Work>, priorityCount> queues_;
    // Most recently idled last: waking it finds its caches warm.
    std::vector<Idle*> idle_;
    int threads_ = 0;
    int blocked_ = 0;
};
