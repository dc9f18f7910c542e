#include "platform/dispatch/MainThreadHandoff.h"

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/QueueFrame.h"

namespace {

// One block asked for: run once, by the main thread or by the asking thread in its stead,
// whichever claims it first.
struct Task {
    std::function<void()> block;
    bool claimed = false;
    bool done = false;
    std::exception_ptr escaped;
};

struct Handoffs {
    std::mutex mutex;  // guards everything below: asking threads and the main thread meet here
    std::condition_variable changed;
    int mainThreadWaits = 0;      // the main thread's waits it is inside of
    int runningInMainsStead = 0;  // blocks running on an asking thread while the main thread waits
};

Handoffs& handoffs() {
    static auto* shared = new Handoffs();
    return *shared;
}

void run(Task& task) {
    try {
        task.block();
    } catch (...) {
        task.escaped = std::current_exception();
    }
}

}  // namespace

void MainThreadHandoff::performAndWait(const std::function<void()>& block) {
    if (DispatchQueue::isMainThread()) {
        block();
        return;
    }
    Handoffs& shared = handoffs();
    auto task = std::make_shared<Task>();
    task->block = block;
    DispatchQueue::main()->async([task] {
        Handoffs& shared = handoffs();
        {
            std::lock_guard lock(shared.mutex);
            if (task->claimed) return;
            task->claimed = true;
        }
        run(*task);
        std::lock_guard lock(shared.mutex);
        task->done = true;
        shared.changed.notify_all();
    });

    std::unique_lock lock(shared.mutex);
    shared.changed.wait(lock, [&] { return task->done || (shared.mainThreadWaits > 0 && !task->claimed); });
    if (!task->done) {
        // The main thread is stuck in a wait, perhaps for this very thread: stand in for it.
        task->claimed = true;
        ++shared.runningInMainsStead;
        lock.unlock();
        {
            QueueFrame frame(DispatchQueue::main().get());
            run(*task);
        }
        lock.lock();
        --shared.runningInMainsStead;
        task->done = true;
        shared.changed.notify_all();
    }
    // The exception leaves the task under the lock, so only this thread holds it from here: the
    // main thread may drop its copy of the task at any moment, and must not be the one to free
    // an exception this thread is still reading.
    std::exception_ptr escaped = std::move(task->escaped);
    task->escaped = nullptr;
    lock.unlock();
    if (escaped) std::rethrow_exception(escaped);
}

MainThreadHandoff::WaitScope::WaitScope() : mainThread_(DispatchQueue::isMainThread()) {
    if (!mainThread_) return;
    Handoffs& shared = handoffs();
    std::lock_guard lock(shared.mutex);
    ++shared.mainThreadWaits;
    shared.changed.notify_all();
}

MainThreadHandoff::WaitScope::~WaitScope() {
    if (!mainThread_) return;
    Handoffs& shared = handoffs();
    std::unique_lock lock(shared.mutex);
    // The main thread goes on only once nothing runs in its stead any more.
    shared.changed.wait(lock, [&] { return shared.runningInMainsStead == 0; });
    --shared.mainThreadWaits;
}
