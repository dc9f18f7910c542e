#include "platform/dispatch/SerialQueue.h"

#include <iterator>

#include "platform/dispatch/Handover.h"
#include "platform/dispatch/QueueFrame.h"
#include "platform/dispatch/ThreadPool.h"
#include "platform/dispatch/UncaughtException.h"

namespace {

// Blocks one drain runs before it lets other queues have the thread.
constexpr int drainBudget = 1024;
constexpr int serialPriority = int(DispatchQueue::Priority::Default);

}  // namespace

SerialQueue::SerialQueue(std::string label) : DispatchQueue(std::move(label)) {}

void SerialQueue::async(std::function<void()> block) {
    std::lock_guard lock(mutex_);
    pending_.push_back(Item{std::move(block)});
    if (!active_) {
        active_ = true;
        scheduleLocked();
    }
}

void SerialQueue::scheduleLocked() {
    keepAlive_ = shared_from_this();
    ThreadPool::shared().submit(serialPriority, ThreadPool::Work{[this] { drain(); }});
}

void SerialQueue::drain() {
    QueueFrame frame(this);
    int budget = drainBudget;
    std::unique_lock lock(mutex_);
    for (;;) {
        if (pending_.empty()) {
            active_ = false;
            auto last = std::move(keepAlive_);
            lock.unlock();
            return;  // `last` may end the queue here; nothing below touches it
        }
        if (budget <= 0) {
            ThreadPool::shared().submit(serialPriority, ThreadPool::Work{[this] { drain(); }});
            return;
        }
        batch_.swap(pending_);
        lock.unlock();
        for (std::size_t i = 0; i < batch_.size(); ++i) {
            if (Handover* caller = batch_[i].syncCaller) {
                // The sync caller holds the queue next; what came after it waits for it.
                lock.lock();
                pending_.insert(pending_.begin(), std::make_move_iterator(batch_.begin() + std::ptrdiff_t(i) + 1),
                                std::make_move_iterator(batch_.end()));
                batch_.clear();
                lock.unlock();
                caller->signal();
                return;
            }
            performCallout(batch_[i].block);
            batch_[i].block = nullptr;
            --budget;
        }
        batch_.clear();
        lock.lock();
    }
}

void SerialQueue::sync(std::function<void()> block) {
    if (QueueFrame::isInside(this))
        NSException::raise(NSInternalInconsistencyException,
                           "sync onto the serial queue \"" + label() +
                               "\" from a block that queue is running would wait forever");
    auto self = shared_from_this();
    std::unique_lock lock(mutex_);
    if (!active_) {
        active_ = true;
        lock.unlock();
    } else {
        Handover turn;
        pending_.push_back(Item{nullptr, &turn});
        lock.unlock();
        turn.wait();
    }
    struct Release {
        SerialQueue* queue;
        ~Release() { queue->release(); }
    } release{this};
    QueueFrame frame(this);
    block();
}

void SerialQueue::release() {
    std::shared_ptr<DispatchQueue> last;
    std::lock_guard lock(mutex_);
    if (pending_.empty()) {
        active_ = false;
        last = std::move(keepAlive_);
    } else {
        scheduleLocked();
    }
}
