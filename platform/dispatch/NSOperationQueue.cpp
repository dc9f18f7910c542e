/*
 * Each operation stays in one list from addOperation until operationFinished erases it, flagged as
 * started once it is picked to run. Adding, finishing and changing the limit all end in
 * startReadyOperations, which chooses what may start and posts it to the work queue. One mutex
 * covers the list, limit and name, and it is released before calling into an operation, so that
 * operation may call back into its queue.
 */
#include "platform/dispatch/NSOperationQueue.h"

#include <algorithm>
#include <cstdio>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainThreadHandoff.h"

NSOperationQueue::NSOperationQueue(bool onMainThread) : onMainThread_(onMainThread) {
    if (onMainThread_) maxConcurrent_ = 1;
}

NSOperationQueuePtr NSOperationQueue::create() { return NSOperationQueuePtr(new NSOperationQueue(false)); }

NSOperationQueuePtr NSOperationQueue::mainQueue() {
    static const NSOperationQueuePtr queue(new NSOperationQueue(true));
    return queue;
}

DispatchQueuePtr NSOperationQueue::workQueue() const { return onMainThread_ ? DispatchQueue::main() : DispatchQueue::global(); }

std::string NSOperationQueue::name() const {
    std::lock_guard lock(mutex_);
    return name_;
}

void NSOperationQueue::setName(std::string name) {
    std::lock_guard lock(mutex_);
    name_ = std::move(name);
}

void NSOperationQueue::addOperation(const NSOperationPtr& operation) {
    if (!operation) return;
    {
        std::lock_guard operationLock(operation->mutex_);
        // Weak, because the queue already owns the operation through its entry. Set before the
        // entry is visible, so no other thread can start the operation while it lacks its queue.
        operation->queue_ = weak_from_this();
    }
    {
        std::lock_guard lock(mutex_);
        entries_.push_back(Entry{operation, false});
    }
    startReadyOperations();
}

void NSOperationQueue::addOperations(const std::vector<NSOperationPtr>& operations, bool waitUntilFinished) {
    for (const auto& operation : operations) addOperation(operation);
    if (waitUntilFinished)
        for (const auto& operation : operations) operation->waitUntilFinished();
}

std::vector<NSOperationPtr> NSOperationQueue::operations() const {
    std::lock_guard lock(mutex_);
    std::vector<NSOperationPtr> out;
    for (const auto& entry : entries_) out.push_back(entry.operation);
    return out;
}

std::size_t NSOperationQueue::operationCount() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

void NSOperationQueue::cancelAllOperations() {
    // Walks a copy, so entries may be erased while the loop runs.
    for (const auto& operation : operations()) operation->cancel();
}

void NSOperationQueue::waitUntilAllOperationsAreFinished() {
    MainThreadHandoff::WaitScope mainThreadWait;
    std::unique_lock lock(mutex_);
    // Returns at once on an empty queue; operations added during the wait prolong it.
    emptyCondition_.wait(lock, [this] { return entries_.empty(); });
}

long NSOperationQueue::maxConcurrentOperationCount() const {
    std::lock_guard lock(mutex_);
    return maxConcurrent_;
}

void NSOperationQueue::setMaxConcurrentOperationCount(long count) {
    {
        std::lock_guard lock(mutex_);
        maxConcurrent_ = count;
    }
    // A higher limit may let waiting operations start; a lower one leaves those already started
    // alone.
    startReadyOperations();
}

std::string NSOperationQueue::description() const {
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
    return std::string("<NSOperationQueue: ") + address + ">";
}

void NSOperationQueue::startReadyOperations() {
    std::vector<NSOperationPtr> candidates;
    {
        std::lock_guard lock(mutex_);
        for (const auto& entry : entries_)
            if (!entry.started) candidates.push_back(entry.operation);
    }
    // Readiness asks the operation and its dependencies: never under this queue's lock.
    std::vector<NSOperationPtr> ready;
    for (const auto& operation : candidates)
        if (operation->isReady()) ready.push_back(operation);
    std::vector<NSOperationPtr> toStart;
    {
        std::lock_guard lock(mutex_);
        long running = long(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.started; }));
        for (const auto& operation : ready) {
            // A negative limit never stops the loop, and 0 starts nothing. With a limit of 2, one
            // started and three ready, the first raises running to 2 and the other two wait for a
            // later pass.
            if (maxConcurrent_ >= 0 && running >= maxConcurrent_) break;
            const auto found = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.operation == operation; });
            // The lock was released during the readiness checks, so another thread may have
            // started or removed this one.
            if (found == entries_.end() || found->started) continue;
            // Marked before the lock is released, so a concurrent pass cannot post the same entry
            // twice.
            found->started = true;
            ++running;
            toStart.push_back(operation);
        }
    }
    for (auto& operation : toStart) workQueue()->async([operation] { operation->start(); });
}

void NSOperationQueue::operationFinished(NSOperation* operation) {
    {
        std::lock_guard lock(mutex_);
        entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.operation.get() == operation; }),
                       entries_.end());
        if (entries_.empty()) emptyCondition_.notify_all();
    }
    // The erased entry may have freed a slot.
    startReadyOperations();
}
