#pragma once

// What a URL connection tells its delegate, always on the network thread, in this order:
// whether it may use the credential store, perhaps a redirect or a password question, the
// response, data chunks (and upload progress while the body goes out), then either
// connectionDidFinishLoading or connectionDidFailWithError. Nothing follows the last of
// these, nor a cancel.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/foundation/NSError.h"
#include "platform/net/NSInputStream.h"
#include "platform/net/NSCachedURLResponse.h"
#include "platform/net/NSURLAuthenticationChallenge.h"
#include "platform/net/NSURLRequest.h"
#include "platform/net/NSURLResponse.h"

class NSURLConnection;

class NSURLConnectionDelegate {
public:
    virtual ~NSURLConnectionDelegate() = default;

    // Asked once, when the connection starts: whether it may answer a password challenge from
    // the credential store and keep there a credential the server took (NSURLCredentialStorage.h).
    virtual bool connectionShouldUseCredentialStorage(NSURLConnection& connection) { return true; }
    // Whether the delegate answers challenges of the space (see NSURLAuthenticationChallenge.h).
    // Default: no, so a certificate is validated as usual and a password challenge gets the
    // default handling.
    virtual bool connectionCanAuthenticateAgainstProtectionSpace(NSURLConnection& connection,
                                                                 const NSURLProtectionSpace& space) {
        return false;
    }
    // Answer through the challenge before returning.
    virtual void connectionDidReceiveAuthenticationChallenge(NSURLConnection& connection,
                                                             NSURLAuthenticationChallenge& challenge) {}

    // A redirect: the request the connection would send next. Answer it (or another) to follow,
    // std::nullopt to take the redirect response itself as the response.
    virtual std::optional<NSURLRequest> connectionWillSendRequest(NSURLConnection& connection, const NSURLRequest& request,
                                                                  const NSURLResponsePtr& redirectResponse) {
        return request;
    }
    // A fresh copy of the body stream, for a redirect that sends the body again; nullptr fails
    // the request.
    virtual NSInputStreamPtr connectionNeedNewBodyStream(NSURLConnection& connection, const NSURLRequest& request) {
        return nullptr;
    }

    // The most body bytes the delegate takes (the memory it will hold them in, say), asked as
    // each request goes out: a body that would pass it, counted as it is decoded, ends the load
    // with NSURLErrorDataLengthExceedsMaximum before more of it is made. Default: no maximum.
    virtual std::optional<std::uint64_t> connectionMaximumBodyLength(NSURLConnection& connection) { return std::nullopt; }

    virtual void connectionDidReceiveResponse(NSURLConnection& connection, const NSURLResponsePtr& response) {}
    virtual void connectionDidReceiveData(NSURLConnection& connection, const std::uint8_t* bytes, std::size_t length) {}
    // Counts of body bytes sent: in this step, so far, and in all (-1 when unknown).
    virtual void connectionDidSendBodyData(NSURLConnection& connection, std::int64_t bytesWritten,
                                           std::int64_t totalBytesWritten, std::int64_t totalBytesExpectedToWrite) {}
    virtual void connectionDidFinishLoading(NSURLConnection& connection) {}
    // What a URL cache should keep of a finished response: the proposal, another, or
    // std::nullopt for nothing. This substitute keeps no URL cache, so no connection asks it
    // yet; a delegate answers as it would to the platform's.
    virtual std::optional<NSCachedURLResponse> connectionWillCacheResponse(NSURLConnection& connection,
                                                                           const NSCachedURLResponse& cachedResponse) {
        return cachedResponse;
    }
    virtual void connectionDidFailWithError(NSURLConnection& connection, const NSError& error) {}
};
