#pragma once

// A unit of work with observable states (ready, executing, finished, cancelled), dependencies
// and a completion block; run by an NSOperationQueue or by calling start() directly.
//
// A plain operation runs main() inside start(), on the caller's thread. A concurrent one
// (isConcurrent) overrides start(), isExecuting() and isFinished(), returns from start() at
// once and announces its state changes itself with willChangeValueForKey/didChangeValueForKey
// ("isExecuting", "isFinished", "isReady", "isCancelled"). Once an operation announces that
// it is finished, its completion block runs once on its completion queue (a global queue unless
// set), its queue moves on and the operations that depend on it may become ready.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/Object.h"

class DispatchQueue;
class NSOperation;
class NSOperationQueue;
using NSOperationPtr = std::shared_ptr<NSOperation>;

class NSOperation : public Object {
public:
    // Told of every announced change, on the thread that made it: before (prior true) and
    // after (prior false).
    using Observer = std::function<void(const std::string& keyPath, bool prior)>;

    ~NSOperation() override;

    virtual void start();
    virtual void main() {}
    virtual void cancel();

    virtual bool isReady() const;
    virtual bool isExecuting() const;
    virtual bool isFinished() const;
    virtual bool isCancelled() const;
    virtual bool isConcurrent() const { return false; }

    void addDependency(const NSOperationPtr& operation);
    void removeDependency(const NSOperationPtr& operation);
    std::vector<NSOperationPtr> dependencies() const;

    virtual void setCompletionBlock(std::function<void()> block);
    std::function<void()> completionBlock() const;
    // Where the completion block runs; nullptr puts the global queue back.
    void setCompletionQueue(std::shared_ptr<DispatchQueue> queue);

    // Blocks the calling thread until the operation is finished.
    void waitUntilFinished();

    std::uint64_t addObserver(Observer observer);
    void removeObserver(std::uint64_t token);

    void willChangeValueForKey(const std::string& keyPath);
    void didChangeValueForKey(const std::string& keyPath);

private:
    friend class NSOperationQueue;

    void finishedAnnounced();
    void dependencyFinished();

    mutable std::mutex mutex_;  // guards everything below
    std::condition_variable finishedCondition_;
    bool executing_ = false;
    bool finished_ = false;
    bool cancelled_ = false;
    bool finishHandled_ = false;
    std::function<void()> completionBlock_;
    std::shared_ptr<DispatchQueue> completionQueue_;
    std::vector<NSOperationPtr> dependencies_;
    std::vector<std::weak_ptr<NSOperation>> dependents_;
    std::vector<std::pair<std::uint64_t, Observer>> observers_;
    std::uint64_t nextObserver_ = 1;
    std::weak_ptr<NSOperationQueue> queue_;
};

// An operation that runs a block.
class NSBlockOperation final : public NSOperation {
public:
    static std::shared_ptr<NSBlockOperation> blockOperationWithBlock(std::function<void()> block);
    void main() override;

private:
    std::function<void()> block_;
};
