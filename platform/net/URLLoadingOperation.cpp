/*
 * Carries one URL request through an NSURLConnection and keeps the response, body, error and byte
 * count. start() posts to the network thread, where the connection is opened and its delegate
 * calls arrive: the response opens the output stream, data is written to it, and success or
 * failure leads to finish(). States change through setState(), which ignores moves its table
 * forbids. lock_ guards the shared fields and must be recursive, since methods holding it call
 * others that take it; connection_ is instead confined to the network thread.
 */
#include "platform/net/URLLoadingOperation.h"

#include <cstdio>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/net/NSURLCredentialStorage.h"
#include "platform/net/NSURLError.h"
#include "platform/net/NetworkThread.h"
#include "platform/net/ResponseBodyStream.h"

URLLoadingOperation::URLLoadingOperation(NSURLRequest request)
    : request_(std::move(request)),
      runLoopModes_{NSRunLoopCommonModes},
      outputStream_(std::make_shared<ResponseBodyStream>()) {
    setState(Ready);
}

URLLoadingOperation::~URLLoadingOperation() {
    // An operation paused in mid-load and then let go reaches this point with its stream still
    // open.
    if (outputStream_) outputStream_->close();
}

// ----- States -----

const char* URLLoadingOperation::keyPathForState(State state) {
    switch (state) {
    case Paused: return "isPaused";
    case Ready: return "isReady";
    case Executing: return "isExecuting";
    case Finished: return "isFinished";
    default: return "state";
    }
}

// Finished is final, and only a cancelled operation may reach it straight from Ready. Paused leads
// nowhere but Ready, so a connection that ends just after pause() cannot finish the operation:
// Paused to Finished is refused and it stays paused.
bool URLLoadingOperation::transitionAllowed(State from, State to, bool cancelled) {
    switch (from) {
    case Paused: return to == Ready;
    case Ready: return to == Paused || to == Executing || (to == Finished && cancelled);
    case Executing: return to == Paused || to == Finished;
    case Finished: return false;
    default: return true;
    }
}

void URLLoadingOperation::setState(State state) {
    std::lock_guard guard(lock_);
    // A refused move returns silently with no notification, so callers that depend on the move
    // check the state first, as start(), pause() and resume() do.
    if (!transitionAllowed(state_, state, isCancelled())) return;
    const std::string oldKey = keyPathForState(state_);
    const std::string newKey = keyPathForState(state);
    // Both key paths are announced around the one assignment, because one flag turns off as the
    // other turns on: from Ready to Executing, observers of isReady and of isExecuting are each
    // told. The did calls mirror the will calls in reverse order.
    willChangeValueForKey(newKey);
    willChangeValueForKey(oldKey);
    const State from = state_;
    state_ = state;
    didChangeValueForKey(oldKey);
    didChangeValueForKey(newKey);
    stateDidChange(from, state);
}

URLLoadingOperation::State URLLoadingOperation::state() const {
    std::lock_guard guard(lock_);
    return state_;
}

// The operation's own state is not enough: the base class must agree that it is ready as well.
bool URLLoadingOperation::isReady() const { return state() == Ready && NSOperation::isReady(); }
bool URLLoadingOperation::isExecuting() const { return state() == Executing; }
bool URLLoadingOperation::isFinished() const { return state() == Finished; }
bool URLLoadingOperation::isPaused() const { return state() == Paused; }

void URLLoadingOperation::setCompletionBlock(std::function<void()> block) {
    std::lock_guard guard(lock_);
    if (!block) {
        NSOperation::setCompletionBlock(nullptr);
        return;
    }
    // The wrapper holds the operation weakly and clears itself once run; a started operation
    // lives until then (keepAlive_).
    std::weak_ptr<URLLoadingOperation> weak = loadingSelf();
    // Cleared before the caller's block runs, so whoever the block wakes sees it gone. The
    // running wrapper is a copy (NSOperation copies it out before calling), so clearing is safe.
    NSOperation::setCompletionBlock([weak, block = std::move(block)] {
        // The strong reference is taken before the caller's block and held past it, so the
        // operation outlives the call. If the operation is already gone, the block still runs,
        // with nothing to clear or release.
        auto strong = weak.lock();
        if (strong) strong->setCompletionBlock(nullptr);
        block();
        if (strong) strong->releaseKeepAlive();
    });
}

