#pragma once

// One thread waits until another says "go". The waiter owns the object (on its stack); the
// signal is given under the lock, so the waiter cannot return and free it while the signalling
// thread still touches it.

#include <condition_variable>
#include <mutex>

#include "platform/dispatch/MainThreadHandoff.h"
#include "platform/dispatch/ThreadPool.h"

class Handover {
public:
    void signal() {
        std::lock_guard lock(mutex_);
        done_ = true;
        condition_.notify_one();
    }

    void wait() {
        MainThreadHandoff::WaitScope mainThreadWait;
        ThreadPool::BlockingScope blocking;
        std::unique_lock lock(mutex_);
        condition_.wait(lock, [this] { return done_; });
    }

private:
    std::mutex mutex_;  // guards done_
    std::condition_variable condition_;
    bool done_ = false;
};
