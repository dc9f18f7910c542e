#include "platform/dispatch/ThreadPool.h"

#include <algorithm>
#include <thread>

#include "platform/dispatch/QueueFrame.h"
#include "platform/dispatch/UncaughtException.h"

namespace {

// Past this many threads, blocked workers are not replaced any more.
constexpr int maximumThreads = 64;

thread_local bool isWorker = false;

}  // namespace

ThreadPool& ThreadPool::shared() {
    // Never destroyed: detached workers may still be running at exit.
    static ThreadPool* pool = new ThreadPool();
    return *pool;
}

ThreadPool::ThreadPool() : width_(int(std::clamp(std::thread::hardware_concurrency(), 2u, 4u))) {}

void ThreadPool::submit(int priority, Work work) {
    std::lock_guard lock(mutex_);
    queues_[std::clamp(priority, 0, priorityCount - 1)].push_back(std::move(work));
    if (!idle_.empty()) {
        // Woken under the lock: the worker cannot leave and take its Idle with it meanwhile.
        Idle* worker = idle_.back();
        idle_.pop_back();
        worker->woken = true;
        worker->wake.notify_one();
    } else if (threads_ - blocked_ < width_ && threads_ < maximumThreads) {
        spawnLocked();
    }
}

bool ThreadPool::hasWorkLocked() const {
    return std::any_of(queues_.begin(), queues_.end(), [](const auto& queue) { return !queue.empty(); });
}

void ThreadPool::spawnLocked() {
    ++threads_;
    std::thread([this] { work(); }).detach();
}

void ThreadPool::work() {
    isWorker = true;
    Idle idle;
    std::unique_lock lock(mutex_);
    for (;;) {
        auto queue = std::find_if(queues_.begin(), queues_.end(), [](const auto& q) { return !q.empty(); });
        if (queue == queues_.end()) {
            // Threads started while others were blocked leave once those are back.
            if (threads_ - blocked_ > width_) break;
            idle.woken = false;
            idle_.push_back(&idle);
            idle.wake.wait(lock, [&] { return idle.woken; });
            continue;
        }
        Work item = std::move(queue->front());
        queue->pop_front();
        lock.unlock();
        if (item.queue) {
            QueueFrame frame(item.queue);
            performCallout(item.block);
        } else {
            item.block();
        }
        item.block = nullptr;  // what the block holds goes outside the lock
        lock.lock();
    }
    --threads_;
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
