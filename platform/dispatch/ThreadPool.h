#pragma once

// The one pool of worker threads behind the global and serial queues. It keeps a handful of
// threads running; when a worker blocks in a dispatch wait (sync, semaphore, group) another
// thread takes its place, so blocks that wait for other blocks cannot starve the pool.
//
// At the end of the process the pool stops (ProcessEnd.h): no block starts any more, and the
// blocks already running are waited for. What was queued stays queued, never run.

#include <array>
#include <atomic>
#include <chrono>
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

    // Starts no block from now on and waits until the blocks running have returned, or until
    // the deadline. True when none runs any more (the calling thread's own block aside).
    bool stop(std::chrono::steady_clock::time_point deadline);
    // Once stop has been called: a drain between two blocks of its own leaves the rest queued.
    bool isStopped() const { return stopped_.load(std::memory_order_acquire); }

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
    void spinForWork() const;
    bool hasWorkLocked() const;
    void spawnLocked();

    // Where a worker waits while idle. Owned by the pool and reused, never freed, so a late
    // notification after the lock is released always lands on a live object.
    struct Idle {
        std::condition_variable wake;
        bool woken = false;
        bool spun = false;  // looked again once since its last block
    };

    const int width_;  // threads kept running (not blocked)
    std::mutex mutex_;  // guards everything below
    std::array<std::deque<Work>, priorityCount> queues_;
    // Most recently idled last: waking it finds its caches warm.
    std::vector<Idle*> idle_;
    // Workers that just ran out of work and look again for a moment before they sleep; a
    // block posted meanwhile is left to one of them instead of waking another thread.
    std::vector<Idle*> spinning_;
    std::atomic<int> queued_{0};  // blocks in queues_, for the spinners to watch without the lock
    std::deque<Idle> idles_;  // one for every thread running, and spares
    std::vector<Idle*> spareIdles_;
    int threads_ = 0;
    int blocked_ = 0;
    int running_ = 0;  // blocks being run, blocked ones included
    std::condition_variable quiet_;  // running_ fell to nothing after the stop
    std::atomic<bool> stopped_{false};  // written under mutex_
};
