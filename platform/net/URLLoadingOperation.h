#pragma once

// One URL request carried through a URL connection as a concurrent operation, the machinery
// under the HTTP layer's operations: the body gathers in an output stream (memory by default),
// and the outcome is read once the operation is finished, typically from its completion block.
//
// start() returns at once; the connection is created, called back, cancelled and finished on
// the process's network thread only (NetworkThread.h). The body written to the output stream is
// checked: a memory stream past its maximum fails the operation with -1103 ("resource exceeds
// maximum size"), a file stream that cannot be written fails it with -3003.
//
// A connection may be touched on the network thread only, while an operation is configured,
// started, cancelled and read from any thread (an operation queue's, the main queue, the queue
// that parses a reply): this is where the two meet, so the one lock below, which guards the
// operation's state, belongs here and not in the layers above. A subclass gives what it adds
// to one queue of its own (the queue that parses its replies) rather than to a lock, and never
// waits for that queue while holding this lock (hooks such as stateDidChange only post).

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "platform/dispatch/NSOperation.h"
#include "platform/foundation/NSCoder.h"
#include "platform/foundation/NSError.h"
#include "platform/net/NSCachedURLResponse.h"
#include "platform/net/NSOutputStream.h"
#include "platform/net/NSStringEncoding.h"
#include "platform/net/NSURLConnection.h"
#include "platform/net/NSURLCredential.h"
#include "platform/net/NSURLRequest.h"

class URLLoadingOperation : public NSOperation, public NSURLConnectionDelegate {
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
    explicit URLLoadingOperation(NSURLRequest request);
    ~URLLoadingOperation() override;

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
    // The body as text in responseTextEncoding(), decoded once; std::nullopt before the body is
    // there or when it does not decode.
    virtual std::optional<std::string> responseString() const;
    // The response's charset, else UTF-8; fixed by the first read.
    NSStringEncoding responseStringEncoding() const;
    // The encoding responseString() reads the body in.
    virtual NSStringEncoding responseTextEncoding() const { return responseStringEncoding(); }
    std::int64_t totalBytesRead() const;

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

    // ----- Hooks; the progress blocks run on the main queue -----
    void setUploadProgressBlock(ProgressBlock block);
    void setDownloadProgressBlock(ProgressBlock block);
    void setAuthenticationAgainstProtectionSpaceBlock(ProtectionSpaceBlock block);
    void setAuthenticationChallengeBlock(ChallengeBlock block);
    void setRedirectResponseBlock(RedirectBlock block);
    void setCacheResponseBlock(CacheResponseBlock block);

    std::string description() const override;

    // ----- Archiving -----
    // Pauses the operation, then writes its request, its state (ready for one that was paused
    // or running), the cancelled flag, the response, the error, the body and the byte count.
    void encodeWithCoder(NSCoder& coder);

protected:
    // ----- The connection's delegate, on the network thread -----
    bool connectionCanAuthenticateAgainstProtectionSpace(NSURLConnection& connection, const NSURLProtectionSpace& space) override;
    void connectionDidReceiveAuthenticationChallenge(NSURLConnection& connection, NSURLAuthenticationChallenge& challenge) override;
    std::optional<NSURLRequest> connectionWillSendRequest(NSURLConnection& connection, const NSURLRequest& request,
                                                          const NSURLResponsePtr& redirectResponse) override;
    NSInputStreamPtr connectionNeedNewBodyStream(NSURLConnection& connection, const NSURLRequest& request) override;
    // A memory stream's maximum: the body is refused as it is decoded, before it is held.
    std::optional<std::uint64_t> connectionMaximumBodyLength(NSURLConnection& connection) override;
    void connectionDidReceiveResponse(NSURLConnection& connection, const NSURLResponsePtr& response) override;
    void connectionDidReceiveData(NSURLConnection& connection, const std::uint8_t* bytes, std::size_t length) override;
    void connectionDidSendBodyData(NSURLConnection& connection, std::int64_t bytesWritten, std::int64_t totalBytesWritten,
                                   std::int64_t totalBytesExpectedToWrite) override;
    void connectionDidFinishLoading(NSURLConnection& connection) override;
    void connectionDidFailWithError(NSURLConnection& connection, const NSError& error) override;
    bool connectionShouldUseCredentialStorage(NSURLConnection& connection) override;
    std::optional<NSCachedURLResponse> connectionWillCacheResponse(NSURLConnection& connection,
                                                                   const NSCachedURLResponse& cachedResponse) override;

    // Told of every change of state, with the operation's lock held: announce it without
    // waiting for anyone.
    virtual void stateDidChange(State from, State to) {}

    // What decoding an archive reads besides the request (a decoded operation is always ready).
    void restoreWithCoder(const NSCoder& coder);
    // Gives this operation, not yet shared, the other's six hooks.
    void takeHooksOf(const URLLoadingOperation& other);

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
    std::shared_ptr<URLLoadingOperation> loadingSelf() {
        return std::static_pointer_cast<URLLoadingOperation>(shared_from_this());
    }

private:
    void operationDidStart();
    void cancelConnection();
    void finish();
    void failWriting();
    void releaseKeepAlive();
    static const char* keyPathForState(State state);
    static bool transitionAllowed(State from, State to, bool cancelled);

    // Recursive: state changes nest (resume sets the state, then starts). Guards the fields
    // below, which callers on any thread and the network thread share.
    mutable std::recursive_mutex lock_;
    State state_ = Initialized;
    NSURLRequest request_;
    NSURLResponsePtr response_;
    std::optional<NSError> error_;
    mutable std::shared_ptr<const Bytes> responseData_;  // mutable: let go of once read
    mutable std::optional<std::string> responseString_;
    mutable NSStringEncoding responseStringEncoding_ = 0;
    std::int64_t totalBytesRead_ = 0;
    std::set<std::string> runLoopModes_;
    std::optional<NSURLCredential> credential_;
    bool shouldUseCredentialStorage_ = true;
    Dictionary userInfo_;
    NSOutputStreamPtr outputStream_;
    ProgressBlock uploadProgress_;
    ProgressBlock downloadProgress_;
    ProtectionSpaceBlock authenticationAgainstProtectionSpace_;
    ChallengeBlock authenticationChallenge_;
    RedirectBlock redirectResponse_;
    CacheResponseBlock cacheResponse_;

    // Holds the operation from start until its completion has run, so a caller may drop it
    // once started; an operation never started holds nothing and goes when dropped.
    std::shared_ptr<URLLoadingOperation> keepAlive_;

    // Network thread only.
    NSURLConnectionPtr connection_;
};
