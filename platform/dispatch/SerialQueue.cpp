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

SerialQueue::SerialQueue(std::string label, DispatchQueuePtr target)
    : DispatchQueue(std::move(label)), target_(std::move(target)) {}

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
    submitDrain();
}

// The target only ever takes its own lock, never ours, so posting to it under ours is safe.
void SerialQueue::submitDrain() {
    if (target_)
        target_->async([this] { drain(); });
    else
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
            submitDrain();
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
            if (ThreadPool::shared().isStopped()) {
                // The process is ending: the rest stays queued, and so does a drain for it, which
                // the stopped pool never runs.
                lock.lock();
                pending_.insert(pending_.begin(), std::make_move_iterator(batch_.begin() + std::ptrdiff_t(i)),
                                std::make_move_iterator(batch_.end()));
                batch_.clear();
                submitDrain();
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
    // Blocks of this queue run as blocks of its targets: waiting for any of them from inside it
    // would never end.
    for (const DispatchQueue* queue = this; queue; queue = queue->targetQueue())
        if (QueueFrame::isInside(queue))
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
    if (target_) {
        target_->sync([&] {
            QueueFrame frame(this);
            block();
        });
        return;
    }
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
