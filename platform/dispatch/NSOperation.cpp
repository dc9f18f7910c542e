/*
 * Runs an operation's body and sends its state changes through one announcing path. start() and
 * cancel() set flags under the mutex and bracket them with willChangeValueForKey and
 * didChangeValueForKey. An announced finish leads to finishedAnnounced(), which wakes waiters,
 * posts the completion block, tells dependents and notifies the queue. Dependents then announce
 * "isReady", which makes their own queue look for operations to start. Observers, main() and other
 * operations are called with the mutex released, so they may call back in.
 */
#include "platform/dispatch/NSOperation.h"

#include <algorithm>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainThreadHandoff.h"
#include "platform/dispatch/NSOperationQueue.h"
#include "platform/dispatch/UncaughtException.h"
#include "platform/foundation/NSException.h"

NSOperation::~NSOperation() = default;

void NSOperation::start() {
    if (isFinished() || isExecuting()) return;
    if (isCancelled()) {
        // Cancelled before it began: main() is skipped, but the finish is still announced, or
        // waiters, dependents and the queue would wait for ever.
        willChangeValueForKey("isFinished");
        {
            std::lock_guard lock(mutex_);
            finished_ = true;
        }
        didChangeValueForKey("isFinished");
        return;
    }
    willChangeValueForKey("isExecuting");
    {
        std::lock_guard lock(mutex_);
        executing_ = true;
    }
    didChangeValueForKey("isExecuting");
    performCallout([this] { main(); });
    willChangeValueForKey("isExecuting");
    // The finish is announced last because its didChange sets off the completion work; observers
    // have by then heard that execution ended.
    willChangeValueForKey("isFinished");
    {
        std::lock_guard lock(mutex_);
        executing_ = false;
        finished_ = true;
    }
    didChangeValueForKey("isExecuting");
    didChangeValueForKey("isFinished");
}

// Only sets a flag and announces it: a main() already running has to check isCancelled() itself to
// stop early.
void NSOperation::cancel() {
    {
        std::lock_guard lock(mutex_);
        if (cancelled_) return;
    }
    willChangeValueForKey("isCancelled");
    {
        std::lock_guard lock(mutex_);
        cancelled_ = true;
    }
    didChangeValueForKey("isCancelled");
    // A cancelled operation is ready whatever its dependencies, so a queue can let it end.
    willChangeValueForKey("isReady");
    didChangeValueForKey("isReady");
}

// Works on a copy, so each dependency's isFinished(), which may be overridden, runs without this
// mutex. No dependencies means ready; one finished out of two means not ready.
bool NSOperation::isReady() const {
    std::vector<NSOperationPtr> dependencies;
    {
        std::lock_guard lock(mutex_);
        if (cancelled_) return true;
        dependencies = dependencies_;
    }
    return std::all_of(dependencies.begin(), dependencies.end(), [](const NSOperationPtr& d) { return d->isFinished(); });
}

bool NSOperation::isExecuting() const {
    std::lock_guard lock(mutex_);
    return executing_;
}

bool NSOperation::isFinished() const {
    std::lock_guard lock(mutex_);
    return finished_;
}

bool NSOperation::isCancelled() const {
    std::lock_guard lock(mutex_);
    return cancelled_;
}

// Ignores null, itself and duplicates. The link is strong towards the dependency and weak back,
// and the two mutexes are taken in turn, never nested, so opposite calls cannot deadlock.
void NSOperation::addDependency(const NSOperationPtr& operation) {
    if (!operation || operation.get() == this) return;
    {
        std::lock_guard lock(mutex_);
        if (std::find(dependencies_.begin(), dependencies_.end(), operation) != dependencies_.end()) return;
        dependencies_.push_back(operation);
    }
    std::lock_guard lock(operation->mutex_);
    operation->dependents_.push_back(std::static_pointer_cast<NSOperation>(shared_from_this()));
}

void NSOperation::removeDependency(const NSOperationPtr& operation) {
    {
        std::lock_guard lock(mutex_);
        dependencies_.erase(std::remove(dependencies_.begin(), dependencies_.end(), operation), dependencies_.end());
    }
    // Losing a dependency can make this operation ready, just as its finishing would.
    dependencyFinished();
}

