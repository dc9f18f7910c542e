#include "platform/dispatch/DispatchSemaphore.h"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <optional>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainThreadHandoff.h"
#include "platform/dispatch/ThreadPool.h"


struct DispatchSemaphore::State {
    std::mutex mutex;  // guards value
    std::condition_variable available;
    long value = 0;
};

DispatchSemaphore::DispatchSemaphore(long value) : state_(std::make_shared<State>()) { state_->value = value; }

void DispatchSemaphore::signal() {
    // A waiter may drop its handle (often a stack object captured by reference) as soon as the
    // count goes up: keep the shared state alive until the notify is done.
    const auto state = state_;
    {
        std::lock_guard lock(state->mutex);
        ++state->value;
    }
    state->available.notify_one();
}

bool DispatchSemaphore::wait(double timeoutSeconds) {
    // Left after the lock: leaving it may wait for a block running in the main thread's stead.
    std::optional<MainThreadHandoff::WaitScope> mainThreadWait;
    std::unique_lock lock(state_->mutex);
    auto available = [this] { return state_->value > 0; };
    if (!available()) {
        if (!(timeoutSeconds > 0)) return false;
        if (DispatchQueue::isMainThread()) mainThreadWait.emplace();
        ThreadPool::BlockingScope blocking;
        if (timeoutSeconds > DispatchTimeForeverAfter)
            state_->available.wait(lock, available);
        else if (!state_->available.wait_for(lock, std::chrono::duration<double>(timeoutSeconds), available))
            return false;
    }
    --state_->value;
    return true;
}
