#include "webserver/socket/AsyncSocket.h"

#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/dispatch/QueueFrame.h"
#include "platform/foundation/NSException.h"
#include "webserver/socket/AsyncReadPacket.h"
#include "webserver/socket/AsyncSocketChecks.h"
#include "webserver/socket/AsyncSocketStreamPair.h"
#include "webserver/socket/AsyncWritePacket.h"
#include "webserver/socket/SSLContext.h"

namespace {

bool isGlobalQueue(const DispatchQueuePtr& queue) {
    for (auto priority : {DispatchQueue::Priority::High, DispatchQueue::Priority::Default, DispatchQueue::Priority::Low,
                          DispatchQueue::Priority::Background})
        if (queue == DispatchQueue::global(priority)) return true;
    return false;
}

// The socket address of one side of a descriptor; empty when there is none.
Bytes addressOf(int fd, bool peer) {
    if (fd < 0) return {};
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    const int result = peer ? getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length)
                            : getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    if (result != 0) return {};
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&address);
    return Bytes(bytes, bytes + length);
}

}  // namespace

// ----- Creation -----

AsyncSocket::AsyncSocket(std::weak_ptr<AsyncSocketDelegate> delegate, DispatchQueuePtr delegateQueue,
                         DispatchQueuePtr socketQueue)
    : delegate_(std::move(delegate)), delegateQueue_(std::move(delegateQueue)), preBuffer_(4096) {
    if (socketQueue) {
        if (isGlobalQueue(socketQueue))
            NSException::raise(NSInternalInconsistencyException,
                               "The given socketQueue parameter must not be a concurrent queue.");
        socketQueue_ = std::move(socketQueue);
    } else {
        socketQueue_ = DispatchQueue::serial("AsyncSocket");
    }
}

AsyncSocketPtr AsyncSocket::initWithDelegate(std::weak_ptr<AsyncSocketDelegate> delegate,
                                             DispatchQueuePtr delegateQueue, DispatchQueuePtr socketQueue) {
    return AsyncSocketPtr(new AsyncSocket(std::move(delegate), std::move(delegateQueue), std::move(socketQueue)));
}

AsyncSocketPtr AsyncSocket::initWithSocketQueue(DispatchQueuePtr socketQueue) {
    return initWithDelegate({}, nullptr, std::move(socketQueue));
}

AsyncSocketPtr AsyncSocket::init() { return initWithDelegate({}, nullptr, nullptr); }

