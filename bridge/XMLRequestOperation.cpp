/*
 * Gives an HTTP operation a parser over its reply body and delivers it to the caller's handlers.
 * When the operation completes, a block on the serial processing queue makes the parser, reads the
 * error and posts either the success or the failure handler to its own queue. responseXMLParser_
 * and XMLError_ are reached through that same queue, which serves as their lock.
 */
#include "bridge/XMLRequestOperation.h"

#include "bridge/AcceptableContentTypes.h"

namespace {

AcceptableContentTypes& xmlAcceptance() {
    // Made on first use and not deleted, so it stays usable while the process exits. Types added
    // later apply to the whole class.
    static AcceptableContentTypes* shared = new AcceptableContentTypes({"application/xml", "text/xml"}, {"xml"});
    return *shared;
}

}  // namespace

XMLRequestOperationPtr XMLRequestOperation::XMLParserRequestOperationWithRequest(NSURLRequest request, RequestSuccess success,
                                                                                 RequestFailure failure) {
    auto operation = std::make_shared<XMLRequestOperation>(std::move(request));
    operation->setCompletionBlockWithSuccess(
        ParserSuccess([success](const XMLRequestOperationPtr& op, const XMLParserPtr& parser) {
            if (success) success(op->request(), op->HTTPResponse(), parser);
        }),
        [failure](const HTTPRequestOperationPtr& op, const NSError& error) {
            auto xml = std::static_pointer_cast<XMLRequestOperation>(op);
            if (failure) failure(op->request(), op->HTTPResponse(), error, xml->responseXMLParser());
        });
    return operation;
}

std::optional<std::set<std::string>> XMLRequestOperation::acceptableContentTypes() { return xmlAcceptance().types(); }

void XMLRequestOperation::addAcceptableContentTypes(const std::set<std::string>& types) { xmlAcceptance().add(types); }

bool XMLRequestOperation::canProcessRequest(const NSURLRequest& request) { return xmlAcceptance().canProcessRequest(request); }

XMLParserPtr XMLRequestOperation::responseXMLParser() const {
    XMLParserPtr parser;
    // The completion block calls this while already on the queue, where a plain synchronous wait
    // on a serial queue would deadlock.
    processingQueue()->syncReentrant([&] { parser = madeXMLParser(); });
    return parser;
}

XMLParserPtr XMLRequestOperation::madeXMLParser() const {
    // One parser is made and then handed to all callers, so they share its delegate and state.
    // Before the operation finishes the answer is null and nothing is stored, so a later call can
    // still make it.
    if (responseXMLParser_ || !isFinished()) return responseXMLParser_;
    const auto data = responseData();
    if (data && !data->empty()) responseXMLParser_ = std::make_shared<XMLParser>(*data);
    return responseXMLParser_;
}

std::optional<NSError> XMLRequestOperation::XMLError() const {
    std::optional<NSError> error;
    processingQueue()->syncReentrant([&] { error = XMLError_; });
    return error;
}

void XMLRequestOperation::setXMLError(std::optional<NSError> error) {
    // The block holds the operation, which therefore lives until the error is stored.
    processingQueue()->async([operation = std::static_pointer_cast<XMLRequestOperation>(self()), error = std::move(error)] {
        operation->XMLError_ = error;
    });
}

std::optional<NSError> XMLRequestOperation::error() const {
    // An XML error hides any error of the HTTP exchange.
    if (auto xml = XMLError()) return xml;
    return HTTPRequestOperation::error();
}

void XMLRequestOperation::cancel() {
    HTTPRequestOperation::cancel();
    processingQueue()->syncReentrant([this] {
        if (responseXMLParser_) responseXMLParser_->setDelegate({});
    });
}

DispatchQueuePtr XMLRequestOperation::processingQueue() {
    // Never destroyed: completions and accessors reach it from the pool while the process exits.
    static const DispatchQueuePtr* queue = new DispatchQueuePtr(DispatchQueue::serial("com.stelvane.networking.xml-request.processing"));
    return *queue;
}

void XMLRequestOperation::setCompletionBlockWithSuccess(Success success, Failure failure) {
    setCompletionBlockWithSuccess(
        ParserSuccess([success](const XMLRequestOperationPtr& op, const XMLParserPtr&) {
            if (success) success(op, Value());
        }),
        std::move(failure));
}

void XMLRequestOperation::setCompletionBlockWithSuccess(ParserSuccess success, Failure failure) {
    // The operation stores the block, so a strong pointer in it would keep the operation alive
    // through itself.
    std::weak_ptr<XMLRequestOperation> weak = std::static_pointer_cast<XMLRequestOperation>(self());
    // The reply goes straight to the queue that makes its parser.
    setCompletionQueue(processingQueue());
    setCompletionBlock([weak, success = std::move(success), failure = std::move(failure)] {
        auto operation = weak.lock();
        if (!operation) return;
        XMLParserPtr parser = operation->responseXMLParser();
        // The error is read once and copied, so the handler gets the value that chose this branch.
        // With an error and no failure handler, nothing is called. The posted blocks hold the
        // operation until the handler has run.
        if (auto error = operation->error()) {
            if (failure) operation->failureQueueOrMain()->async([operation, failure, error] { failure(operation, *error); });
        } else if (success) {
            operation->successQueueOrMain()->async([operation, success, parser] { success(operation, parser); });
        }
    });
}
