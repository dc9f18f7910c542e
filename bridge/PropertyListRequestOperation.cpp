/*
 * Takes a property-list request from the reply to the caller's blocks. The completion block runs
 * on the class's serial processing queue, turns a failed HTTP operation away first, then has
 * responsePropertyList parse the body and posts the outcome to the success or failure queue. The
 * read options, the format found and the parse error are shared state touched on that processing
 * queue alone, which is why the accessors go through it.
 */
#include "bridge/PropertyListRequestOperation.h"

#include "bridge/AcceptableContentTypes.h"
#include "bridge/PropertyListSerialization.h"

namespace {

// One set of accepted types and extensions serves the whole class, so a type added through any
// caller counts for each later request.
AcceptableContentTypes& propertyListAcceptance() {
    static AcceptableContentTypes* shared = new AcceptableContentTypes({"application/x-plist"}, {"plist"});
    return *shared;
}

}  // namespace

PropertyListRequestOperationPtr PropertyListRequestOperation::propertyListRequestOperationWithRequest(NSURLRequest request,
                                                                                                     RequestSuccess success,
                                                                                                     RequestFailure failure) {
    auto operation = std::make_shared<PropertyListRequestOperation>(std::move(request));
    operation->setCompletionBlockWithSuccess(
        [success](const HTTPRequestOperationPtr& op, const Value& propertyList) {
            if (success) success(op->request(), op->HTTPResponse(), propertyList);
        },
        [failure](const HTTPRequestOperationPtr& op, const NSError& error) {
            // The cast holds because setCompletionBlockWithSuccess below hands over the very
            // operation it was set on.
            auto plist = std::static_pointer_cast<PropertyListRequestOperation>(op);
            // After an HTTP failure nothing has parsed the body yet, so this read may be the first
            // and makes the value then; after a parse failure it gives Nil.
            if (failure) failure(op->request(), op->HTTPResponse(), error, plist->responsePropertyList());
        });
    return operation;
}

std::optional<std::set<std::string>> PropertyListRequestOperation::acceptableContentTypes() { return propertyListAcceptance().types(); }

void PropertyListRequestOperation::addAcceptableContentTypes(const std::set<std::string>& types) { propertyListAcceptance().add(types); }

bool PropertyListRequestOperation::canProcessRequest(const NSURLRequest& request) { return propertyListAcceptance().canProcessRequest(request); }

std::uint64_t PropertyListRequestOperation::propertyListReadOptions() const {
    std::uint64_t options = 0;
    processingQueue()->syncReentrant([&] { options = readOptions_; });
    return options;
}

void PropertyListRequestOperation::setPropertyListReadOptions(std::uint64_t options) {
    // The block holds the operation, so it is still alive when the write runs. Options that arrive
    // after the parse do not reach it, since the value made is kept.
    processingQueue()->async([operation = std::static_pointer_cast<PropertyListRequestOperation>(self()), options] {
        operation->readOptions_ = options;
    });
}

// The lambda runs inside read, already on the processing queue, so it touches the fields directly.
// It runs once even when the parse fails.
Value PropertyListRequestOperation::responsePropertyList() const {
    return responsePropertyList_.read(processingQueue(), *this, [this](const Bytes& body) {
        NSError parseError;
        std::uint64_t format = 0;
        Value propertyList = PropertyListSerialization::propertyListWithData(body, readOptions_, &format, &parseError);
        // Stays 0 after a failed parse, because the parser writes the format on success only.
        format_ = format;
        if (propertyList.isNil()) propertyListError_ = parseError;
        return propertyList;
    });
}

std::uint64_t PropertyListRequestOperation::propertyListFormat() const {
    std::uint64_t format = 0;
    processingQueue()->syncReentrant([&] { format = format_; });
    return format;
}

std::optional<NSError> PropertyListRequestOperation::propertyListError() const {
    std::optional<NSError> error;
    processingQueue()->syncReentrant([&] { error = propertyListError_; });
    return error;
}

// Does not start a parse: until responsePropertyList has been read, a malformed body leaves only
// the HTTP operation's error to report.
std::optional<NSError> PropertyListRequestOperation::error() const {
    if (auto parse = propertyListError()) return parse;
    return HTTPRequestOperation::error();
}

DispatchQueuePtr PropertyListRequestOperation::processingQueue() {
    // Never destroyed: completions and accessors reach it from the pool while the process exits.
    static const DispatchQueuePtr* queue = new DispatchQueuePtr(DispatchQueue::serial("com.stelvane.networking.property-list-request.processing"));
    return *queue;
}

void PropertyListRequestOperation::setCompletionBlockWithSuccess(Success success, Failure failure) {
    // Weak, because the block is kept by the operation itself and a strong pointer would keep the
    // operation alive through its own block.
    std::weak_ptr<PropertyListRequestOperation> weak = std::static_pointer_cast<PropertyListRequestOperation>(self());
    // The reply goes straight to the queue that parses it.
    setCompletionQueue(processingQueue());
    setCompletionBlock([weak, success = std::move(success), failure = std::move(failure)] {
        auto operation = weak.lock();
        if (!operation) return;
        if (auto error = operation->error()) {
            if (failure) operation->failureQueueOrMain()->async([operation, failure, error] { failure(operation, *error); });
            return;
        }
        // Must come before the propertyListError check below, since this read is what sets that
        // error.
        const Value propertyList = operation->responsePropertyList();
        if (auto error = operation->propertyListError()) {
            if (failure) operation->failureQueueOrMain()->async([operation, failure, error] { failure(operation, *error); });
        } else if (success) {
            operation->successQueueOrMain()->async([operation, success, propertyList] { success(operation, propertyList); });
        }
    });
}
