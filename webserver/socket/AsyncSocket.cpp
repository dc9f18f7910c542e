/*
 * Gives callers on any thread one interface to a TCP socket whose state belongs to a single serial
 * queue. Calls hop to that queue, waiting when they return a result and otherwise usually just
 * queueing a block, and then pass the work to the acceptor, connector, reader, writer, TLS or
 * stream part. Reads and writes become packets that are appended to the reader or writer. Events
 * travel the other way through notifyDelegate, which calls the delegate on its own queue. Closing
 * comes together in closeWithError, which releases the parts in a fixed order and resets the
 * flags.
 */
#include "webserver/socket/AsyncSocket.h"

#include <cstring>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/dispatch/QueueFrame.h"
#include "platform/foundation/NSException.h"
#include "webserver/socket/AsyncReadPacket.h"
#include "webserver/socket/AsyncSocketChecks.h"
#include "webserver/socket/AsyncSpecialPacket.h"
#include "webserver/socket/AsyncWritePacket.h"

namespace {

// Compares by identity with the shared queue of each of the four priorities.
bool isGlobalQueue(const DispatchQueuePtr& queue) {
    for (auto priority : {DispatchQueue::Priority::High, DispatchQueue::Priority::Default, DispatchQueue::Priority::Low,
                          DispatchQueue::Priority::Background})
        if (queue == DispatchQueue::global(priority)) return true;
    return false;
}

}  // namespace

// ----- Creation -----

AsyncSocket::AsyncSocket(std::weak_ptr<AsyncSocketDelegate> delegate, DispatchQueuePtr delegateQueue,
                         DispatchQueuePtr socketQueue)
    : delegate_(std::move(delegate)), delegateQueue_(std::move(delegateQueue)) {
    if (socketQueue) {
        // The socket's fields have no lock; they are protected only by blocks running one at a
        // time. A concurrent queue would let two of them change the state together, so a queue
        // passed in has to be serial.
        if (isGlobalQueue(socketQueue))
            NSException::raise(NSInternalInconsistencyException,
                               "The given socketQueue parameter must not be a concurrent queue.");
        socketQueue_ = std::move(socketQueue);
    } else {
        socketQueue_ = DispatchQueue::serial("AsyncSocket");
    }
}

// The socket has to live in a shared pointer from the start, because onSocketQueueAsync and
// notifyDelegate call shared_from_this.
AsyncSocketPtr AsyncSocket::initWithDelegate(std::weak_ptr<AsyncSocketDelegate> delegate,
                                             DispatchQueuePtr delegateQueue, DispatchQueuePtr socketQueue) {
    return AsyncSocketPtr(new AsyncSocket(std::move(delegate), std::move(delegateQueue), std::move(socketQueue)));
}

// Without a delegate and a delegate queue, notifyDelegate drops its events until both are set.
AsyncSocketPtr AsyncSocket::initWithSocketQueue(DispatchQueuePtr socketQueue) {
    return initWithDelegate({}, nullptr, std::move(socketQueue));
}

AsyncSocketPtr AsyncSocket::init() { return initWithDelegate({}, nullptr, nullptr); }

AsyncSocket::~AsyncSocket() {
    auto close = [this] {
        // Must be set before closing: notifyDelegate would otherwise call shared_from_this, which
        // throws once the last shared owner is gone.
        destroying_ = true;
        closeWithError(std::nullopt);
    };
    // Closing has to finish before the members are destroyed, hence the wait. The last owner may
    // be a block on the socket queue itself, and waiting there for the same queue would deadlock.
    if (isOnSocketQueue())
        close();
    else
        socketQueue_->sync(close);
}

// ----- Reaching the socket queue -----

// Many sockets may share one queue (a server's connections do), so the queue itself is not
// marked: the thread's chain of queues tells. Only target queues are marked.
bool AsyncSocket::isOnSocketQueue() const {
    return QueueFrame::isInside(socketQueue_.get()) || DispatchQueue::getSpecific(&isOnSocketQueueOrTargetQueueKey_);
}

// Runs the block in place when already on the queue, since a serial queue waiting for itself never
// continues. The block is done on return, so it may capture the caller's locals by reference.
void AsyncSocket::onSocketQueueSync(const std::function<void()>& block) {
    if (isOnSocketQueue())
        block();
    else
        socketQueue_->sync(block);
}

