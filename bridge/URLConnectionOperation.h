#pragma once

// One HTTP exchange as an operation: the request goes out through a URL connection on the
// process's network thread, the body gathers in an output stream (memory by default), and the
// outcome is read once the operation is finished, typically from its completion block.
//
// start() returns at once (a concurrent operation); the connection is created, called back,
// cancelled and finished on the network thread only. The body written to the output stream is
// checked: a memory stream past its maximum fails the operation with -1103 ("resource exceeds
// maximum size"), a file stream that cannot be written fails it with -3003.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "bridge/BackgroundTask.h"
#include "platform/dispatch/NSOperation.h"
#include "platform/foundation/NSCoder.h"
#include "platform/foundation/NSError.h"
#include "platform/net/NSCachedURLResponse.h"
#include "platform/net/NSOutputStream.h"
#include "platform/net/NSStringEncoding.h"
#include "platform/net/NSURLConnection.h"
#include "platform/net/NSURLCredential.h"
#include "platform/net/NSURLRequest.h"

// Posted on the main queue, with the operation as object, after it starts and after it ends.
inline constexpr const char* OperationStartedNotification = "com.stelvane.networking.operation.start";
inline constexpr const char* OperationFinishedNotification = "com.stelvane.networking.operation.finish";

class URLConnectionOperation;
using URLConnectionOperationPtr = std::shared_ptr<URLConnectionOperation>;

class URLConnectionOperation : public NSOperation, public NSURLConnectionDelegate {
public:
    enum State : std::int16_t { Initialized = 0, Paused = -1, Ready = 1, Executing = 2, Finished = 3 };

    using ProgressBlock = std::function<void(std::int64_t bytes, std::int64_t totalBytes, std::int64_t totalBytesExpected)>;
    using ProtectionSpaceBlock = std::function<bool(NSURLConnection& connection, const NSURLProtectionSpace& space)>;
    using ChallengeBlock = std::function<void(NSURLConnection& connection, NSURLAuthenticationChallenge& challenge)>;
    using RedirectBlock = std::function<std::optional<NSURLRequest>(NSURLConnection& connection, const NSURLRequest& request,
                                                                    const NSURLResponsePtr& redirectResponse)>;
    using CacheResponseBlock = std::function<std::optional<NSCachedURLResponse>(NSURLConnection& connection,
                                                                                const NSCachedURLResponse& cachedResponse)>;

    // A ready operation for the request.
    explicit URLConnectionOperation(NSURLRequest request);
    ~URLConnectionOperation() override;

    // ----- NSOperation -----
    void start() override;
    void cancel() override;
    bool isReady() const override;
    bool isExecuting() const override;
    bool isFinished() const override;
    bool isConcurrent() const override { return true; }
    bool isPaused() const;
    State state() const;
    // Runs at most once; cleared after it ran.
    void setCompletionBlock(std::function<void()> block) override;

    // Stops a running exchange and keeps the operation for resume(), which starts it over.
    virtual void pause();
    void resume();

    // ----- Request and results -----
    NSURLRequest request() const;
    NSURLResponsePtr response() const;
    // The transport or cancellation error.
    virtual std::optional<NSError> error() const;
    // The whole body, once loading ended, when the output stream was a memory stream (shared,
    // not copied); none before, or once a subclass has read it and let it go.
    std::shared_ptr<const Bytes> responseData() const;
    // The body as text in responseStringEncoding(); std::nullopt before the body is there or
    // when it does not decode.
    virtual std::optional<std::string> responseString() const;
    // The response's charset, else UTF-8; fixed by the first read.
    NSStringEncoding responseStringEncoding() const;
    // The encoding responseString() reads the body in.
    virtual NSStringEncoding responseTextEncoding() const { return responseStringEncoding(); }
    std::int64_t totalBytesRead() const { return totalBytesRead_.load(); }

    std::set<std::string> runLoopModes() const;
    void setRunLoopModes(std::set<std::string> modes);
    // Offered to a server's password challenge when neither the request's URL nor the
    // credential store has one.
    std::optional<NSURLCredential> credential() const;
    void setCredential(std::optional<NSURLCredential> credential);
    // What the connection is told when it asks whether it may use the credential store
    // (NSURLCredentialStorage.h); true unless set.
    bool shouldUseCredentialStorage() const;
    void setShouldUseCredentialStorage(bool shouldUseCredentialStorage);
    Dictionary userInfo() const;
    void setUserInfo(Dictionary userInfo);

    NSInputStreamPtr inputStream() const;
    void setInputStream(NSInputStreamPtr stream);
    NSOutputStreamPtr outputStream() const;
    void setOutputStream(NSOutputStreamPtr stream);

    BackgroundTaskIdentifier backgroundTaskIdentifier() const;
    // Holds background running time while the operation lives; when it runs out the handler
    // runs and the operation is cancelled.
    void setShouldExecuteAsBackgroundTaskWithExpirationHandler(std::function<void()> handler);

    // ----- Hooks; the progress blocks run on the main queue -----
    void setUploadProgressBlock(ProgressBlock block);
    void setDownloadProgressBlock(ProgressBlock block);
    void setAuthenticationAgainstProtectionSpaceBlock(ProtectionSpaceBlock block);
    void setAuthenticationChallengeBlock(ChallengeBlock block);
    void setRedirectResponseBlock(RedirectBlock block);
    void setCacheResponseBlock(CacheResponseBlock block);

