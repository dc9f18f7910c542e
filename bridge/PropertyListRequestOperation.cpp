#include "bridge/PropertyListRequestOperation.h"

#include "bridge/AcceptableContentTypes.h"
#include "bridge/PropertyListSerialization.h"

namespace {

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
            auto plist = std::static_pointer_cast<PropertyListRequestOperation>(op);
            if (failure) failure(op->request(), op->HTTPResponse(), error, plist->responsePropertyList());
        });
    return operation;
}

std::optional<std::set<std::string>> PropertyListRequestOperation::acceptableContentTypes() { return propertyListAcceptance().types(); }

void PropertyListRequestOperation::addAcceptableContentTypes(const std::set<std::string>& types) { propertyListAcceptance().add(types); }

bool PropertyListRequestOperation::canProcessRequest(const NSURLRequest& request) { return propertyListAcceptance().canProcessRequest(request); }

Value PropertyListRequestOperation::responsePropertyList() const {
    std::lock_guard lock(mutex_);
    if (parsed_ || !isFinished()) return responsePropertyList_;
    const auto data = responseData();
    if (!data || data->empty()) return responsePropertyList_;
    parsed_ = true;
    NSError parseError;
    std::uint64_t format = 0;
    responsePropertyList_ = PropertyListSerialization::propertyListWithData(*data, propertyListReadOptions(), &format, &parseError);
    format_ = format;
    if (responsePropertyList_.isNil()) propertyListError_ = parseError;
    return responsePropertyList_;
}

std::uint64_t PropertyListRequestOperation::propertyListFormat() const {
    std::lock_guard lock(mutex_);
    return format_;
}

std::optional<NSError> PropertyListRequestOperation::propertyListError() const {
    std::lock_guard lock(mutex_);
    return propertyListError_;
}

std::optional<NSError> PropertyListRequestOperation::error() const {
    if (auto parse = propertyListError()) return parse;
    return HTTPRequestOperation::error();
}

DispatchQueuePtr PropertyListRequestOperation::processingQueue() {
    static const DispatchQueuePtr queue = DispatchQueue::serial("com.stelvane.networking.property-list-request.processing");
    return queue;
}

void PropertyListRequestOperation::setCompletionBlockWithSuccess(Success success, Failure failure) {
    std::weak_ptr<PropertyListRequestOperation> weak = std::static_pointer_cast<PropertyListRequestOperation>(self());
    setCompletionBlock([weak, success = std::move(success), failure = std::move(failure)] {
        auto operation = weak.lock();
        if (!operation) return;
        if (auto error = operation->error()) {
            if (failure) operation->failureQueueOrMain()->async([operation, failure, error] { failure(operation, *error); });
            return;
        }
        processingQueue()->async([operation, success, failure] {
            const Value propertyList = operation->responsePropertyList();
            if (auto error = operation->propertyListError()) {
                if (failure) operation->failureQueueOrMain()->async([operation, failure, error] { failure(operation, *error); });
            } else if (success) {
                operation->successQueueOrMain()->async([operation, success, propertyList] { success(operation, propertyList); });
            }
        });
    });
}
