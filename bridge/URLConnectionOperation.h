#pragma once

// One HTTP exchange as an operation: the request goes out through a URL connection on the
// process's network thread, the body gathers in an output stream (memory by default), and the
// outcome is read once the operation is finished, typically from its completion block. The
// machinery, and the lock its state needs, is the platform's (URLLoadingOperation.h); this
// class adds what the HTTP layer announces and asks of the application around it.

#include <functional>
#include <memory>
#include <vector>

#include "bridge/BackgroundTask.h"
#include "platform/foundation/NSCoder.h"
#include "platform/foundation/Value.h"
#include "platform/net/URLLoadingOperation.h"

// Posted on the main queue, with the operation as object, after it starts and after it ends
// (a pause of a running exchange ends it).
inline constexpr const char* OperationStartedNotification = "com.stelvane.networking.operation.start";
inline constexpr const char* OperationFinishedNotification = "com.stelvane.networking.operation.finish";

class URLConnectionOperation;
using URLConnectionOperationPtr = std::shared_ptr<URLConnectionOperation>;

class URLConnectionOperation : public URLLoadingOperation {
public:
    // A ready operation for the request.
    explicit URLConnectionOperation(NSURLRequest request) : URLLoadingOperation(std::move(request)) {}
    ~URLConnectionOperation() override;

    // ----- Background running time; main queue only, as the application's tasks -----
    BackgroundTaskIdentifier backgroundTaskIdentifier() const { return backgroundTask_; }
    // Holds background running time while the operation lives; when it runs out the handler
    // runs and the operation is cancelled.
    void setShouldExecuteAsBackgroundTaskWithExpirationHandler(std::function<void()> handler);

    // ----- Archiving and copying -----
    // An operation of class T on the archived request with the archived results; always
    // ready, so it can run again. nullptr for an archive without a request.
    template <class T = URLConnectionOperation>
    static std::shared_ptr<T> initWithCoder(const NSCoder& coder) {
        const auto archived = coder.decoderForKey("request");
        auto request = archived ? NSURLRequest::initWithCoder(*archived) : std::nullopt;
        if (!request) return nullptr;
        auto operation = std::make_shared<T>(std::move(*request));
        static_cast<URLConnectionOperation&>(*operation).restoreWithCoder(coder);
        return operation;
    }
    // A new operation of the same class on the same request with the six hooks; not the
    // completion block, credential, streams, user info or results.
    URLConnectionOperationPtr copy() const;

    // ----- Shared by the process -----
    // The bytes of every resource file with the extension "cer" in the bundle's top folder, in
    // name order, read once on first use (any thread). Nothing consults them: challenges are
    // answered as the class always did.
    static const std::vector<Bytes>& pinnedCertificates();

protected:
    // A new operation of this one's class on the request (for copy); each subclass answers
    // its own.
    virtual URLConnectionOperationPtr operationOfSameClass(NSURLRequest request) const;
    void stateDidChange(State from, State to) override;
    std::shared_ptr<URLConnectionOperation> self() { return std::static_pointer_cast<URLConnectionOperation>(shared_from_this()); }

private:
    // Main queue only.
    BackgroundTaskIdentifier backgroundTask_ = BackgroundTaskInvalid;
};