// On the socket queue the block runs at once, not later, so the caller sees its effects on the
// next line. Elsewhere the call returns before the block has run, so the block must own what it
// captures.
void AsyncSocket::onSocketQueueAsync(std::function<void()> block) {
    if (isOnSocketQueue()) {
        block();
        return;
    }
    // Holding self keeps the socket alive until the block has run, which is why the blocks passed
    // in may capture a bare this.
    socketQueue_->async([self = shared_from_this(), block = std::move(block)] { block(); });
}

// Queues one delegate call and tells whether it did; false means that no answer will ever come. It
// reads the delegate fields directly, so it belongs on the socket queue.
bool AsyncSocket::notifyDelegate(std::function<void(AsyncSocketDelegate&, AsyncSocket&)> call) {
    if (!delegateQueue_ || destroying_) return false;
    // The strong reference travels with the block, so the delegate cannot disappear between this
    // check and the call.
    auto delegate = delegate_.lock();
    if (!delegate) return false;
    delegateQueue_->async([self = shared_from_this(), delegate = std::move(delegate), call = std::move(call)] {
        call(*delegate, *self);
    });
    return true;
}

// ----- Delegate and configuration -----

std::shared_ptr<AsyncSocketDelegate> AsyncSocket::delegate() {
    // Null when no delegate was set or when it no longer exists, as the socket does not own it.
    return readOnSocketQueue([this] { return delegate_.lock(); });
}

// Off the socket queue the old delegate may still be chosen for events until this block runs.
void AsyncSocket::setDelegate(std::weak_ptr<AsyncSocketDelegate> delegate) {
    onSocketQueueAsync([this, delegate = std::move(delegate)] { delegate_ = delegate; });
}

void AsyncSocket::synchronouslySetDelegate(std::weak_ptr<AsyncSocketDelegate> delegate) {
    // After this returns no new event goes to the old delegate, but calls already waiting on the
    // delegate queue still reach it, because each holds the delegate it was made for.
    onSocketQueueSync([&] { delegate_ = std::move(delegate); });
}

DispatchQueuePtr AsyncSocket::delegateQueue() {
    return readOnSocketQueue([this] { return delegateQueue_; });
}

void AsyncSocket::setDelegateQueue(DispatchQueuePtr delegateQueue) {
    onSocketQueueAsync([this, delegateQueue = std::move(delegateQueue)] { delegateQueue_ = delegateQueue; });
}

void AsyncSocket::synchronouslySetDelegateQueue(DispatchQueuePtr delegateQueue) {
    onSocketQueueSync([&] { delegateQueue_ = std::move(delegateQueue); });
}

void AsyncSocket::getDelegate(std::shared_ptr<AsyncSocketDelegate>* delegatePtr, DispatchQueuePtr* delegateQueuePtr) {
    // Reads both in one visit to the queue, so they belong together even if another thread is
    // replacing them. Either pointer may be null.
    onSocketQueueSync([&] {
        if (delegatePtr) *delegatePtr = delegate_.lock();
        if (delegateQueuePtr) *delegateQueuePtr = delegateQueue_;
    });
}

void AsyncSocket::setDelegate(std::weak_ptr<AsyncSocketDelegate> delegate, DispatchQueuePtr delegateQueue) {
    // One block sets both, so no event can be sent to the new delegate on the old queue.
    onSocketQueueAsync([this, delegate = std::move(delegate), delegateQueue = std::move(delegateQueue)] {
        delegate_ = delegate;
        delegateQueue_ = delegateQueue;
    });
}

void AsyncSocket::synchronouslySetDelegate(std::weak_ptr<AsyncSocketDelegate> delegate,
                                           DispatchQueuePtr delegateQueue) {
    onSocketQueueSync([&] {
        delegate_ = std::move(delegate);
        delegateQueue_ = std::move(delegateQueue);
    });
}

bool AsyncSocket::hasConfig(std::uint16_t bit) {
    return readOnSocketQueue([this, bit] { return (config_ & bit) != 0; });
}

void AsyncSocket::setConfig(std::uint16_t bit, bool on) {
    // Changing a bit is a read and a write of the whole field, so it must happen on the queue, or
    // two setters could undo each other.
    onSocketQueueAsync([this, bit, on] {
        if (on)
            config_ |= bit;
        else
            config_ &= ~bit;
    });
}