    std::string description() const override;

    // ----- Archiving and copying -----
    // Pauses the operation, then writes its request, its state (ready for one that was paused
    // or running), the cancelled flag, the response, the error, the body and the byte count.
    void encodeWithCoder(NSCoder& coder);
    // An operation of class T on the archived request with the archived results; always
    // ready, so it can run again. nullptr for an archive without a request.
    template <class T = URLConnectionOperation>
    static std::shared_ptr<T> initWithCoder(const NSCoder& coder) {
        const auto archived = coder.decoderForKey("request");
        auto request = archived ? NSURLRequest::initWithCoder(*archived) : std::nullopt;
        if (!request) return nullptr;
        auto operation = std::make_shared<T>(std::move(*request));
        operation->restoreWithCoder(coder);
        return operation;
    }
    // A new operation of the same class on the same request with the six hooks; not the
    // completion block, credential, streams, user info or results.
    URLConnectionOperationPtr copy() const;

protected:
    // ----- The connection's delegate, on the network thread -----
    bool connectionCanAuthenticateAgainstProtectionSpace(NSURLConnection& connection, const NSURLProtectionSpace& space) override;
    void connectionDidReceiveAuthenticationChallenge(NSURLConnection& connection, NSURLAuthenticationChallenge& challenge) override;
    std::optional<NSURLRequest> connectionWillSendRequest(NSURLConnection& connection, const NSURLRequest& request,
                                                          const NSURLResponsePtr& redirectResponse) override;
    NSInputStreamPtr connectionNeedNewBodyStream(NSURLConnection& connection, const NSURLRequest& request) override;
    void connectionDidReceiveResponse(NSURLConnection& connection, const NSURLResponsePtr& response) override;
    void connectionDidReceiveData(NSURLConnection& connection, const std::uint8_t* bytes, std::size_t length) override;
    void connectionDidSendBodyData(NSURLConnection& connection, std::int64_t bytesWritten, std::int64_t totalBytesWritten,
                                   std::int64_t totalBytesExpectedToWrite) override;
    void connectionDidFinishLoading(NSURLConnection& connection) override;
    void connectionDidFailWithError(NSURLConnection& connection, const NSError& error) override;
    bool connectionShouldUseCredentialStorage(NSURLConnection& connection) override;
    std::optional<NSCachedURLResponse> connectionWillCacheResponse(NSURLConnection& connection,
                                                                   const NSCachedURLResponse& cachedResponse) override;

    // A new operation of this one's class on the request (for copy); each subclass answers
    // its own.
    virtual URLConnectionOperationPtr operationOfSameClass(NSURLRequest request) const;

    // For subclasses: the lock callers and the network thread share.
    std::recursive_mutex& lock() const { return lock_; }
    void setRequest(NSURLRequest request);
    void setResponse(NSURLResponsePtr response);
    // Replaces the stream without closing the old one (it was handed over).
    void replaceOutputStream(NSOutputStreamPtr stream);
    // Opens the output stream for the response's body; the default memory stream makes room
    // for the length the response announces.
    void openOutputStream(const NSURLResponsePtr& response);
    // Lets go of the body once it has been read into something else.
    void discardResponseData() const;
    void setState(State state);
    std::shared_ptr<URLConnectionOperation> self() { return std::static_pointer_cast<URLConnectionOperation>(shared_from_this()); }

private:
    // What initWithCoder reads besides the request.
    void restoreWithCoder(const NSCoder& coder);
    void operationDidStart();
    void cancelConnection();
    void finish();
    void failWriting();
    void releaseKeepAlive();
    static const char* keyPathForState(State state);
    static bool transitionAllowed(State from, State to, bool cancelled);

    mutable std::recursive_mutex lock_;  // serialises state changes from callers and the network thread; guards the fields below
    State state_ = Initialized;
    NSURLRequest request_;
    NSURLResponsePtr response_;
    std::optional<NSError> error_;
    mutable std::shared_ptr<const Bytes> responseData_;  // mutable: let go of once read
    mutable std::optional<std::string> responseString_;
    mutable NSStringEncoding responseStringEncoding_ = 0;
    std::set<std::string> runLoopModes_;
    std::optional<NSURLCredential> credential_;
    bool shouldUseCredentialStorage_ = true;
    Dictionary userInfo_;
    NSOutputStreamPtr outputStream_;
    BackgroundTaskIdentifier backgroundTask_ = BackgroundTaskInvalid;
    ProgressBlock uploadProgress_;
    ProgressBlock downloadProgress_;
    ProtectionSpaceBlock authenticationAgainstProtectionSpace_;
    ChallengeBlock authenticationChallenge_;
    RedirectBlock redirectResponse_;
    CacheResponseBlock cacheResponse_;

    // Holds the operation from start until its completion has run, so a caller may drop it
    // once started; an operation never started holds nothing and goes when dropped.
    std::shared_ptr<URLConnectionOperation> keepAlive_;

    std::atomic<std::int64_t> totalBytesRead_{0};  // counted on the network thread, read by progress callers anywhere
    // Network thread only.
    NSURLConnectionPtr connection_;
};
