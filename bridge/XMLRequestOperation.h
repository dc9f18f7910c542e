#pragma once

// An HTTP request operation for XML replies ("application/xml", "text/xml"): hands over an
// event-driven parser over the body, not yet run; the receiver sets its delegate and parses.
// The parser and the XML error belong to the XML processing queue, where the completion runs
// too: an accessor called from elsewhere waits for it, a setter is posted to it.

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "bridge/HTTPRequestOperation.h"
#include "bridge/XMLParser.h"

class XMLRequestOperation;
using XMLRequestOperationPtr = std::shared_ptr<XMLRequestOperation>;

class XMLRequestOperation : public HTTPRequestOperation {
public:
    using RequestSuccess = std::function<void(const NSURLRequest& request, const NSHTTPURLResponsePtr& response, const XMLParserPtr& parser)>;
    using RequestFailure = std::function<void(const NSURLRequest& request, const NSHTTPURLResponsePtr& response, const NSError& error,
                                              const XMLParserPtr& parser)>;
    using ParserSuccess = std::function<void(const XMLRequestOperationPtr& operation, const XMLParserPtr& parser)>;

    static XMLRequestOperationPtr XMLParserRequestOperationWithRequest(NSURLRequest request, RequestSuccess success, RequestFailure failure);

    explicit XMLRequestOperation(NSURLRequest request) : HTTPRequestOperation(std::move(request)) {}

    static std::optional<std::set<std::string>> acceptableContentTypes();
    static void addAcceptableContentTypes(const std::set<std::string>& types);
    static bool canProcessRequest(const NSURLRequest& request);

    // Made once the operation is finished; nullptr for an empty body.
    XMLParserPtr responseXMLParser() const;
    std::optional<NSError> XMLError() const;
    void setXMLError(std::optional<NSError> error);
    std::optional<NSError> error() const override;
    // Cancels the exchange and leaves the response parser without a delegate.
    void cancel() override;

    // The parser handed as an object is not a Value: this form passes Nil; use the other.
    void setCompletionBlockWithSuccess(Success success, Failure failure) override;
    void setCompletionBlockWithSuccess(ParserSuccess success, Failure failure);

    static DispatchQueuePtr processingQueue();

protected:
    URLConnectionOperationPtr operationOfSameClass(NSURLRequest request) const override {
        return std::make_shared<XMLRequestOperation>(std::move(request));
    }
    std::optional<std::set<std::string>> classAcceptableContentTypes() const override { return acceptableContentTypes(); }

private:
    // On the processing queue.
    XMLParserPtr madeXMLParser() const;

    // Processing queue only.
    mutable XMLParserPtr responseXMLParser_;
    std::optional<NSError> XMLError_;
};