std::vector<NSOperationPtr> NSOperation::dependencies() const {
    std::lock_guard lock(mutex_);
    return dependencies_;
}

void NSOperation::setCompletionBlock(std::function<void()> block) {
    std::lock_guard lock(mutex_);
    completionBlock_ = std::move(block);
}

std::function<void()> NSOperation::completionBlock() const {
    std::lock_guard lock(mutex_);
    return completionBlock_;
}

void NSOperation::setCompletionQueue(std::shared_ptr<DispatchQueue> queue) {
    std::lock_guard lock(mutex_);
    completionQueue_ = std::move(queue);
}

// Waits on finishHandled_ because a concurrent operation may keep its finished state in an
// override. The scope is declared before the lock so that the mutex is released first: leaving the
// scope may block.
void NSOperation::waitUntilFinished() {
    MainThreadHandoff::WaitScope mainThreadWait;
    std::unique_lock lock(mutex_);
    finishedCondition_.wait(lock, [this] { return finishHandled_; });
}

std::uint64_t NSOperation::addObserver(Observer observer) {
    std::lock_guard lock(mutex_);
    const std::uint64_t token = nextObserver_++;
    observers_.emplace_back(token, std::move(observer));
    return token;
}

void NSOperation::removeObserver(std::uint64_t token) {
    std::lock_guard lock(mutex_);
    observers_.erase(std::remove_if(observers_.begin(), observers_.end(), [&](const auto& entry) { return entry.first == token; }),
                     observers_.end());
}

// Calls a snapshot, so observers may add or remove entries meanwhile; one removed during the round
// can still be called.
void NSOperation::willChangeValueForKey(const std::string& keyPath) {
    std::vector<std::pair<std::uint64_t, Observer>> observers;
    {
        std::lock_guard lock(mutex_);
        observers = observers_;
    }
    for (const auto& [token, observer] : observers) observer(keyPath, true);
}

void NSOperation::didChangeValueForKey(const std::string& keyPath) {
    std::vector<std::pair<std::uint64_t, Observer>> observers;
    {
        std::lock_guard lock(mutex_);
        observers = observers_;
    }
    for (const auto& [token, observer] : observers) observer(keyPath, false);
    // The key alone is not enough: the state must also read finished.
    if (keyPath == "isFinished" && isFinished()) {
        finishedAnnounced();
    } else if (keyPath == "isReady") {
        // The queue looks again from a thread of its own: the announcer may hold locks.
        if (auto queue = [&] { std::lock_guard lock(mutex_); return queue_.lock(); }())
            queue->workQueue()->async([queue] { queue->startReadyOperations(); });
    }
}

void NSOperation::finishedAnnounced() {
    std::function<void()> completion;
    DispatchQueuePtr completionQueue;
    std::vector<std::weak_ptr<NSOperation>> dependents;
    std::shared_ptr<NSOperationQueue> queue;
    {
        std::lock_guard lock(mutex_);
        // Repeated finish announcements stop here, so the completion block is posted at most once.
        if (finishHandled_) return;
        finishHandled_ = true;
        completion = completionBlock_;
        completionQueue = completionQueue_ ? completionQueue_ : DispatchQueue::global();
        dependents = dependents_;
        queue = queue_.lock();
    }
    // Waiters wake before the completion block is posted, so waitUntilFinished() can return before
    // that block has run.
    finishedCondition_.notify_all();
    if (completion) completionQueue->async(std::move(completion));
    for (const auto& weak : dependents)
        if (auto dependent = weak.lock()) dependent->dependencyFinished();
    if (queue) queue->workQueue()->async([queue, this] { queue->operationFinished(this); });
}

// Keeps no count; isReady() checks afresh. With two dependencies, the first finish announces while
// it still answers false, the second once it answers true.
void NSOperation::dependencyFinished() {
    willChangeValueForKey("isReady");
    didChangeValueForKey("isReady");
}

std::shared_ptr<NSBlockOperation> NSBlockOperation::blockOperationWithBlock(std::function<void()> block) {
    auto operation = std::make_shared<NSBlockOperation>();
    operation->block_ = std::move(block);
    return operation;
}

void NSBlockOperation::main() {
    if (block_) block_();
}
