#pragma once

// One URL request in flight over libcurl, reporting to its delegate (NSURLConnectionDelegate.h)
// on the network thread (NetworkThread.h). Every method must be called on the network thread.
//
// Redirects are decided here, not by libcurl: each one is put to the delegate, and so is a
// server's request for a password (NSURLAuthenticationChallenge.h). A request's time-out
// counts the seconds without any byte moving either way, as the platform's does; one too
// long for the clock to count never comes.
// The connection keeps its delegate until it finishes, fails or is cancelled.
// A request is sent again by itself only when it may be repeated (GET, HEAD, PUT, DELETE,
// OPTIONS, TRACE): a reused keep-alive connection that closes before answering fails any other
// with NSURLErrorNetworkConnectionLost. A kept-alive connection on which bytes came unasked
// while it was idle carries no request (TransferSockets.h): the request goes out on a fresh
// one, whatever its method, since nothing of it was sent.
//
// A body is counted as it is decoded, not as it comes over the wire: one past the delegate's
// maximum (connectionMaximumBodyLength) ends the transfer at once with
// NSURLErrorDataLengthExceedsMaximum, and so does a header past 256 KiB. Without a maximum of
// the delegate's, what the connection holds for it between two turns is bounded the same way
// by the memory stream's maximum.

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/PendingWork.h"
#include "platform/foundation/NSError.h"
#include "platform/net/HTTPHeaderFields.h"
#include "platform/net/NSURLCredential.h"
#include "platform/net/NSHTTPURLResponse.h"
#include "platform/net/NSURLConnectionDelegate.h"
#include "platform/net/NSURLRequest.h"

class NSURLConnection;
using NSURLConnectionPtr = std::shared_ptr<NSURLConnection>;

class NSURLConnection : public std::enable_shared_from_this<NSURLConnection> {
public:
    // The whole of a request's answer: the response (nullptr when none came), the body, and
    // the error when it failed.
    using CompletionHandler =
        std::function<void(const NSURLResponsePtr& response, const Bytes& data, const std::optional<NSError>& error)>;
    // Loads the request from a registered URL protocol that answers it (NSURLProtocol.h), else
    // over the network, and calls the handler once on the queue (may be called from any
    // thread). A body past 64 MiB fails with NSURLErrorDataLengthExceedsMaximum.
    static void sendAsynchronousRequest(NSURLRequest request, DispatchQueuePtr queue, CompletionHandler handler);

    // A connection not started yet.
    static NSURLConnectionPtr connectionWithRequest(NSURLRequest request, std::shared_ptr<NSURLConnectionDelegate> delegate);
    ~NSURLConnection();

    // Starts loading; a second start does nothing.
    void start();
    // Stops loading; the delegate hears nothing more.
    void cancel();

    const NSURLRequest& originalRequest() const { return originalRequest_; }
    // The request being sent (after redirects).
    const NSURLRequest& currentRequest() const { return currentRequest_; }

    NSURLConnection(const NSURLConnection&) = delete;
    NSURLConnection& operator=(const NSURLConnection&) = delete;

private:
    friend class NetworkThread;
    using SteadyClock = std::chrono::steady_clock;

    struct Event {
        enum class Kind { Response, Data, Sent } kind;
        std::shared_ptr<NSHTTPURLResponse> response;
        Bytes data;
        std::int64_t bytesWritten = 0;
        std::int64_t totalBytesWritten = 0;
    };

    NSURLConnection(NSURLRequest request, std::shared_ptr<NSURLConnectionDelegate> delegate);

    void beginTransfer();
    void endTransfer();
    void failLater(NSError error);
    void fail(const NSError& error);
    void deliverEvents();
    bool followRedirect(const std::shared_ptr<NSHTTPURLResponse>& response);
    bool answerPasswordChallenge(const std::shared_ptr<NSHTTPURLResponse>& response);
    bool sendAgain(NSURLRequest next);
    void keepAcceptedCredential();
    void transferEnded(int result);
    // Fails the transfer as too large; answers the count libcurl takes as "stop".
    std::size_t refuseAsTooLarge();
    void timedOut();
    // Never past what the clock can hold.
    SteadyClock::time_point deadline() const {
        return timeout_ >= SteadyClock::time_point::max() - lastActivity_ ? SteadyClock::time_point::max() : lastActivity_ + timeout_;
    }
    void noteActivity() { lastActivity_ = SteadyClock::now(); }
    std::int64_t expectedBodyLength() const;

    static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t onData(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t onRead(char* buffer, std::size_t size, std::size_t count, void* self);
    static int onRequestStart(void* self, char* remoteAddress, char* localAddress, int remotePort, int localPort);
    static int onProgress(void* self, std::int64_t downloadTotal, std::int64_t downloadNow, std::int64_t uploadTotal,
                          std::int64_t uploadNow);

    enum class State { Created, Loading, Done };

    NSURLRequest originalRequest_;
    NSURLRequest currentRequest_;
    std::shared_ptr<NSURLConnectionDelegate> delegate_;
    State state_ = State::Created;
    int redirects_ = 0;
    // What the delegate said at the start.
    bool usesCredentialStorage_ = true;
    // The password sent since the last 401, for the space that asked for it; how many were
    // refused since the last redirect.
    std::optional<NSURLCredential> credential_;
    std::optional<NSURLProtectionSpace> credentialSpace_;
    long refusedCredentials_ = 0;

    // The transfer in progress.
    void* easy_ = nullptr;
    void* headerList_ = nullptr;
    Bytes body_;
    NSInputStreamPtr bodyStream_;
    bool bodyStreamFailed_ = false;
    std::optional<int> endedWith_;
    SteadyClock::duration timeout_{};
    SteadyClock::time_point lastActivity_{};
    std::int64_t uploaded_ = 0;
    std::int64_t downloaded_ = 0;
    // The header block being read, and whether the final one has been queued.
    int status_ = 0;
    HTTPHeaderFields headers_;
    std::string lastHeaderName_;
    bool responseQueued_ = false;
    // How often libcurl began sending the request, and whether it was stopped from sending it
    // again.
    int requestsStarted_ = 0;
    bool repeatRefused_ = false;
    // Whether the request was kept from a kept-alive connection holding unasked bytes, and
    // whether the next transfer must therefore open a connection of its own.
    bool staleConnectionRefused_ = false;
    bool needsFreshConnection_ = false;
    // The delegate's maximum for the body, the body and header bytes of this transfer so far,
    // and whether either passed its maximum.
    std::optional<std::uint64_t> bodyLimit_;
    std::uint64_t bodyBytes_ = 0;
    std::size_t headerBytes_ = 0;
    bool tooLarge_ = false;
    std::deque<Event> events_;
    // Held from a start by counted work until the delegate has heard the end.
    PendingWork::Token inFlight_;
};