// ----- Start, cancel, pause -----

void URLLoadingOperation::start() {
    std::lock_guard guard(lock_);
    // A second start() finds the state Executing and stops here, so no second connection is
    // posted.
    if (!isReady()) return;
    setState(Executing);
    auto operation = loadingSelf();
    // The operation now owns itself, so a caller may drop its reference while the load runs. This
    // cycle must be broken by releaseKeepAlive(), which finish(), the completion wrapper and
    // pause() call; a new way of ending a load has to do so too.
    keepAlive_ = operation;
    NetworkThread::shared().perform([operation] { operation->operationDidStart(); },
                                    std::vector<std::string>(runLoopModes_.begin(), runLoopModes_.end()));
}

void URLLoadingOperation::operationDidStart() {
    std::lock_guard guard(lock_);
    // A cancel() that came between start() and this turn leaves nothing to open, so the operation
    // finishes without ever having a connection.
    if (isCancelled()) {
        finish();
        return;
    }
    connection_ = NSURLConnection::connectionWithRequest(request_, loadingSelf());
    connection_->start();
}

void URLLoadingOperation::cancel() {
    std::lock_guard guard(lock_);
    if (isFinished() || isCancelled()) return;
    // The flag is set at once, but the connection is left to the network thread, so isFinished()
    // may still be false when this returns. An operation not yet started has no connection to
    // fail; it finishes when it is started and operationDidStart() sees the flag.
    NSOperation::cancel();
    auto operation = loadingSelf();
    NetworkThread::shared().perform([operation] { operation->cancelConnection(); },
                                    std::vector<std::string>(runLoopModes_.begin(), runLoopModes_.end()));
}

void URLLoadingOperation::cancelConnection() {
    // Finished meanwhile: the outcome stands.
    if (isFinished()) return;
    const NSError cancelled = NSURLErrorWithCode(NSURLErrorCancelled, request().URL().absoluteString());
    {
        std::lock_guard guard(lock_);
        // Recorded even without a connection, so that an operation cancelled before it starts has
        // its error too.
        error_ = cancelled;
    }
    if (connection_) {
        // connectionDidFailWithError() clears connection_, so this copy keeps the connection alive
        // while it is passed by reference. That method is called by hand because a cancelled
        // connection tells its delegate nothing more.
        auto connection = connection_;
        connection->cancel();
        connectionDidFailWithError(*connection, cancelled);
    }
}

void URLLoadingOperation::finish() {
    setState(Finished);
    // Without a completion block nothing else will let go.
    if (!completionBlock()) releaseKeepAlive();
}

void URLLoadingOperation::releaseKeepAlive() {
    std::shared_ptr<URLLoadingOperation> keep;
    {
        std::lock_guard guard(lock_);
        // Moving leaves keepAlive_ null, so a further call finds nothing and posts nothing. The
        // reference is also carried out of the guarded block, because dropping the last one there
        // would destroy lock_ while it is held.
        keep = std::move(keepAlive_);
    }
    // Dropped elsewhere: this may be the last reference, and the caller is still inside.
    if (keep) DispatchQueue::global()->async([keep] {});
}

