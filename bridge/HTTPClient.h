#pragma once

// The request factory of the HTTP layer: a base URL, default headers, a string encoding and a
// parameter encoding turn a method, a path and parameters into a complete request (query
// string or encoded body); requests become operations, which the client can queue; and it
// watches whether the base URL's host can be reached.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bridge/HTTPRequestOperation.h"
#include "bridge/MultipartFormData.h"
#include "platform/dispatch/NSOperationQueue.h"
#include "platform/foundation/NSCoder.h"
#include "platform/foundation/Object.h"
#include "platform/net/NSStringEncoding.h"
#include "platform/net/NSURLRequest.h"
#include "platform/net/SCNetworkReachability.h"

enum HTTPClientParameterEncoding : std::int32_t {
    FormURLParameterEncoding = 0,
    JSONParameterEncoding = 1,
    PropertyListParameterEncoding = 2,
};

enum NetworkReachabilityStatus : std::int32_t {
    NetworkReachabilityStatusUnknown = -1,
    NetworkReachabilityStatusNotReachable = 0,
    NetworkReachabilityStatusReachableViaWWAN = 1,
    NetworkReachabilityStatusReachableViaWiFi = 2,
};

// Posted on the main queue when the base URL's host changes reachability.
inline constexpr const char* NetworkingReachabilityDidChangeNotification = "com.stelvane.networking.reachability.change";
inline constexpr const char* NetClientReachabilityNotificationStatusItem = "NetClientReachabilityNotificationStatusItem";

// An operation class as data: its name, its answer to canProcessRequest and how to make one.
// A class that is not an HTTP request operation has no factory.
struct HTTPOperationClass {
    std::string name;
    std::function<bool(const NSURLRequest&)> canProcessRequest;
    std::function<HTTPRequestOperationPtr(const NSURLRequest&)> create;

    // The operation classes of this layer by name (HTTPRequestOperation, JSONRequestOperation,
    // ImageRequestOperation, PropertyListRequestOperation, XMLRequestOperation); another name
    // gives a class without a factory, which no request chooses.
    static HTTPOperationClass named(const std::string& name);

    template <class T>
    static HTTPOperationClass of(std::string name) {
        HTTPOperationClass operationClass{std::move(name), {}, {}};
        if constexpr (std::is_base_of_v<HTTPRequestOperation, T>) {
            operationClass.canProcessRequest = [](const NSURLRequest& request) { return T::canProcessRequest(request); };
            operationClass.create = [](const NSURLRequest& request) { return std::make_shared<T>(request); };
        }
        return operationClass;
    }
};

class HTTPClient;
using HTTPClientPtr = std::shared_ptr<HTTPClient>;

class HTTPClient : public Object {
public:
    using BatchProgress = std::function<void(std::size_t finished, std::size_t total)>;
    using BatchCompletion = std::function<void(const std::vector<HTTPRequestOperationPtr>& operations)>;

    // A client with the defaults; starts watching the host. No URL raises
    // NSInternalInconsistencyException ("Invalid parameter not satisfying: url").
    static HTTPClientPtr clientWithBaseURL(const std::optional<NSURL>& url);
    ~HTTPClient() override;

    const NSURL& baseURL() const { return baseURL_; }
    NSStringEncoding stringEncoding() const { return stringEncoding_; }
    void setStringEncoding(NSStringEncoding encoding) { stringEncoding_ = encoding; }
    HTTPClientParameterEncoding parameterEncoding() const { return parameterEncoding_; }
    void setParameterEncoding(HTTPClientParameterEncoding encoding) { parameterEncoding_ = encoding; }
    const NSOperationQueuePtr& operationQueue() const { return operationQueue_; }

    // ----- Headers -----
    const HTTPHeaderFields& defaultHeaders() const { return defaultHeaders_; }
    std::optional<std::string> defaultValueForHeader(const std::string& header) const;
    // std::nullopt removes the header.
    void setDefaultHeader(const std::string& header, std::optional<std::string> value);
    void setAuthorizationHeaderWithUsername(const std::string& username, const std::string& password);
    void setAuthorizationHeaderWithToken(const std::string& token);
    void clearAuthorizationHeader();

    // ----- Requests -----
    // The path (std::nullopt: "") resolved against the base URL, with every default header;
    // parameters (a dictionary, or Nil for none) go into the query string for GET, HEAD and
    // DELETE and into the body otherwise. No method raises NSInternalInconsistencyException.
    NSURLRequest requestWithMethod(const std::optional<std::string>& method, const std::optional<std::string>& path,
                                   const Value& parameters) const;

