/*
 * Adds background running time, start and finish notifications, copying and a certificate list to
 * the platform's loading operation. State changes arrive through stateDidChange() and are
 * announced asynchronously on the main queue. The background task identifier ties the expiration
 * handler to the destructor: whichever comes first ends the task.
 */
#include "bridge/URLConnectionOperation.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"

URLConnectionOperation::~URLConnectionOperation() {
    if (backgroundTask_ != BackgroundTaskInvalid) BackgroundTask::endBackgroundTask(backgroundTask_);
}

void URLConnectionOperation::setShouldExecuteAsBackgroundTaskWithExpirationHandler(std::function<void()> handler) {
    // One task is held at a time; a second call while it is held does nothing, and its handler is
    // dropped.
    if (backgroundTask_ != BackgroundTaskInvalid) return;
    // A strong reference in the handler could keep the operation alive for as long as the task
    // exists, and the destructor that ends the task would not run.
    std::weak_ptr<URLConnectionOperation> weak = self();
    // The expiration handler runs on the main queue, where the identifier is kept.
    backgroundTask_ = BackgroundTask::beginBackgroundTaskWithExpirationHandler([weak, handler = std::move(handler)] {
        if (handler) handler();
        if (auto operation = weak.lock()) {
            operation->cancel();
            BackgroundTask::endBackgroundTask(operation->backgroundTask_);
            // Resetting the identifier keeps the destructor from ending the same task twice and
            // allows a new one to be requested.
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
    // The block owns the operation, so it is still alive when observers receive it, even if its
    // last other owner has let go.
    DispatchQueue::main()->async([operation = self(), notification] {
        NSNotificationCenter::defaultCenter().postNotificationName(notification, operation);
    });
}

URLConnectionOperationPtr URLConnectionOperation::operationOfSameClass(NSURLRequest request) const {
    return std::make_shared<URLConnectionOperation>(std::move(request));
}

URLConnectionOperationPtr URLConnectionOperation::copy() const {
    // The virtual call decides the class of the copy; a subclass that does not override
    // operationOfSameClass() would be copied as a plain URLConnectionOperation.
    URLConnectionOperationPtr operation = operationOfSameClass(request());
    operation->takeHooksOf(*this);
    return operation;
}

const std::vector<Bytes>& URLConnectionOperation::pinnedCertificates() {
    static const std::vector<Bytes> certificates = [] {
        std::vector<std::filesystem::path> files;
        std::error_code error;
        // With the error_code overloads an unreadable folder ends the loop instead of throwing,
        // leaving the list with what was found so far.
        for (std::filesystem::directory_iterator it(NSBundle::mainBundle().resourcePath(), error), end; !error && it != end;
             it.increment(error))
            if (it->path().extension() == ".cer" && it->is_regular_file(error)) files.push_back(it->path());
        // Directory iteration has no specified order, so sorting is what makes the result
        // repeatable.
        std::sort(files.begin(), files.end());
        std::vector<Bytes> read;
        for (const auto& file : files) {
            std::ifstream in(file, std::ios::binary);
            if (in) read.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        return read;
    }();
    return certificates;
}