void URLLoadingOperation::pause() {
    std::lock_guard guard(lock_);
    if (isPaused() || isFinished() || isCancelled()) return;
    // The state becomes Paused right away while the connection is dropped later, on its own
    // thread. If resume() follows at once from the same thread, its start is posted after this
    // block, so the old connection is gone before the new one is opened.
    if (isExecuting()) {
        auto operation = loadingSelf();
        NetworkThread::shared().perform(
            [operation] {
                if (operation->connection_) {
                    operation->connection_->cancel();
                    operation->connection_ = nullptr;
                }
            },
            std::vector<std::string>(runLoopModes_.begin(), runLoopModes_.end()));
    }
    setState(Paused);
    // A paused operation no longer keeps itself alive: once the posted block has run, whoever
    // means to resume it must hold a reference.
    releaseKeepAlive();
}

void URLLoadingOperation::resume() {
    std::lock_guard guard(lock_);
    if (!isPaused()) return;
    // start() accepts only a ready operation, hence this step first. The load begins again with a
    // new connection, made from request_ as it stands by then.
    setState(Ready);
    start();
}

// ----- Properties -----

NSURLRequest URLLoadingOperation::request() const {
    std::lock_guard guard(lock_);
    return request_;
}

void URLLoadingOperation::setRequest(NSURLRequest request) {
    std::lock_guard guard(lock_);
    request_ = std::move(request);
}

NSURLResponsePtr URLLoadingOperation::response() const {
    std::lock_guard guard(lock_);
    return response_;
}

void URLLoadingOperation::setResponse(NSURLResponsePtr response) {
    std::lock_guard guard(lock_);
    response_ = std::move(response);
}

std::optional<NSError> URLLoadingOperation::error() const {
    std::lock_guard guard(lock_);
    return error_;
}

std::shared_ptr<const Bytes> URLLoadingOperation::responseData() const {
    std::lock_guard guard(lock_);
    return responseData_;
}

void URLLoadingOperation::discardResponseData() const {
    std::lock_guard guard(lock_);
    // Callers that already hold the bytes keep them, as they are shared. A string decoded earlier
    // also stays in responseString_, but one not yet decoded can no longer be made.
    responseData_ = nullptr;
}

NSStringEncoding URLLoadingOperation::responseStringEncoding() const {
    std::lock_guard guard(lock_);
    // Zero means not chosen yet; the choice is then kept for later calls. A response that names no
    // character set, or one the lookup does not know, gives UTF-8.
    if (responseStringEncoding_ == 0) {
        NSStringEncoding encoding = NSUTF8StringEncoding;
        if (response_ && response_->textEncodingName())
            encoding = NSStringEncodingFromIANACharSetName(*response_->textEncodingName()).value_or(NSUTF8StringEncoding);
        responseStringEncoding_ = encoding;
    }
    return responseStringEncoding_;
}

std::optional<std::string> URLLoadingOperation::responseString() const {
    // Asked first: a subclass reads the response to choose.
    const NSStringEncoding encoding = responseTextEncoding();
    std::lock_guard guard(lock_);
    // Decoded on first request and kept. Before both the response and the body are there, the
    // answer is none and nothing is stored, so a later call tries again.
    if (!responseString_ && response_ && responseData_) responseString_ = stringFromBytes(*responseData_, encoding);
    return responseString_;
}

std::int64_t URLLoadingOperation::totalBytesRead() const {
    std::lock_guard guard(lock_);
    return totalBytesRead_;
}

std::set<std::string> URLLoadingOperation::runLoopModes() const {
    std::lock_guard guard(lock_);
    return runLoopModes_;
}

void URLLoadingOperation::setRunLoopModes(std::set<std::string> modes) {
    std::lock_guard guard(lock_);
    runLoopModes_ = std::move(modes);
}

std::optional<NSURLCredential> URLLoadingOperation::credential() const {
    std::lock_guard guard(lock_);
    return credential_;
}

void URLLoadingOperation::setCredential(std::optional<NSURLCredential> credential) {
    std::lock_guard guard(lock_);
    credential_ = std::move(credential);
}

bool URLLoadingOperation::shouldUseCredentialStorage() const {
    std::lock_guard guard(lock_);
    return shouldUseCredentialStorage_;
}

