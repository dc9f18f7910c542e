#include "platform/dispatch/ThreadPool.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/dispatch/QueueFrame.h"
#include "platform/dispatch/UncaughtException.h"

namespace {

// Past this many threads, blocked workers are not replaced any more.
constexpr int maximumThreads = 64;

// How long a worker out of work looks again before it sleeps.
constexpr auto spinTime = std::chrono::microseconds(50);

thread_local bool isWorker = false;

}  // namespace

ThreadPool& ThreadPool::shared() {
    // Never destroyed: detached workers may still be running at exit.
    static ThreadPool* pool = new ThreadPool();
    return *pool;
}

ThreadPool::ThreadPool() : width_(int(std::clamp(std::thread::hardware_concurrency(), 2u, 4u))) {}

void ThreadPool::submit(int priority, Work work) {
    Idle* worker = nullptr;
    {
        std::lock_guard lock(mutex_);
        queues_[std::clamp(priority, 0, priorityCount - 1)].push_back(std::move(work));
        if (!spinning_.empty()) {
            spinning_.pop_back();  // that one takes this block when it looks under the lock
        } else if (!idle_.empty()) {
            worker = idle_.back();
            idle_.pop_back();
            worker->woken = true;
        } else if (threads_ - blocked_ < width_ && threads_ < maximumThreads) {
            spawnLocked();
        }
    }
    // Outside the lock, so the worker (spinning or woken) does not run straight into it.
    queued_.fetch_add(1, std::memory_order_relaxed);
    if (worker) worker->wake.notify_one();
}

bool ThreadPool::hasWorkLocked() const {
    return std::any_of(queues_.begin(), queues_.end(), [](const auto& queue) { return !queue.empty(); });
}

void ThreadPool::spawnLocked() {
    ++threads_;
    std::thread([this] { work(); }).detach();
}

// A thread that just finished a block is often handed the next one soon after (a reply posted
// back, the next block of a serial queue); waiting a few microseconds for it costs less than
// the sleep and wake-up of another thread.
void ThreadPool::spinForWork() const {
    const auto until = std::chrono::steady_clock::now() + spinTime;
    // The count is raised after the block is queued, so it may dip below zero for a moment.
    for (int i = 0; queued_.load(std::memory_order_relaxed) <= 0; ++i) {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
        if (i % 64 == 63 && std::chrono::steady_clock::now() >= until) return;
    }
}

void ThreadPool::work() {
    isWorker = true;
    std::unique_lock lock(mutex_);
    Idle* idle;
    if (spareIdles_.empty()) {
        idle = &idles_.emplace_back();
    } else {
        idle = spareIdles_.back();
        spareIdles_.pop_back();
    }
    for (;;) {
        if (stopped_.load(std::memory_order_relaxed)) {
            // The process is ending: this thread runs nothing more and waits for the end.
            idle->wake.wait(lock, [] { return false; });
        }
        auto queue = std::find_if(queues_.begin(), queues_.end(), [](const auto& q) { return !q.empty(); });
        if (queue == queues_.end()) {
            // Threads started while others were blocked leave once those are back.
            if (threads_ - blocked_ > width_) break;
            if (!idle->spun) {
                idle->spun = true;
                spinning_.push_back(idle);
                lock.unlock();
                spinForWork();
                lock.lock();
                auto self = std::find(spinning_.begin(), spinning_.end(), idle);
                if (self != spinning_.end()) spinning_.erase(self);
                continue;
            }
            idle->spun = false;
            idle->woken = false;
            idle_.push_back(idle);
            idle->wake.wait(lock, [idle] { return idle->woken; });
            continue;
        }
        Work item = std::move(queue->front());
        queue->pop_front();
        queued_.fetch_sub(1, std::memory_order_relaxed);
        idle->spun = false;
        ++running_;
        lock.unlock();
        if (item.queue) {
            QueueFrame frame(item.queue);
            performCallout(item.block);
        } else {
            item.block();
        }
        item.block = nullptr;  // what the block holds goes outside the lock
        lock.lock();
        --running_;
        if (stopped_.load(std::memory_order_relaxed)) quiet_.notify_all();
    }
    spareIdles_.push_back(idle);
    --threads_;
}

bool ThreadPool::stop(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    stopped_.store(true, std::memory_order_release);
    // Idle threads are woken to park for good; a stopping worker waits for the others only.
    for (Idle* idle : idle_) {
        idle->woken = true;
        idle->wake.notify_one();
    }
    idle_.clear();
    const int own = isWorker ? 1 : 0;
    return quiet_.wait_until(lock, deadline, [&] { return running_ <= own; });
}

ThreadPool::BlockingScope::BlockingScope() : worker_(isWorker) {
    if (!worker_) return;
    ThreadPool& pool = shared();
    std::lock_guard lock(pool.mutex_);
    ++pool.blocked_;
    if (pool.threads_ - pool.blocked_ < pool.width_ && pool.threads_ < maximumThreads && pool.hasWorkLocked())
        pool.spawnLocked();
}

ThreadPool::BlockingScope::~BlockingScope() {
    if (!worker_) return;
    ThreadPool& pool = shared();
    std::lock_guard lock(pool.mutex_);
    --pool.blocked_;
}
