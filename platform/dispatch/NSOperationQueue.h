#pragma once

// Runs operations on the global queue as they become ready, at most
// maxConcurrentOperationCount at a time (NSOperationQueueDefaultMaxConcurrentOperationCount:
// no limit of its own). A concurrent operation counts until it announces that it is finished.
//
// The main operation queue (mainQueue) starts its operations on the main thread, one at a
// time, each on a run-loop turn of its own; an asynchronous operation (one that returns from
// start and announces later that it is finished) holds the queue until it has announced it.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/NSOperation.h"

inline constexpr long NSOperationQueueDefaultMaxConcurrentOperationCount = -1;

class NSOperationQueue;
using NSOperationQueuePtr = std::shared_ptr<NSOperationQueue>;

class NSOperationQueue : public std::enable_shared_from_this<NSOperationQueue> {
public:
    static NSOperationQueuePtr create();
    // The one queue of the process whose operations run on the main thread.
    static NSOperationQueuePtr mainQueue();

    void addOperation(const NSOperationPtr& operation);
    void addOperations(const std::vector<NSOperationPtr>& operations, bool waitUntilFinished);
    // The operations not finished yet, in the order they were added.
    std::vector<NSOperationPtr> operations() const;
    std::size_t operationCount() const;
    void cancelAllOperations();
    void waitUntilAllOperationsAreFinished();

    long maxConcurrentOperationCount() const;
    void setMaxConcurrentOperationCount(long count);

    std::string name() const;
    void setName(std::string name);

    std::string description() const;

private:
    friend class NSOperation;
    explicit NSOperationQueue(bool onMainThread);

    // Where operations start and the queue's bookkeeping runs.
    DispatchQueuePtr workQueue() const;

    // Starts what may start now.
    void startReadyOperations();
    void operationFinished(NSOperation* operation);

    mutable std::mutex mutex_;  // guards everything below
    std::condition_variable emptyCondition_;
    struct Entry {
        NSOperationPtr operation;
        bool started = false;
    };
    std::vector<Entry> entries_;
    long maxConcurrent_ = NSOperationQueueDefaultMaxConcurrentOperationCount;
    std::string name_;
    const bool onMainThread_;
};