void URLLoadingOperation::setShouldUseCredentialStorage(bool shouldUseCredentialStorage) {
    std::lock_guard guard(lock_);
    shouldUseCredentialStorage_ = shouldUseCredentialStorage;
}

Dictionary URLLoadingOperation::userInfo() const {
    std::lock_guard guard(lock_);
    return userInfo_;
}

void URLLoadingOperation::setUserInfo(Dictionary userInfo) {
    std::lock_guard guard(lock_);
    userInfo_ = std::move(userInfo);
}

NSInputStreamPtr URLLoadingOperation::inputStream() const {
    std::lock_guard guard(lock_);
    // The body stream lives inside the request, so setRequest() replaces it as well.
    return request_.HTTPBodyStream();
}

void URLLoadingOperation::setInputStream(NSInputStreamPtr stream) {
    std::lock_guard guard(lock_);
    willChangeValueForKey("inputStream");
    request_.setHTTPBodyStream(std::move(stream));
    didChangeValueForKey("inputStream");
}

NSOutputStreamPtr URLLoadingOperation::outputStream() const {
    std::lock_guard guard(lock_);
    return outputStream_;
}

void URLLoadingOperation::setOutputStream(NSOutputStreamPtr stream) {
    std::lock_guard guard(lock_);
    // Without this check, setting the same stream again would close the one that stays in use.
    if (stream == outputStream_) return;
    willChangeValueForKey("outputStream");
    if (outputStream_) outputStream_->close();
    outputStream_ = std::move(stream);
    didChangeValueForKey("outputStream");
}

void URLLoadingOperation::replaceOutputStream(NSOutputStreamPtr stream) {
    std::lock_guard guard(lock_);
    // Unlike setOutputStream(), this neither closes the old stream nor notifies observers; closing
    // the old one is left to whoever holds it.
    outputStream_ = std::move(stream);
}

void URLLoadingOperation::openOutputStream(const NSURLResponsePtr& response) {
    const NSOutputStreamPtr stream = outputStream();
    if (!stream) return;
    stream->open();
    // Only the in-memory body stream can make room ahead. An unknown length is negative, and
    // reserve() ignores anything not above zero.
    if (auto body = std::dynamic_pointer_cast<ResponseBodyStream>(stream); body && response)
        body->reserve(response->expectedContentLength());
}

void URLLoadingOperation::setUploadProgressBlock(ProgressBlock block) {
    std::lock_guard guard(lock_);
    uploadProgress_ = std::move(block);
}

void URLLoadingOperation::setDownloadProgressBlock(ProgressBlock block) {
    std::lock_guard guard(lock_);
    downloadProgress_ = std::move(block);
}

void URLLoadingOperation::setAuthenticationAgainstProtectionSpaceBlock(ProtectionSpaceBlock block) {
    std::lock_guard guard(lock_);
    authenticationAgainstProtectionSpace_ = std::move(block);
}

void URLLoadingOperation::setAuthenticationChallengeBlock(ChallengeBlock block) {
    std::lock_guard guard(lock_);
    authenticationChallenge_ = std::move(block);
}

void URLLoadingOperation::setRedirectResponseBlock(RedirectBlock block) {
    std::lock_guard guard(lock_);
    redirectResponse_ = std::move(block);
}

void URLLoadingOperation::setCacheResponseBlock(CacheResponseBlock block) {
    std::lock_guard guard(lock_);
    cacheResponse_ = std::move(block);
}

std::string URLLoadingOperation::description() const {
    std::lock_guard guard(lock_);
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
    return "<" + className() + ": " + address + ", state: " + keyPathForState(state_) +
           ", cancelled: " + (isCancelled() ? "YES" : "NO") + " request: " + request_.description() +
           ", response: " + (response_ ? response_->description() : "(null)") + ">";
}

// ----- Archiving and copying -----

