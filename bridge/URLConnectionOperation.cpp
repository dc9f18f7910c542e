#include "bridge/URLConnectionOperation.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/NSNotificationCenter.h"

URLConnectionOperation::~URLConnectionOperation() {
    if (backgroundTask_ != BackgroundTaskInvalid) BackgroundTask::endBackgroundTask(backgroundTask_);
}

void URLConnectionOperation::setShouldExecuteAsBackgroundTaskWithExpirationHandler(std::function<void()> handler) {
    if (backgroundTask_ != BackgroundTaskInvalid) return;
    std::weak_ptr<URLConnectionOperation> weak = self();
    // The expiration handler runs on the main queue, where the identifier is kept.
    backgroundTask_ = BackgroundTask::beginBackgroundTaskWithExpirationHandler([weak, handler = std::move(handler)] {
        if (handler) handler();
        if (auto operation = weak.lock()) {
            operation->cancel();
            BackgroundTask::endBackgroundTask(operation->backgroundTask_);
            operation->backgroundTask_ = BackgroundTaskInvalid;
        }
    });
}

void URLConnectionOperation::stateDidChange(State from, State to) {
    const bool started = to == Executing;
    // A pause ends a running exchange as far as anyone watching is concerned.
    const bool ended = to == Finished || (to == Paused && from == Executing);
    if (!started && !ended) return;
    const char* notification = started ? OperationStartedNotification : OperationFinishedNotification;
    DispatchQueue::main()->async([operation = self(), notification] {
        NSNotificationCenter::defaultCenter().postNotificationName(notification, operation);
    });
}

URLConnectionOperationPtr URLConnectionOperation::operationOfSameClass(NSURLRequest request) const {
    return std::make_shared<URLConnectionOperation>(std::move(request));
}

URLConnectionOperationPtr URLConnectionOperation::copy() const {
    URLConnectionOperationPtr operation = operationOfSameClass(request());
    operation->takeHooksOf(*this);
    return operation;
}