// The bits are stored in the negative, so a clear bit means that the feature is on. Setting IPv4
// enabled to false sets ipv4Disabled, and the getter turns it round again. The pairs below work
// the same way.
bool AsyncSocket::isIPv4Enabled() { return !hasConfig(Config::ipv4Disabled); }
void AsyncSocket::setIPv4Enabled(bool flag) { setConfig(Config::ipv4Disabled, !flag); }
bool AsyncSocket::isIPv6Enabled() { return !hasConfig(Config::ipv6Disabled); }
void AsyncSocket::setIPv6Enabled(bool flag) { setConfig(Config::ipv6Disabled, !flag); }
bool AsyncSocket::isIPv4PreferredOverIPv6() { return !hasConfig(Config::preferIPv6); }
// False does not merely drop the preference for IPv4: it sets the bit that prefers IPv6.
void AsyncSocket::setPreferIPv4OverIPv6(bool flag) { setConfig(Config::preferIPv6, !flag); }
bool AsyncSocket::autoDisconnectOnClosedReadStream() { return !hasConfig(Config::allowHalfDuplex); }
// Turning automatic disconnection off is what allows half-duplex use.
void AsyncSocket::setAutoDisconnectOnClosedReadStream(bool flag) { setConfig(Config::allowHalfDuplex, !flag); }

Value AsyncSocket::userData() {
    return readOnSocketQueue([this] { return userData_; });
}

void AsyncSocket::setUserData(Value userData) {
    onSocketQueueAsync([this, userData = std::move(userData)] {
        if (!(userData_ == userData)) userData_ = userData;
    });
}

// ----- Accepting and connecting -----

bool AsyncSocket::acceptOnPort(std::uint16_t port, NSError* errPtr) {
    return acceptOnInterface(std::nullopt, port, errPtr);
}

bool AsyncSocket::acceptOnInterface(const std::optional<std::string>& interface, std::uint16_t port, NSError* errPtr) {
    std::optional<NSError> error;
    // The acceptor returns an error or nothing. Waiting for it lets a failure be returned
    // directly, and errPtr is written only on failure.
    onSocketQueueSync([&] { error = acceptor_.acceptOnInterface(interface, port); });
    if (error && errPtr) *errPtr = *error;
    return !error;
}

bool AsyncSocket::connectToHost(const std::string& host, std::uint16_t onPort, NSError* errPtr) {
    return connectToHost(host, onPort, std::nullopt, -1, errPtr);
}

bool AsyncSocket::connectToHost(const std::string& host, std::uint16_t onPort, double withTimeout, NSError* errPtr) {
    return connectToHost(host, onPort, std::nullopt, withTimeout, errPtr);
}

bool AsyncSocket::connectToHost(const std::string& host, std::uint16_t onPort,
                                const std::optional<std::string>& viaInterface, double withTimeout, NSError* errPtr) {
    std::optional<NSError> error;
    // The arguments can be captured by reference because the call waits. As with accepting, errPtr
    // keeps its old value on success and may be null.
    onSocketQueueSync([&] { error = connector_.connectToHost(host, onPort, viaInterface, withTimeout); });
    if (error && errPtr) *errPtr = *error;
    return !error;
}

bool AsyncSocket::connectToAddress(const Bytes& remoteAddr, NSError* errPtr) {
    return connectToAddress(remoteAddr, std::nullopt, -1, errPtr);
}

bool AsyncSocket::connectToAddress(const Bytes& remoteAddr, double withTimeout, NSError* errPtr) {
    return connectToAddress(remoteAddr, std::nullopt, withTimeout, errPtr);
}

bool AsyncSocket::connectToAddress(const Bytes& remoteAddr, const std::optional<std::string>& viaInterface,
                                   double withTimeout, NSError* errPtr) {
    std::optional<NSError> error;
    onSocketQueueSync([&] { error = connector_.connectToAddress(remoteAddr, viaInterface, withTimeout); });
    if (error && errPtr) *errPtr = *error;
    return !error;
}

// ----- Reading, writing and TLS -----

void AsyncSocket::readDataWithTimeout(double timeout, long tag) { readDataWithTimeout(timeout, nullptr, 0, 0, tag); }

void AsyncSocket::readDataWithTimeout(double timeout, Buffer buffer, std::size_t bufferOffset, long tag) {
    readDataWithTimeout(timeout, std::move(buffer), bufferOffset, 0, tag);
}