void URLLoadingOperation::encodeWithCoder(NSCoder& coder) {
    // Archiving therefore interrupts a running load, and the operation stays paused until
    // resume(). A finished or cancelled one is left alone by pause().
    pause();
    // The error as the operation's class reports it (an HTTP operation's acceptance error);
    // read before taking the lock, since a subclass may wait for a queue of its own to answer.
    const auto reported = error();
    std::lock_guard guard(lock_);
    coder.encodeObject(request_, "request");
    // A paused or running operation is archived as one that can start.
    coder.encodeInt64(state_ == Paused || state_ == Executing ? Ready : state_, "state");
    coder.encodeBool(isCancelled(), "isCancelled");
    // Parts that are absent are left out rather than written empty. The decoded string is not
    // archived, since responseString() can make it again from the response and the body.
    if (response_) coder.encodeObject(*response_, "response");
    if (reported) coder.encodeObject(*reported, "error");
    if (responseData_) coder.encodeObject(Value(*responseData_), "responseData");
    coder.encodeInt64(totalBytesRead_, "totalBytesRead");
}

void URLLoadingOperation::restoreWithCoder(const NSCoder& coder) {
    // The archived state is ready or finished. Finished is refused here, from ready, before
    // the cancelled flag is back: a decoded operation is always ready.
    if (coder.decodeInt64ForKey("state") == Finished) setState(Finished);
    // The flag alone: the cancellation error, if there was one, is the archived error.
    if (coder.decodeBoolForKey("isCancelled")) NSOperation::cancel();
    // The archived results come back although the state is ready, so a decoded operation shows its
    // earlier response, error and data before it is started again.
    std::lock_guard guard(lock_);
    if (const auto response = coder.decoderForKey("response")) response_ = NSURLResponse::initWithCoder(*response);
    error_ = coder.decodeErrorForKey("error");
    if (const Value& data = coder.decodeObjectForKey("responseData"); data.isBytes())
        responseData_ = std::make_shared<const Bytes>(data.asBytes());
    totalBytesRead_ = coder.decodeInt64ForKey("totalBytesRead");
}

void URLLoadingOperation::takeHooksOf(const URLLoadingOperation& other) {
    // Takes both locks without risk of deadlock, even when two operations take each other's hooks
    // at the same time. The completion block is not among what is copied.
    std::scoped_lock guard(lock_, other.lock_);
    uploadProgress_ = other.uploadProgress_;
    downloadProgress_ = other.downloadProgress_;
    authenticationAgainstProtectionSpace_ = other.authenticationAgainstProtectionSpace_;
    authenticationChallenge_ = other.authenticationChallenge_;
    cacheResponse_ = other.cacheResponse_;
    redirectResponse_ = other.redirectResponse_;
}

// ----- The connection's delegate -----

bool URLLoadingOperation::connectionCanAuthenticateAgainstProtectionSpace(NSURLConnection& connection,
                                                                          const NSURLProtectionSpace& space) {
    // Copied under the lock and called after it is released, so that a slow block does not hold up
    // other threads that read this operation. The other delegate hooks below follow the same
    // pattern.
    ProtectionSpaceBlock block;
    {
        std::lock_guard guard(lock_);
        block = authenticationAgainstProtectionSpace_;
    }
    if (block) return block(connection, space);
    // Without a block, server trust and client certificates are declined, because the default
    // challenge handling below looks only for a user's credential.
    return space.authenticationMethod != NSURLAuthenticationMethodServerTrust &&
           space.authenticationMethod != NSURLAuthenticationMethodClientCertificate;
}

