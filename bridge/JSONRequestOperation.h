#pragma once

// An HTTP request operation for JSON replies: it accepts "application/json", "text/json" and
// "text/javascript", parses the body on one serial queue shared by all JSON operations, and
// hands the parsed Value (Nil for an empty body) or the error to the main queue.
//
// What parsing reads and leaves belongs to that processing queue, where the completion runs
// too: an accessor called from elsewhere waits for the queue, a setter is posted to it.

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "bridge/HTTPRequestOperation.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/JSONElementReader.h"

// Reading options: by default the top level must be an array or an object.
inline constexpr std::uint64_t NSJSONReadingAllowFragments = 4;

class JSONRequestOperation;
using JSONRequestOperationPtr = std::shared_ptr<JSONRequestOperation>;

class JSONRequestOperation : public HTTPRequestOperation {
public:
    using RequestSuccess = std::function<void(const NSURLRequest& request, const NSHTTPURLResponsePtr& response, const Value& JSON)>;
    using RequestFailure = std::function<void(const NSURLRequest& request, const NSHTTPURLResponsePtr& response, const NSError& error,
                                              const Value& JSON)>;

    // A new operation, not started: success(request, response, JSON) or failure(request,
    // response, error, JSON parsed from the body when it parses), on the main queue.
    static JSONRequestOperationPtr JSONRequestOperationWithRequest(NSURLRequest request, RequestSuccess success,
                                                                   RequestFailure failure);

    explicit JSONRequestOperation(NSURLRequest request) : HTTPRequestOperation(std::move(request)) {}

    static std::optional<std::set<std::string>> acceptableContentTypes();
    static void addAcceptableContentTypes(const std::set<std::string>& types);
    // A URL whose path extension is "json", or an Accept header naming one of the types.
    static bool canProcessRequest(const NSURLRequest& request);

    // The parsed body, worked out once: Nil for an empty body or one blank. Once parsed, the
    // body's bytes are let go (responseData() is then empty).
    Value responseJSON() const;
    std::optional<NSError> JSONError() const;
    // The JSON error when there is one, else the HTTP operation's.
    std::optional<NSError> error() const override;

    std::uint64_t JSONReadingOptions() const;
    void setJSONReadingOptions(std::uint64_t options);
    // Reads the body through the reader (JSONElementReader::read), which takes the elements of
    // the arrays it chooses as they are parsed; set before the operation starts.
    void setJSONElementReader(std::shared_ptr<JSONElementReader> reader);

    // success(operation, JSON) once the body parsed, else failure(operation, error).
    void setCompletionBlockWithSuccess(Success success, Failure failure) override;

    // The one serial queue every JSON body is parsed on.
    static DispatchQueuePtr processingQueue();

protected:
    URLConnectionOperationPtr operationOfSameClass(NSURLRequest request) const override {
        return std::make_shared<JSONRequestOperation>(std::move(request));
    }
    std::optional<std::set<std::string>> classAcceptableContentTypes() const override { return acceptableContentTypes(); }

private:
    // On the processing queue.
    Value parsedJSON() const;

    // Processing queue only.
    mutable bool JSONParsed_ = false;
    mutable Value responseJSON_;
    mutable std::optional<NSError> JSONError_;
    std::shared_ptr<JSONElementReader> elementReader_;
    std::uint64_t readingOptions_ = 0;
};