void AsyncSocket::readDataWithTimeout(double timeout, Buffer buffer, std::size_t bufferOffset, std::size_t maxLength,
                                      long tag) {
    // An offset past the end is dropped without a delegate call. An offset equal to the size is
    // valid and appends; without a buffer only 0 passes. The check must precede the move of the
    // buffer below.
    if (bufferOffset > (buffer ? buffer->size() : 0)) return;
    queueRead(
        std::make_shared<AsyncReadPacket>(std::move(buffer), bufferOffset, maxLength, timeout, 0, std::nullopt, tag));
}

void AsyncSocket::readDataToLength(std::size_t length, double withTimeout, long tag) {
    readDataToLength(length, withTimeout, nullptr, 0, tag);
}

void AsyncSocket::readDataToLength(std::size_t length, double withTimeout, Buffer buffer, std::size_t bufferOffset,
                                   long tag) {
    // Zero cannot be queued: a packet with readLength 0 and no terminator is an available-data
    // read, which would take whatever arrives.
    if (length == 0) return;
    if (bufferOffset > (buffer ? buffer->size() : 0)) return;
    queueRead(
        std::make_shared<AsyncReadPacket>(std::move(buffer), bufferOffset, 0, withTimeout, length, std::nullopt, tag));
}

void AsyncSocket::readDataToData(Bytes data, double withTimeout, long tag) {
    readDataToData(std::move(data), withTimeout, nullptr, 0, 0, tag);
}

void AsyncSocket::readDataToData(Bytes data, double withTimeout, Buffer buffer, std::size_t bufferOffset, long tag) {
    readDataToData(std::move(data), withTimeout, std::move(buffer), bufferOffset, 0, tag);
}

void AsyncSocket::readDataToData(Bytes data, double withTimeout, std::size_t maxLength, long tag) {
    readDataToData(std::move(data), withTimeout, nullptr, 0, maxLength, tag);
}

void AsyncSocket::readDataToData(Bytes data, double withTimeout, Buffer buffer, std::size_t bufferOffset,
                                 std::size_t maxLength, long tag) {
    // The packet's search subtracts 1 from the terminator's length, so an empty one must never
    // reach it.
    if (data.empty()) return;
    if (bufferOffset > (buffer ? buffer->size() : 0)) return;
    // Such a read could never complete: a limit of 1 has no room for "\r\n". A maxLength of 0
    // means no limit.
    if (maxLength > 0 && maxLength < data.size()) return;
    queueRead(std::make_shared<AsyncReadPacket>(std::move(buffer), bufferOffset, maxLength, withTimeout, 0,
                                                std::move(data), tag));
}

void AsyncSocket::queueRead(std::shared_ptr<AsyncReadPacket> packet) {
    onSocketQueueAsync([this, packet = std::move(packet)] {
        // Tested when the block runs, not when the read was requested. A read on a socket that is
        // not started, or after one of the delayed disconnects, is dropped silently and its tag is
        // never reported.
        if (!(flags_ & Flag::started) || (flags_ & Flag::readsWritesForbidden)) return;
        // The append comes first, so that the attempt to start a read can find this packet.
        reader_.append(packet);
        reader_.maybeDequeueRead();
    });
}

float AsyncSocket::progressOfReadReturningTag(long* tagPtr, std::uint64_t* donePtr, std::uint64_t* totalPtr) {
    // The reader fills the three results on the socket queue, and the caller waits, so they belong
    // to the same moment.
    return readOnSocketQueue([&] { return reader_.progressOfReadReturningTag(tagPtr, donePtr, totalPtr); });
}

// Shares the caller's bytes, so they must not be changed through another pointer while the write
// is pending. Null or empty data is dropped without a delegate call.
void AsyncSocket::writeData(std::shared_ptr<const Bytes> data, double withTimeout, long tag) {
    if (!data || data->empty()) return;
    auto packet = std::make_shared<AsyncWritePacket>(std::move(data), withTimeout, tag);
    onSocketQueueAsync([this, packet = std::move(packet)] {
        // Same rule as for reads: after a delayed disconnect was requested, only writes queued
        // earlier remain.
        if (!(flags_ & Flag::started) || (flags_ & Flag::readsWritesForbidden)) return;
        writer_.append(packet);
        writer_.maybeDequeueWrite();
    });
}

void AsyncSocket::writeData(Bytes data, double withTimeout, long tag) {
    if (data.empty()) return;
    // Moves the bytes into shared storage, so the caller's own copy is free at once.
    writeData(std::make_shared<const Bytes>(std::move(data)), withTimeout, tag);
}