void URLLoadingOperation::connectionDidReceiveAuthenticationChallenge(NSURLConnection& connection,
                                                                         NSURLAuthenticationChallenge& challenge) {
    ChallengeBlock block;
    {
        std::lock_guard guard(lock_);
        block = authenticationChallenge_;
    }
    if (block) {
        block(connection, challenge);
        return;
    }
    // The search below would most likely find the same credential again, so after one failure the
    // load goes on without any instead of repeating it.
    if (challenge.previousFailureCount() > 0) {
        challenge.continueWithoutCredential();
        return;
    }
    // The URL's user and password; its user's credential in the store; the store's default
    // for the space; then the operation's own.
    const NSURL url = request().URL();
    const auto user = url.user();
    const auto password = url.password();
    const NSURLCredentialStorage& store = NSURLCredentialStorage::sharedCredentialStorage();
    std::optional<NSURLCredential> found;
    if (user && password) {
        found = NSURLCredential::credentialWithUser(*user, *password);
    } else if (user) {
        // A user named in the URL without a password is looked up by that name alone. If the store
        // does not have it, its default for the space is not tried, as that may belong to another
        // user; the operation's own credential comes next.
        const auto credentials = store.credentialsForProtectionSpace(challenge.protectionSpace());
        if (const auto kept = credentials.find(*user); kept != credentials.end()) found = kept->second;
    } else {
        found = store.defaultCredentialForProtectionSpace(challenge.protectionSpace());
    }
    if (!found) found = credential();
    if (found) {
        challenge.useCredential(*found);
    } else {
        challenge.continueWithoutCredential();
    }
}

std::optional<NSURLRequest> URLLoadingOperation::connectionWillSendRequest(NSURLConnection& connection,
                                                                              const NSURLRequest& request,
                                                                              const NSURLResponsePtr& redirectResponse) {
    RedirectBlock block;
    {
        std::lock_guard guard(lock_);
        block = redirectResponse_;
    }
    if (block) return block(connection, request, redirectResponse);
    return request;
}

NSInputStreamPtr URLLoadingOperation::connectionNeedNewBodyStream(NSURLConnection&, const NSURLRequest&) {
    const NSInputStreamPtr stream = inputStream();
    // A stream that has been read cannot be sent again from its start, so the connection gets a
    // copy and the request keeps its own.
    return stream ? stream->copy() : nullptr;
}

std::optional<std::uint64_t> URLLoadingOperation::connectionMaximumBodyLength(NSURLConnection&) {
    const NSOutputStreamPtr stream = outputStream();
    // A stream without a memory maximum, or no stream at all, sets no limit on the body.
    const auto maximum = stream ? stream->maximumMemoryLength() : std::nullopt;
    return maximum ? std::optional<std::uint64_t>(*maximum) : std::nullopt;
}

void URLLoadingOperation::connectionDidReceiveResponse(NSURLConnection&, const NSURLResponsePtr& response) {
    setResponse(response);
    openOutputStream(response);
}

void URLLoadingOperation::connectionDidReceiveData(NSURLConnection& connection, const std::uint8_t* bytes, std::size_t length) {
    NSOutputStreamPtr stream;
    ProgressBlock block;
    {
        std::lock_guard guard(lock_);
        // Counted before the write, so the total includes bytes that the stream then refuses.
        totalBytesRead_ += std::int64_t(length);
        stream = outputStream_;
        block = downloadProgress_;
    }
    // Every byte must land: a stream that takes less fails the operation rather than letting
    // it report a shortened body as a success.
    std::size_t written = 0;
    // A stream may take part of the data: of 1000 bytes, a write of 600 leaves 400 for the next
    // round. A count of zero is treated as failure, since the loop would otherwise never end. With
    // no stream the bytes are counted but not kept.
    while (stream && written < length) {
        const std::ptrdiff_t count = stream->hasSpaceAvailable() ? stream->write(bytes + written, length - written) : -1;
        if (count <= 0) {
            failWriting();
            return;
        }
        written += std::size_t(count);
    }
    if (block) {
        auto operation = loadingSelf();
        const std::int64_t expected = response() ? response()->expectedContentLength() : NSURLResponseUnknownLength;
        // The length belongs to this piece, but the total is read when the block runs. If two
        // pieces of 100 bytes arrive before the main queue gets to the first block, both calls
        // report a total of 200.
        DispatchQueue::main()->async([operation, block, length, expected] {
            block(std::int64_t(length), operation->totalBytesRead(), expected);
        });
    }
}

