/*
 * Counts outstanding work in a state shared by the copies of a group. enter raises the count and
 * leave lowers it; the leave that reaches zero wakes the waiting threads and posts the blocks
 * notify had stored. async wraps a block in such a pair, and the mutex makes each check of the
 * count atomic with what follows from it.
 */
#include "platform/dispatch/DispatchGroup.h"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainThreadHandoff.h"
#include "platform/dispatch/ThreadPool.h"

#include "platform/foundation/NSException.h"

struct DispatchGroup::State {
    std::mutex mutex;  // guards count and waiting
    std::condition_variable finished;
    long count = 0;
    std::vector<std::pair<DispatchQueuePtr, std::function<void()>>> waiting;
};

DispatchGroup::DispatchGroup() : state_(std::make_shared<State>()) {}

void DispatchGroup::enter() {
    std::lock_guard lock(state_->mutex);
    ++state_->count;
}

void DispatchGroup::leave() {
    std::vector<std::pair<DispatchQueuePtr, std::function<void()>>> notified;
    {
        std::lock_guard lock(state_->mutex);
        if (state_->count == 0)
            NSException::raise(NSInternalInconsistencyException, "DispatchGroup left more often than entered");
        if (--state_->count > 0) return;
        notified.swap(state_->waiting);
        state_->finished.notify_all();
    }
    // Posted after the mutex is released, so queue code never runs under the group's lock.
    for (auto& [queue, block] : notified) queue->async(std::move(block));
}

void DispatchGroup::async(const DispatchQueuePtr& queue, std::function<void()> block) {
    // Counted before posting, so a wait or notify right after this call already sees the block as
    // outstanding.
    enter();
    queue->async([group = *this, block = std::move(block)]() mutable {
        // A destructor does the leaving, so the count also drops when the block throws.
        struct Leave {
            DispatchGroup& group;
            ~Leave() { group.leave(); }
        } leave{group};
        block();
    });
}

bool DispatchGroup::wait(double timeoutSeconds) {
    // Left after the lock: leaving it may wait for a block running in the main thread's stead.
    std::optional<MainThreadHandoff::WaitScope> mainThreadWait;
    std::unique_lock lock(state_->mutex);
    auto done = [this] { return state_->count == 0; };
    if (done()) return true;
    // Written as a negation so that NaN, like zero and negative values, means a poll without
    // waiting.
    if (!(timeoutSeconds > 0)) return false;
    if (DispatchQueue::isMainThread()) mainThreadWait.emplace();
    ThreadPool::BlockingScope blocking;
    // Such long waits take the untimed path, as a huge duration could overflow when added to the
    // clock's time.
    if (timeoutSeconds > DispatchTimeForeverAfter) {
        state_->finished.wait(lock, done);
        return true;
    }
    return state_->finished.wait_for(lock, std::chrono::duration<double>(timeoutSeconds), done);
}

void DispatchGroup::notify(const DispatchQueuePtr& queue, std::function<void()> block) {
    {
        std::lock_guard lock(state_->mutex);
        // Checked and stored under one lock: otherwise the last leave could slip in between and
        // the block would never be posted.
        if (state_->count > 0) {
            state_->waiting.emplace_back(queue, std::move(block));
            return;
        }
    }
    queue->async(std::move(block));
}