float AsyncSocket::progressOfWriteReturningTag(long* tagPtr, std::uint64_t* donePtr, std::uint64_t* totalPtr) {
    return readOnSocketQueue([&] { return writer_.progressOfWriteReturningTag(tagPtr, donePtr, totalPtr); });
}

// Wraps the settings in a marker packet, which is handed to the TLS part on the socket queue.
void AsyncSocket::startTLS(Dictionary tlsSettings) {
    auto marker = std::make_shared<AsyncSpecialPacket>(std::move(tlsSettings));
    onSocketQueueAsync([this, marker = std::move(marker)] {
        // Ignored without notice when the socket is not started, when an upgrade is already queued
        // or when a delayed disconnect has been requested.
        if (!(flags_ & Flag::started) || tls_.isQueued() || (flags_ & Flag::readsWritesForbidden)) return;
        tls_.queueUpgrade(marker);
    });
}

// ----- Closing -----

void AsyncSocket::disconnect() {
    // Waits, so the descriptors are closed on return, but the delegate hears of it later on its
    // own queue. Pending reads and writes are discarded, unlike with the delayed forms below.
    onSocketQueueSync([this] {
        if (flags_ & Flag::started) closeWithError(std::nullopt);
    });
}

void AsyncSocket::disconnectAfterReading() {
    onSocketQueueAsync([this] {
        if (!(flags_ & Flag::started)) return;
        // Refuses new requests but leaves the queued reads in place. The flags add up: calling
        // this and then disconnectAfterWriting makes the socket wait for both.
        flags_ |= Flag::readsWritesForbidden | Flag::disconnectAfterReads;
        // The reader may be idle already, in which case the socket closes right here.
        maybeClose();
    });
}

void AsyncSocket::disconnectAfterWriting() {
    onSocketQueueAsync([this] {
        if (!(flags_ & Flag::started)) return;
        flags_ |= Flag::readsWritesForbidden | Flag::disconnectAfterWrites;
        maybeClose();
    });
}

void AsyncSocket::disconnectAfterReadingAndWriting() {
    onSocketQueueAsync([this] {
        if (!(flags_ & Flag::started)) return;
        flags_ |= Flag::readsWritesForbidden | Flag::disconnectAfterReads | Flag::disconnectAfterWrites;
        maybeClose();
    });
}

// Closes once everything a delayed disconnect waits for is idle: both sides when both flags are
// set, otherwise the one named. With neither flag it does nothing, so it can be called at any time
// on the socket queue.
void AsyncSocket::maybeClose() {
    ASYNC_SOCKET_CHECK(isOnSocketQueue(), "Must be dispatched on socketQueue");
    bool shouldClose = false;
    if (flags_ & Flag::disconnectAfterReads)
        shouldClose = reader_.isIdle() && (!(flags_ & Flag::disconnectAfterWrites) || writer_.isIdle());
    else if (flags_ & Flag::disconnectAfterWrites)
        shouldClose = writer_.isIdle();
    if (shouldClose) closeWithError(std::nullopt);
}

// The common end for requested closes, failures and destruction. An empty error means that the
// close was asked for. Calling it again is harmless to the state, as the descriptors are then -1
// and the flags 0.
void AsyncSocket::closeWithError(std::optional<NSError> error) {
    ASYNC_SOCKET_CHECK(isOnSocketQueue(), "Must be dispatched on socketQueue");
    connector_.endConnectTimeout();
    // Requests go before the sources and descriptors, so none is left waiting for a descriptor
    // that is gone.
    reader_.dropRequests();
    writer_.dropRequests();
    streams_.close();
    // While the descriptor is still open: the TLS session may say goodbye through it.
    tls_.close();

    // Cancelling a source takes its descriptor out of the reactor at once, and no event
    // handler can be running (they run on this queue), so the descriptors close here: once
    // disconnect returns, the port is free again.
    acceptor_.close();
    reader_.closeSource();
    writer_.closeSource();
    if (socket4FD_ != -1) ::close(socket4FD_);
    if (socket6FD_ != -1) ::close(socket6FD_);
    // The system may give the same numbers to new files at once, so keeping them could close or
    // read a stranger's descriptor.
    socket4FD_ = socket6FD_ = -1;

    // Has to be saved before the flags are cleared, as it decides whether the delegate is told. A
    // socket that never started closes silently, and a repeated close sends no second event.
    const bool wasStarted = flags_ & Flag::started;
    // Also clears the ban on reads and writes and the delayed disconnects, so none of them carries
    // over to a later connection.
    flags_ = 0;
    if (wasStarted) {
        // Comes last, so a delegate that asks for the status finds the socket already closed.
        // During destruction notifyDelegate drops the event.
        notifyDelegate([error = std::move(error)](AsyncSocketDelegate& delegate, AsyncSocket& sock) {
            delegate.socketDidDisconnect(sock, error);
        });
    }
}