void URLLoadingOperation::failWriting() {
    const NSOutputStreamPtr stream = outputStream();
    const std::string url = request().URL().absoluteString();
    // (Asking the platform's memory stream for its data would copy all of it.)
    const bool memory = std::dynamic_pointer_cast<ResponseBodyStream>(stream) || (stream && stream->dataWrittenToMemory().has_value());
    const auto& streamError = stream ? stream->streamError() : std::nullopt;
    // A full memory stream is reported as too much data; any other stream as a failed write, with
    // the stream's own reason when it gives one.
    const NSError error = memory ? NSURLErrorWithCode(NSURLErrorDataLengthExceedsMaximum, url)
                                 : NSURLErrorWithCode(NSURLErrorCannotWriteToFile, url,
                                                      streamError ? streamError->localizedDescription() : std::string());
    // As in cancelConnection(), the copy outlives the clearing of connection_, and the failure is
    // delivered by hand after the cancel.
    if (auto connection = connection_) {
        connection->cancel();
        connectionDidFailWithError(*connection, error);
    }
}

void URLLoadingOperation::connectionDidSendBodyData(NSURLConnection&, std::int64_t bytesWritten, std::int64_t totalBytesWritten,
                                                       std::int64_t totalBytesExpectedToWrite) {
    ProgressBlock block;
    {
        std::lock_guard guard(lock_);
        block = uploadProgress_;
    }
    if (block)
        DispatchQueue::main()->async([block, bytesWritten, totalBytesWritten, totalBytesExpectedToWrite] {
            // All three numbers were captured when the bytes were sent, so each call reports its
            // own moment even if the main queue runs late.
            block(bytesWritten, totalBytesWritten, totalBytesExpectedToWrite);
        });
}

void URLLoadingOperation::connectionDidFinishLoading(NSURLConnection&) {
    {
        std::lock_guard guard(lock_);
        // The body is stored before finish() changes the state, so whoever is woken by isFinished
        // finds it in place. The in-memory stream hands its bytes over without a copy; another
        // memory stream gives its data, and one that keeps none in memory leaves responseData_ as
        // it was.
        if (auto body = std::dynamic_pointer_cast<ResponseBodyStream>(outputStream_)) {
            responseData_ = body->takeBytes();
        } else if (auto data = outputStream_ ? outputStream_->dataWrittenToMemory() : std::nullopt) {
            responseData_ = std::make_shared<const Bytes>(std::move(*data));
        }
        if (outputStream_) outputStream_->close();
    }
    finish();
    connection_ = nullptr;
}

void URLLoadingOperation::connectionDidFailWithError(NSURLConnection&, const NSError& error) {
    {
        std::lock_guard guard(lock_);
        // Set before finish(), so an observer of the finished state can already read the error.
        // Whatever body had arrived is not moved to responseData_.
        error_ = error;
        if (outputStream_) outputStream_->close();
    }
    finish();
    connection_ = nullptr;
}

bool URLLoadingOperation::connectionShouldUseCredentialStorage(NSURLConnection&) { return shouldUseCredentialStorage(); }

std::optional<NSCachedURLResponse> URLLoadingOperation::connectionWillCacheResponse(NSURLConnection& connection,
                                                                                      const NSCachedURLResponse& cachedResponse) {
    CacheResponseBlock block;
    {
        std::lock_guard guard(lock_);
        block = cacheResponse_;
    }
    // A block decides alone, even for a cancelled operation. Without one, a cancelled load is kept
    // out of the cache and any other is stored unchanged.
    if (block) return block(connection, cachedResponse);
    if (isCancelled()) return std::nullopt;
    return cachedResponse;
}