AsyncSocket::~AsyncSocket() {
    auto close = [this] {
        destroying_ = true;
        closeWithError(std::nullopt);
    };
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

void AsyncSocket::onSocketQueueSync(const std::function<void()>& block) {
    if (isOnSocketQueue())
        block();
    else
        socketQueue_->sync(block);
}

void AsyncSocket::onSocketQueueAsync(std::function<void()> block) {
    if (isOnSocketQueue()) {
        block();
        return;
    }
    socketQueue_->async([self = shared_from_this(), block = std::move(block)] { block(); });
}

void AsyncSocket::notifyDelegate(std::function<void(AsyncSocketDelegate&, AsyncSocket&)> call) {
    if (!delegateQueue_ || destroying_) return;
    auto delegate = delegate_.lock();
    if (!delegate) return;
    delegateQueue_->async([self = shared_from_this(), delegate = std::move(delegate), call = std::move(call)] {
        call(*delegate, *self);
    });
}

// ----- Delegate and configuration -----

std::shared_ptr<AsyncSocketDelegate> AsyncSocket::delegate() {
    std::shared_ptr<AsyncSocketDelegate> result;
    onSocketQueueSync([&] { result = delegate_.lock(); });
    return result;
}

void AsyncSocket::setDelegate(std::weak_ptr<AsyncSocketDelegate> delegate) {
    onSocketQueueAsync([this, delegate = std::move(delegate)] { delegate_ = delegate; });
}

void AsyncSocket::synchronouslySetDelegate(std::weak_ptr<AsyncSocketDelegate> delegate) {
    onSocketQueueSync([&] { delegate_ = std::move(delegate); });
}

DispatchQueuePtr AsyncSocket::delegateQueue() {
    DispatchQueuePtr result;
    onSocketQueueSync([&] { result = delegateQueue_; });
    return result;
}

void AsyncSocket::setDelegateQueue(DispatchQueuePtr delegateQueue) {
    onSocketQueueAsync([this, delegateQueue = std::move(delegateQueue)] { delegateQueue_ = delegateQueue; });
}

void AsyncSocket::synchronouslySetDelegateQueue(DispatchQueuePtr delegateQueue) {
    onSocketQueueSync([&] { delegateQueue_ = std::move(delegateQueue); });
}

void AsyncSocket::getDelegate(std::shared_ptr<AsyncSocketDelegate>* delegatePtr, DispatchQueuePtr* delegateQueuePtr) {
    onSocketQueueSync([&] {
        if (delegatePtr) *delegatePtr = delegate_.lock();
        if (delegateQueuePtr) *delegateQueuePtr = delegateQueue_;
    });
}

void AsyncSocket::setDelegate(std::weak_ptr<AsyncSocketDelegate> delegate, DispatchQueuePtr delegateQueue) {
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

bool AsyncSocket::isIPv4Enabled() {
    bool result = false;
    onSocketQueueSync([&] { result = !(config_ & Config::ipv4Disabled); });
    return result;
}

void AsyncSocket::setIPv4Enabled(bool flag) {
    onSocketQueueAsync([this, flag] {
        if (flag)
            config_ &= ~Config::ipv4Disabled;
        else
            config_ |= Config::ipv4Disabled;
    });
}

bool AsyncSocket::isIPv6Enabled() {
    bool result = false;
    onSocketQueueSync([&] { result = !(config_ & Config::ipv6Disabled); });
    return result;
}

void AsyncSocket::setIPv6Enabled(bool flag) {
    onSocketQueueAsync([this, flag] {
        if (flag)
            config_ &= ~Config::ipv6Disabled;
        else
            config_ |= Config::ipv6Disabled;
    });
}

bool AsyncSocket::isIPv4PreferredOverIPv6() {
    bool result = false;
    onSocketQueueSync([&] { result = !(config_ & Config::preferIPv6); });
    return result;
}

void AsyncSocket::setPreferIPv4OverIPv6(bool flag) {
    onSocketQueueAsync([this, flag] {
        if (flag)
            config_ &= ~Config::preferIPv6;
        else
            config_ |= Config::preferIPv6;
    });
}

bool AsyncSocket::autoDisconnectOnClosedReadStream() {
    bool result = false;
    onSocketQueueSync([&] { result = !(config_ & Config::allowHalfDuplex); });
    return result;
}

void AsyncSocket::setAutoDisconnectOnClosedReadStream(bool flag) {
    onSocketQueueAsync([this, flag] {
        if (flag)
            config_ &= ~Config::allowHalfDuplex;
        else
            config_ |= Config::allowHalfDuplex;
    });
}

Value AsyncSocket::userData() {
    Value result;
    onSocketQueueSync([&] { result = userData_; });
    return result;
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

// ----- Closing -----

void AsyncSocket::disconnect() {
    onSocketQueueSync([this] {
        if (flags_ & Flag::started) closeWithError(std::nullopt);
    });
}

void AsyncSocket::disconnectAfterReading() {
    onSocketQueueAsync([this] {
        if (!(flags_ & Flag::started)) return;
        flags_ |= Flag::readsWritesForbidden | Flag::disconnectAfterReads;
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

void AsyncSocket::maybeClose() {
    ASYNC_SOCKET_CHECK(isOnSocketQueue(), "Must be dispatched on socketQueue");
    bool shouldClose = false;
    if (flags_ & Flag::disconnectAfterReads) {
        if (readQueue_.empty() && !currentRead_) {
            shouldClose = !(flags_ & Flag::disconnectAfterWrites) || (writeQueue_.empty() && !currentWrite_);
        }
    } else if (flags_ & Flag::disconnectAfterWrites) {
        shouldClose = writeQueue_.empty() && !currentWrite_;
    }
    if (shouldClose) closeWithError(std::nullopt);
}

void AsyncSocket::closeWithError(std::optional<NSError> error) {
    ASYNC_SOCKET_CHECK(isOnSocketQueue(), "Must be dispatched on socketQueue");
    connector_.endConnectTimeout();
    if (currentRead_) endCurrentRead();
    if (currentWrite_) endCurrentWrite();
    readQueue_.clear();
    writeQueue_.clear();
    // Their timers go with them, here on the socket queue where they fire.
    readDeadline_.reset();
    writeDeadline_.reset();
    preBuffer_.reset();
    // While the descriptor is still open: the TLS session may say goodbye through it.
    closeStreamsAndSSL();

    // Cancelling a source takes its descriptor out of the reactor at once, and no event
    // handler can be running (they run on this queue), so the descriptors close here: once
    // disconnect returns, the port is free again.
    acceptor_.close();
    for (DispatchSourcePtr* source : {&readSource_, &writeSource_}) {
        if (!*source) continue;
        (*source)->cancel();
        *source = nullptr;
    }
    if (socket4FD_ != -1) ::close(socket4FD_);
    if (socket6FD_ != -1) ::close(socket6FD_);
    socket4FD_ = socket6FD_ = -1;

    const bool wasStarted = flags_ & Flag::started;
    socketFDBytesAvailable_ = 0;
    flags_ = 0;
    if (wasStarted) {
        notifyDelegate([error = std::move(error)](AsyncSocketDelegate& delegate, AsyncSocket& sock) {
            delegate.socketDidDisconnect(sock, error);
        });
    }
}

// ----- Connected descriptors -----

namespace {

// No bytes counted is end of file only when the peer really closed (or the socket failed);
// readiness measured after another read emptied the socket says nothing.
bool peerHasClosed(int socketFD) {
    char probe;
    const ssize_t result = ::recv(socketFD, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
    return result == 0 || (result < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

}  // namespace

void AsyncSocket::setupReadAndWriteSourcesForNewlyConnectedSocket(int socketFD) {
    readSource_ = DispatchSource::read(socketFD, socketQueue_);
    writeSource_ = DispatchSource::write(socketFD, socketQueue_);
    std::weak_ptr<AsyncSocket> weak = weak_from_this();
    readSource_->setEventHandler([weak, source = readSource_.get(), socketFD] {
        auto self = weak.lock();
        if (!self) return;
        self->socketFDBytesAvailable_ = source->data();
        if (self->socketFDBytesAvailable_ > 0)
            self->doReadData();
        else if (peerHasClosed(socketFD))
            self->doReadEOF();
        // Else the readiness was stale: a read queued since took the bytes it announced.
    });
    writeSource_->setEventHandler([weak] {
        auto self = weak.lock();
        if (!self) return;
        self->flags_ |= Flag::canAcceptBytes;
        self->doWriteData();
    });
    socketFDBytesAvailable_ = 0;
    flags_ &= ~Flag::readSourceSuspended;
    readSource_->resume();
    // Left suspended until a write needs it.
    flags_ |= Flag::canAcceptBytes | Flag::writeSourceSuspended;
}

void AsyncSocket::suspendReadSource() {
    if (!readSource_ || (flags_ & Flag::readSourceSuspended)) return;
    readSource_->suspend();
    flags_ |= Flag::readSourceSuspended;
}

void AsyncSocket::resumeReadSource() {
    if (!readSource_ || !(flags_ & Flag::readSourceSuspended)) return;
    readSource_->resume();
    flags_ &= ~Flag::readSourceSuspended;
}

void AsyncSocket::suspendWriteSource() {
    if (!writeSource_ || (flags_ & Flag::writeSourceSuspended)) return;
    writeSource_->suspend();
    flags_ |= Flag::writeSourceSuspended;
}

void AsyncSocket::resumeWriteSource() {
    if (!writeSource_ || !(flags_ & Flag::writeSourceSuspended)) return;
    writeSource_->resume();
    flags_ &= ~Flag::writeSourceSuspended;
}

// ----- Status -----

bool AsyncSocket::isDisconnected() {
    bool result = false;
    onSocketQueueSync([&] { result = !(flags_ & Flag::started); });
    return result;
}

bool AsyncSocket::isConnected() {
    bool result = false;
    onSocketQueueSync([&] { result = flags_ & Flag::connected; });
    return result;
}

std::optional<std::string> AsyncSocket::connectedHost() {
    std::optional<std::string> result;
    onSocketQueueSync([&] { result = socket4FD_ != -1 ? connectedHost4() : connectedHost6(); });
    return result;
}

std::uint16_t AsyncSocket::connectedPort() {
    std::uint16_t result = 0;
    onSocketQueueSync([&] { result = socket4FD_ != -1 ? connectedPort4() : connectedPort6(); });
    return result;
}

std::optional<std::string> AsyncSocket::localHost() {
    std::optional<std::string> result;
    onSocketQueueSync([&] { result = socket4FD_ != -1 ? localHost4() : localHost6(); });
    return result;
}

std::uint16_t AsyncSocket::localPort() {
    std::uint16_t result = 0;
    onSocketQueueSync([&] { result = socket4FD_ != -1 ? localPort4() : localPort6(); });
    return result;
}

std::optional<Bytes> AsyncSocket::connectedAddress() {
    std::optional<Bytes> result;
    onSocketQueueSync([&] {
        Bytes address = addressOf(socket6FD_ != -1 ? socket6FD_ : socket4FD_, true);
        if (!address.empty()) result = std::move(address);
    });
    return result;
}

std::optional<Bytes> AsyncSocket::localAddress() {
    std::optional<Bytes> result;
    onSocketQueueSync([&] {
        Bytes address = addressOf(socket6FD_ != -1 ? socket6FD_ : socket4FD_, false);
        if (!address.empty()) result = std::move(address);
    });
    return result;
}

bool AsyncSocket::isIPv4() {
    bool result = false;
    onSocketQueueSync([&] { result = socket4FD_ != -1; });
    return result;
}

bool AsyncSocket::isIPv6() {
    bool result = false;
    onSocketQueueSync([&] { result = socket6FD_ != -1; });
    return result;
}

bool AsyncSocket::isSecure() {
    bool result = false;
    onSocketQueueSync([&] { result = flags_ & Flag::secure; });
    return result;
}

std::optional<std::string> AsyncSocket::connectedHost4() { return hostFromAddress(addressOf(socket4FD_, true)); }
std::optional<std::string> AsyncSocket::connectedHost6() { return hostFromAddress(addressOf(socket6FD_, true)); }
std::uint16_t AsyncSocket::connectedPort4() { return portFromAddress(addressOf(socket4FD_, true)); }
std::uint16_t AsyncSocket::connectedPort6() { return portFromAddress(addressOf(socket6FD_, true)); }
std::optional<std::string> AsyncSocket::localHost4() { return hostFromAddress(addressOf(socket4FD_, false)); }
std::optional<std::string> AsyncSocket::localHost6() { return hostFromAddress(addressOf(socket6FD_, false)); }
std::uint16_t AsyncSocket::localPort4() { return portFromAddress(addressOf(socket4FD_, false)); }
std::uint16_t AsyncSocket::localPort6() { return portFromAddress(addressOf(socket6FD_, false)); }

// ----- Advanced -----

void AsyncSocket::performBlock(const std::function<void()>& block) { onSocketQueueSync(block); }

int AsyncSocket::socketFD() {
    if (!isOnSocketQueue()) return -1;
    return socket4FD_ != -1 ? socket4FD_ : socket6FD_;
}

int AsyncSocket::socket4FD() { return isOnSocketQueue() ? socket4FD_ : -1; }

int AsyncSocket::socket6FD() { return isOnSocketQueue() ? socket6FD_ : -1; }

void AsyncSocket::markSocketQueueTargetQueue(const DispatchQueuePtr& socketNewTargetQueue) {
    if (socketNewTargetQueue)
        socketNewTargetQueue->setSpecific(&isOnSocketQueueOrTargetQueueKey_,
                                          std::shared_ptr<void>(std::shared_ptr<void>(), this));
}

void AsyncSocket::unmarkSocketQueueTargetQueue(const DispatchQueuePtr& socketOldTargetQueue) {
    if (socketOldTargetQueue) socketOldTargetQueue->setSpecific(&isOnSocketQueueOrTargetQueueKey_, nullptr);
}

// ----- Class utilities -----

std::string AsyncSocket::hostFromSockaddr4(const sockaddr_in& pSockaddr4) {
    char text[INET_ADDRSTRLEN] = {};
    if (!inet_ntop(AF_INET, &pSockaddr4.sin_addr, text, sizeof text)) return {};
    return text;
}

std::string AsyncSocket::hostFromSockaddr6(const sockaddr_in6& pSockaddr6) {
    char text[INET6_ADDRSTRLEN] = {};
    if (!inet_ntop(AF_INET6, &pSockaddr6.sin6_addr, text, sizeof text)) return {};
    return text;
}

std::uint16_t AsyncSocket::portFromSockaddr4(const sockaddr_in& pSockaddr4) { return ntohs(pSockaddr4.sin_port); }

std::uint16_t AsyncSocket::portFromSockaddr6(const sockaddr_in6& pSockaddr6) { return ntohs(pSockaddr6.sin6_port); }

bool AsyncSocket::getHost(std::string* hostPtr, std::uint16_t* portPtr, const Bytes& fromAddress) {
    if (fromAddress.size() < sizeof(sockaddr_in)) return false;
    sa_family_t family;
    std::memcpy(&family, fromAddress.data() + offsetof(sockaddr, sa_family), sizeof family);
    if (family == AF_INET) {
        sockaddr_in address;
        std::memcpy(&address, fromAddress.data(), sizeof address);
        if (hostPtr) *hostPtr = hostFromSockaddr4(address);
        if (portPtr) *portPtr = portFromSockaddr4(address);
        return true;
    }
    if (family == AF_INET6 && fromAddress.size() >= sizeof(sockaddr_in6)) {
        sockaddr_in6 address;
        std::memcpy(&address, fromAddress.data(), sizeof address);
        if (hostPtr) *hostPtr = hostFromSockaddr6(address);
        if (portPtr) *portPtr = portFromSockaddr6(address);
        return true;
    }
    return false;
}

std::optional<std::string> AsyncSocket::hostFromAddress(const Bytes& address) {
    std::string host;
    if (!getHost(&host, nullptr, address)) return std::nullopt;
    return host;
}

std::uint16_t AsyncSocket::portFromAddress(const Bytes& address) {
    std::uint16_t port = 0;
    return getHost(nullptr, &port, address) ? port : 0;
}

Bytes AsyncSocket::CRLFData() { return {0x0D, 0x0A}; }
Bytes AsyncSocket::CRData() { return {0x0D}; }
Bytes AsyncSocket::LFData() { return {0x0A}; }
Bytes AsyncSocket::ZeroData() { return {0x00}; }