// ----- Connected descriptors -----

void AsyncSocket::setupReadAndWriteSourcesForNewlyConnectedSocket(int socketFD) {
    // Both sources watch the same descriptor, and closeWithError closes both of them before it
    // closes the descriptor.
    reader_.setupReadSource(socketFD);
    writer_.setupWriteSource(socketFD);
}

// ----- Status -----

bool AsyncSocket::isDisconnected() {
    // Not the opposite of isConnected: a socket that is started but has no connected flag yet
    // answers false to both.
    return readOnSocketQueue([this] { return !(flags_ & Flag::started); });
}

bool AsyncSocket::isConnected() {
    return readOnSocketQueue([this] { return (flags_ & Flag::connected) != 0; });
}

std::optional<std::string> AsyncSocket::connectedHost() {
    // The IPv4 descriptor has priority. Without it the IPv6 helper answers, even when neither
    // descriptor is open. The port and the local address are chosen the same way.
    return readOnSocketQueue([this] { return socket4FD_ != -1 ? connectedHost4() : connectedHost6(); });
}

std::uint16_t AsyncSocket::connectedPort() {
    return readOnSocketQueue([this] { return socket4FD_ != -1 ? connectedPort4() : connectedPort6(); });
}

std::optional<std::string> AsyncSocket::localHost() {
    return readOnSocketQueue([this] { return socket4FD_ != -1 ? localHost4() : localHost6(); });
}

std::uint16_t AsyncSocket::localPort() {
    return readOnSocketQueue([this] { return socket4FD_ != -1 ? localPort4() : localPort6(); });
}

bool AsyncSocket::isIPv4() {
    return readOnSocketQueue([this] { return socket4FD_ != -1; });
}

bool AsyncSocket::isIPv6() {
    // Independent of isIPv4: both are true while both descriptors are open.
    return readOnSocketQueue([this] { return socket6FD_ != -1; });
}

bool AsyncSocket::isSecure() {
    return readOnSocketQueue([this] { return tls_.isSecure(); });
}

// ----- Advanced -----

void AsyncSocket::performBlock(const std::function<void()>& block) { onSocketQueueSync(block); }

// Answers only on the socket queue, for instance inside performBlock. Elsewhere the socket could
// close before the caller used the number, so the result is -1 there.
int AsyncSocket::socketFD() { return isOnSocketQueue() ? connectionFD() : -1; }

int AsyncSocket::socket4FD() { return isOnSocketQueue() ? socket4FD_ : -1; }

int AsyncSocket::socket6FD() { return isOnSocketQueue() ? socket6FD_ : -1; }

// Null off the socket queue, for the same reason: the session could be closed while the caller
// holds the pointer.
SSLContext* AsyncSocket::sslContext() { return isOnSocketQueue() ? tls_.sslContext() : nullptr; }

// Off the socket queue this returns false without trying, so false does not always mean that the
// streams refused.
bool AsyncSocket::enableBackgroundingOnSocket() { return isOnSocketQueue() && streams_.enableBackgrounding(false); }

bool AsyncSocket::enableBackgroundingOnSocketWithCaveat() {
    return isOnSocketQueue() && streams_.enableBackgrounding(true);
}

// For a queue that the socket queue targets. Code running on it then counts as being on the socket
// queue and touches the state directly instead of waiting, which would deadlock. Marking an
// unrelated queue would break the rule that one block at a time uses the state.
void AsyncSocket::markSocketQueueTargetQueue(const DispatchQueuePtr& socketNewTargetQueue) {
    if (socketNewTargetQueue)
        socketNewTargetQueue->setSpecific(&isOnSocketQueueOrTargetQueueKey_,
                                          std::shared_ptr<void>(std::shared_ptr<void>(), this));
}

void AsyncSocket::unmarkSocketQueueTargetQueue(const DispatchQueuePtr& socketOldTargetQueue) {
    // Clearing the mark makes later calls from that queue hop to the socket queue again, so do
    // this once it is no longer the target.
    if (socketOldTargetQueue) socketOldTargetQueue->setSpecific(&isOnSocketQueueOrTargetQueueKey_, nullptr);
}
