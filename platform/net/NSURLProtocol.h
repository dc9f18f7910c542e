#pragma once

// Handlers of URL schemes of the program's own (the platform's URL protocols): a registered
// protocol class is asked, newest first, whether it answers a request; the first that does
// loads it and reports to its client: the response, the bytes, then the finish or a failure.
// URL loading of whole requests (NSURLConnection::sendAsynchronousRequest) and the web view's
// pages and images consult the registered classes before the network.
//
// Registration may happen on any thread; a protocol instance is used on one thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NSError.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"
#include "platform/net/NSCachedURLResponse.h"
#include "platform/net/NSURLRequest.h"
#include "platform/net/NSURLResponse.h"

class NSURLProtocol;
using NSURLProtocolPtr = std::shared_ptr<NSURLProtocol>;

class NSURLProtocolClient {
public:
    virtual ~NSURLProtocolClient() = default;
    virtual void URLProtocolDidReceiveResponse(NSURLProtocol& protocol, const NSURLResponsePtr& response,
                                               NSURLCacheStoragePolicy policy) {}
    virtual void URLProtocolDidLoadData(NSURLProtocol& protocol, const Bytes& data) {}
    virtual void URLProtocolDidFinishLoading(NSURLProtocol& protocol) {}
    virtual void URLProtocolDidFailWithError(NSURLProtocol& protocol, const NSError& error) {}
};

class NSURLProtocol : public Object {
public:
    // The class side of a protocol: its name, whether it answers a request, the request's
    // canonical form, and how an instance is made.
    struct Class {
        std::string name;
        std::function<bool(const NSURLRequest&)> canInitWithRequest;
        std::function<NSURLRequest(const NSURLRequest&)> canonicalRequestForRequest;
        std::function<NSURLProtocolPtr(const NSURLRequest&, std::shared_ptr<NSURLProtocolClient>)> create;
    };

    // The class side of T, which has `static bool canInitWithRequest(const NSURLRequest&)`,
    // `static NSURLRequest canonicalRequestForRequest(const NSURLRequest&)` and a constructor
    // from the request and the client.
    template <class T>
    static Class classOf(std::string name) {
        return Class{std::move(name), &T::canInitWithRequest, &T::canonicalRequestForRequest,
                     [](const NSURLRequest& request, std::shared_ptr<NSURLProtocolClient> client) -> NSURLProtocolPtr {
                         return std::make_shared<T>(request, std::move(client));
                     }};
    }

    // Registers the class; one of the same name registered before is replaced (and becomes
    // the newest). Answers true.
    static bool registerClass(Class protocolClass);
    static void unregisterClass(const std::string& name);
    // The newest registered class that answers the request.
    static std::optional<Class> classForRequest(const NSURLRequest& request);

    NSURLProtocol(NSURLRequest request, std::shared_ptr<NSURLProtocolClient> client);

    const NSURLRequest& request() const { return request_; }
    NSURLProtocolClient& client() const { return *client_; }

    virtual void startLoading() = 0;
    virtual void stopLoading() = 0;

private:
    NSURLRequest request_;
    std::shared_ptr<NSURLProtocolClient> client_;
};
