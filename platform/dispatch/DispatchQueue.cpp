/*
 * Holds what the kinds of queue share: access to the main and global queues, delayed posting, and
 * values attached to a queue. The main and global queues are created on first use and kept for the
 * whole process, while serial returns a new queue on each call. Lookups of the current label and
 * of attached values start from the queue whose block the thread is running, and value lookups
 * then follow the chain of target queues.
 */
#include "platform/dispatch/DispatchQueue.h"

#include <algorithm>
#include <array>
#include <chrono>

#include <unistd.h>

#include "platform/dispatch/GlobalQueue.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/PendingWork.h"
#include "platform/dispatch/QueueFrame.h"
#include "platform/dispatch/Reactor.h"
#include "platform/dispatch/SerialQueue.h"
#include "platform/foundation/Clock.h"

DispatchQueue::DispatchQueue(std::string label) : label_(std::move(label)) {}

DispatchQueue::~DispatchQueue() = default;

DispatchQueuePtr DispatchQueue::main() {
    // Never destroyed: other threads may post to it while the process exits.
    static const DispatchQueuePtr* queue = new DispatchQueuePtr(std::make_shared<MainQueue>());
    return *queue;
}

DispatchQueuePtr DispatchQueue::global(Priority priority) {
    // The array order must match the Priority enumerators, because the priority is used as the
    // index.
    static const auto* queues = new std::array<DispatchQueuePtr, 4>{
        std::make_shared<GlobalQueue>("com.apple.root.user-initiated-qos", Priority::High),
        std::make_shared<GlobalQueue>("com.apple.root.default-qos", Priority::Default),
        std::make_shared<GlobalQueue>("com.apple.root.utility-qos", Priority::Low),
        std::make_shared<GlobalQueue>("com.apple.root.background-qos", Priority::Background),
    };
    // Numbers outside the enum are clamped: 7 gives the background queue and -2 the user-initiated
    // one.
    return (*queues)[std::size_t(std::clamp(int(priority), 0, 3))];
}

DispatchQueuePtr DispatchQueue::serial(std::string label, DispatchQueuePtr target) {
    return std::make_shared<SerialQueue>(std::move(label), std::move(target));
}

bool DispatchQueue::isMainThread() {
    // On Linux the initial thread's id equals the process id. The answer is cached per thread,
    // which saves the system calls on later queries.
    static thread_local const bool isMain = gettid() == getpid();
    return isMain;
}

void DispatchQueue::syncReentrant(const std::function<void()>& block) {
    if (QueueFrame::isInside(this)) block();
    else sync(block);
}

void DispatchQueue::after(double seconds, std::function<void()> block) {
    const auto delay = TimeScale::scaled(seconds);
    // A zero or negative delay skips the reactor and posts straight away.
    if (delay <= std::chrono::steady_clock::duration::zero()) {
        async(std::move(block));
        return;
    }
    // A one-shot with an end: counted while it waits, then as a block of its queue. Under the
    // test clock nothing falls due until the test moves the time: the wait is the test's, as a
    // timer's is.
    const bool counting = PendingWork::isCounting();
    // Shared, so copies of the closure below refer to one token.
    auto waiting = std::make_shared<PendingWork::Token>(
        ProgramTime::isManual() ? PendingWork::Token() : PendingWork::begin(PendingWork::Kind::DelayedBlock));
    // Capturing shared_from_this keeps the queue alive until the delay is over, even if the caller
    // drops its last reference.
    Reactor::shared().schedule(ProgramTime::now() + delay,
                               [queue = shared_from_this(), block = std::move(block), counting, waiting]() mutable {
                                   PendingWork::Scope scope(counting);
                                   queue->async(std::move(block));
                                   // Released after the block is posted, so the waiting token
                                   // covers the handover to the queue.
                                   waiting->release();
                               });
}

namespace {

const DispatchQueue* currentQueue() {
    // The frame comes first because the main thread can itself run blocks of other queues, for
    // instance through a sync onto a global queue.
    if (const DispatchQueue* queue = QueueFrame::current()) return queue;
    return DispatchQueue::isMainThread() ? DispatchQueue::main().get() : nullptr;
}

}  // namespace

std::string DispatchQueue::currentLabel() {
    const DispatchQueue* queue = currentQueue();
    return queue ? queue->label() : std::string();
}

void DispatchQueue::setSpecific(const void* key, std::shared_ptr<void> value) {
    std::lock_guard lock(specificsMutex_);
    auto entry = std::find_if(specifics_.begin(), specifics_.end(), [key](const auto& e) { return e.first == key; });
    // A null value erases an existing entry, and for an unknown key it does nothing.
    if (entry != specifics_.end()) {
        if (value)
            entry->second = std::move(value);
        else
            specifics_.erase(entry);
    } else if (value) {
        specifics_.emplace_back(key, std::move(value));
    }
}

std::shared_ptr<void> DispatchQueue::getSpecific(const void* key) {
    // The nearest queue wins: for a serial queue A targeting B, a value on A hides one under the
    // same key on B. Each queue's lock is dropped before the next is taken, so two are never held
    // together.
    for (const DispatchQueue* queue = currentQueue(); queue; queue = queue->targetQueue()) {
        std::lock_guard lock(queue->specificsMutex_);
        // Returning a shared pointer by value keeps the object alive even if another thread
        // replaces the entry right afterwards.
        for (const auto& [entryKey, value] : queue->specifics_)
            if (entryKey == key) return value;
    }
    return nullptr;
}
