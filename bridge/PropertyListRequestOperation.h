#pragma once

// An HTTP request operation for property-list replies ("application/x-plist"): the body is
// parsed once on the property-list processing queue and the value handed to the main queue.
// What parsing reads and leaves belongs to that queue, where the completion runs too: an
// accessor called from elsewhere waits for it, a setter is posted to it.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "bridge/HTTPRequestOperation.h"
#include "bridge/ProcessedResponse.h"

class PropertyListRequestOperation;
using PropertyListRequestOperationPtr = std::shared_ptr<PropertyListRequestOperation>;

class PropertyListRequestOperation : public HTTPRequestOperation {
public:
    using RequestSuccess = std::function<void(const NSURLRequest& request, const NSHTTPURLResponsePtr& response, const Value& propertyList)>;
    using RequestFailure = std::function<void(const NSURLRequest& request, const NSHTTPURLResponsePtr& response, const NSError& error,
                                              const Value& propertyList)>;

    static PropertyListRequestOperationPtr propertyListRequestOperationWithRequest(NSURLRequest request, RequestSuccess success,
                                                                                   RequestFailure failure);

    explicit PropertyListRequestOperation(NSURLRequest request) : HTTPRequestOperation(std::move(request)) {}

    static std::optional<std::set<std::string>> acceptableContentTypes();
    static void addAcceptableContentTypes(const std::set<std::string>& types);
    static bool canProcessRequest(const NSURLRequest& request);

    // Parsed once the operation is finished; Nil for an empty body or one that does not parse.
    Value responsePropertyList() const;
    std::uint64_t propertyListReadOptions() const;
    void setPropertyListReadOptions(std::uint64_t options);
    // The format the parser found; 0 before a parse.
    std::uint64_t propertyListFormat() const;
    std::optional<NSError> propertyListError() const;
    // The parse error when there is one, else the HTTP operation's.
    std::optional<NSError> error() const override;

    void setCompletionBlockWithSuccess(Success success, Failure failure) override;

    static DispatchQueuePtr processingQueue();

protected:
    URLConnectionOperationPtr operationOfSameClass(NSURLRequest request) const override {
        return std::make_shared<PropertyListRequestOperation>(std::move(request));
    }
    std::optional<std::set<std::string>> classAcceptableContentTypes() const override { return acceptableContentTypes(); }

private:
    ProcessedResponse<Value> responsePropertyList_;
    // Processing queue only; the parse leaves these.
    mutable std::uint64_t format_ = 0;
    mutable std::optional<NSError> propertyListError_;
    std::uint64_t readOptions_ = 0;
};