    // A request as above without parameters, whose body is a multipart form: one form-data part
    // per flattened parameter (bytes as they are, null as no bytes, anything else as its text),
    // then what the block adds. GET and HEAD raise NSInternalInconsistencyException.
    NSURLRequest multipartFormRequestWithMethod(const std::string& method, const std::optional<std::string>& path, const Value& parameters,
                                                const std::function<void(MultipartFormData& formData)>& block) const;

    // Given to every operation the client makes, for a server's password challenge.
    const std::optional<NSURLCredential>& defaultCredential() const { return defaultCredential_; }
    void setDefaultCredential(std::optional<NSURLCredential> credential) { defaultCredential_ = std::move(credential); }

    // ----- Operations -----
    // False, and no change, for a class that is not an HTTP request operation.
    bool registerHTTPOperationClass(const HTTPOperationClass& operationClass);
    void unregisterHTTPOperationClass(const std::string& name);
    std::vector<std::string> registeredHTTPOperationClassNames() const;

    // An operation of the last registered class that can process the request (an
    // HTTPRequestOperation when none can), with the blocks as its completion.
    HTTPRequestOperationPtr HTTPRequestOperationWithRequest(const NSURLRequest& request, HTTPRequestOperation::Success success,
                                                            HTTPRequestOperation::Failure failure) const;
    void enqueueHTTPRequestOperation(const HTTPRequestOperationPtr& operation);
    // Cancels the queued operations for the URL that (method or GET, path) makes, and of that
    // method when one is given.
    void cancelAllHTTPOperationsWithMethod(const std::optional<std::string>& method, const std::string& path);
    void enqueueBatchOfHTTPRequestOperationsWithRequests(const std::vector<NSURLRequest>& requests, BatchProgress progress,
                                                         BatchCompletion completion);
    void enqueueBatchOfHTTPRequestOperations(const std::vector<HTTPRequestOperationPtr>& operations, BatchProgress progress,
                                             BatchCompletion completion);

    void getPath(const std::string& path, const Value& parameters, HTTPRequestOperation::Success success,
                 HTTPRequestOperation::Failure failure);
    void postPath(const std::string& path, const Value& parameters, HTTPRequestOperation::Success success,
                  HTTPRequestOperation::Failure failure);
    void putPath(const std::string& path, const Value& parameters, HTTPRequestOperation::Success success,
                 HTTPRequestOperation::Failure failure);
    void deletePath(const std::string& path, const Value& parameters, HTTPRequestOperation::Success success,
                    HTTPRequestOperation::Failure failure);
    void patchPath(const std::string& path, const Value& parameters, HTTPRequestOperation::Success success,
                   HTTPRequestOperation::Failure failure);

    // ----- Reachability; changes arrive on the main queue -----
    NetworkReachabilityStatus networkReachabilityStatus() const { return reachabilityStatus_; }
    void setReachabilityStatusChangeBlock(std::function<void(NetworkReachabilityStatus status)> block);
    void startMonitoringNetworkReachability();
    void stopMonitoringNetworkReachability();

    // A new client with the same base URL, encodings and status block, and copies of the
    // class list and the default headers.
    HTTPClientPtr copy() const;

    // ----- Archiving -----
    // The base URL, the two encodings, the names of the registered classes and the default
    // headers.
    void encodeWithCoder(NSCoder& coder) const;
    // A client made with the archived base URL (watching its host), then given the rest; the
    // registered classes are found by name (HTTPOperationClass::named). nullptr for an archive
    // without a base URL.
    static HTTPClientPtr initWithCoder(const NSCoder& coder);
    std::string description() const override;

private:
    explicit HTTPClient(NSURL baseURL);
    void enqueueMethod(const std::string& method, const std::string& path, const Value& parameters,
                       HTTPRequestOperation::Success success, HTTPRequestOperation::Failure failure);
    void reachabilityChanged(SCNetworkReachabilityFlags flags, bool notify);

    NSURL baseURL_;
    std::vector<HTTPOperationClass> registeredClasses_;
    HTTPHeaderFields defaultHeaders_;
    std::optional<NSURLCredential> defaultCredential_;
    NSOperationQueuePtr operationQueue_;
    SCNetworkReachabilityPtr networkReachability_;
    NetworkReachabilityStatus reachabilityStatus_ = NetworkReachabilityStatusUnknown;
    std::function<void(NetworkReachabilityStatus)> reachabilityStatusBlock_;
    NSStringEncoding stringEncoding_ = NSUTF8StringEncoding;
    HTTPClientParameterEncoding parameterEncoding_ = FormURLParameterEncoding;
};
