#pragma once

// A URL connection operation judged by HTTP rules: which status codes and content types are
// acceptable (an error of "NetClientErrorDomain" otherwise), the HTTP reading of the response
// text, resuming a paused download with a byte range, and a completion split into a success
// and a failure callback, delivered on the main queue unless other queues are set.

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "bridge/URLConnectionOperation.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/net/NSHTTPURLResponse.h"

inline constexpr const char* NetClientErrorDomain = "NetClientErrorDomain";
inline constexpr const char* NetClientOperationFailingURLRequestErrorKey = "NetClientOperationFailingURLRequestErrorKey";
inline constexpr const char* NetClientOperationFailingURLResponseErrorKey = "NetClientOperationFailingURLResponseErrorKey";
inline constexpr const char* NSLocalizedRecoverySuggestionErrorKey = "NSLocalizedRecoverySuggestion";

// The media types of a header value such as an Accept list: split at ",", parameters after
// ";" dropped, blanks trimmed, empty items left out. std::nullopt for no value.
std::optional<std::set<std::string>> parseMediaTypeList(const std::optional<std::string>& value);

class HTTPRequestOperation;
using HTTPRequestOperationPtr = std::shared_ptr<HTTPRequestOperation>;

class HTTPRequestOperation : public URLConnectionOperation {
public:
    // The response object is the body as bytes here (Nil when there is none); a subclass
    // hands its own kind (the parsed JSON).
    using Success = std::function<void(const HTTPRequestOperationPtr& operation, const Value& responseObject)>;
    using Failure = std::function<void(const HTTPRequestOperationPtr& operation, const NSError& error)>;

    explicit HTTPRequestOperation(NSURLRequest request) : URLConnectionOperation(std::move(request)) {}

    // ----- What the class accepts -----
    // The codes 200 to 299 unless widened; std::nullopt would accept every code.
    static std::optional<std::set<int>> acceptableStatusCodes();
    static void addAcceptableStatusCodes(const std::set<int>& codes);
    // Every type (std::nullopt) unless narrowed by addAcceptableContentTypes.
    static std::optional<std::set<std::string>> acceptableContentTypes();
    static void addAcceptableContentTypes(const std::set<std::string>& types);
    // Every request.
    static bool canProcessRequest(const NSURLRequest& request) { return true; }

    NSHTTPURLResponsePtr HTTPResponse() const;
    bool hasAcceptableStatusCode() const;
    bool hasAcceptableContentType() const;
    // The acceptance error, worked out from the response when asked, else the transport or
    // cancellation error.
    std::optional<NSError> error() const override;
    // A text/* reply without a charset reads as ISO Latin-1; any other as the base reads it.
    NSStringEncoding responseTextEncoding() const override;

    // The whole's length and where this reply's body starts in it: from a 206 reply's
    // Content-Range, else the expected length (-1 unknown) and 0.
    std::int64_t totalContentLength() const;
    std::int64_t offsetContentLength() const;

    // Keeps the bytes received so far and asks for the rest when resumed.
    void pause() override;

    // Installs the completion block: success(operation, response object) when error() is
    // empty, else failure(operation, error), each on its callback queue.
    virtual void setCompletionBlockWithSuccess(Success success, Failure failure);

    DispatchQueuePtr successCallbackQueue() const;
    void setSuccessCallbackQueue(DispatchQueuePtr queue);
    DispatchQueuePtr failureCallbackQueue() const;
    void setFailureCallbackQueue(DispatchQueuePtr queue);

protected:
    URLConnectionOperationPtr operationOfSameClass(NSURLRequest request) const override {
        return std::make_shared<HTTPRequestOperation>(std::move(request));
    }
    // What the operation's own class accepts; subclasses with their own answer override these.
    virtual std::optional<std::set<int>> classAcceptableStatusCodes() const { return acceptableStatusCodes(); }
    virtual std::optional<std::set<std::string>> classAcceptableContentTypes() const { return acceptableContentTypes(); }

    void connectionDidReceiveResponse(NSURLConnection& connection, const NSURLResponsePtr& response) override;

    // "200-299", "200,204,206-208".
    static std::string statusCodesText(const std::set<int>& codes);
    // "{(\n    application/json,\n ...)}", as the platform prints a set.
    static std::string contentTypesText(const std::set<std::string>& types);
    // The user info shared by the acceptance errors.
    Dictionary acceptanceErrorUserInfo(const std::string& description) const;
    DispatchQueuePtr successQueueOrMain() const;
    DispatchQueuePtr failureQueueOrMain() const;

private:
    // A text/* reply without a charset.
    bool readsTextAsLatin1() const;

    std::atomic<DispatchQueuePtr> successCallbackQueue_;  // set by callers, read by the completion on its own queue
    std::atomic<DispatchQueuePtr> failureCallbackQueue_;  // set by callers, read by the completion on its own queue
};
