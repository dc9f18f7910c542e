// Outgoing connections: to a host name or address text, looked up on a global queue, or to a
// socket address; optionally bound to a local interface; with an optional time-out. Every
// attempt carries the connectIndex it started with, and ending the attempt (connected, failed,
// timed out or closed) moves the index on, so a late result of an abandoned attempt is dropped.
//
// The connect itself never blocks: the descriptor is non-blocking and its writability is
// waited for on the socket queue, so nothing ever acts on a descriptor number that a close
// on the socket queue has released meanwhile.

#include <cerrno>
#include <cstring>
#include <string>

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "webserver/socket/AsyncSocket.h"
#include "webserver/socket/AsyncSocketChecks.h"
#include "webserver/socket/SocketAddressBytes.h"
#include "webserver/socket/AsyncSocketStreamPair.h"

namespace {

// Bytes too short to hold a sockaddr give AF_UNSPEC, which matches neither family in
// connectToAddress and so ends there as a bad parameter.
int familyOf(const Bytes& address) {
    if (address.size() < sizeof(sockaddr)) return AF_UNSPEC;
    sa_family_t family;
    std::memcpy(&family, address.data() + offsetof(sockaddr, sa_family), sizeof family);
    return family;
}

std::uint16_t portOfAddress(const Bytes& address) { return AsyncSocket::portFromAddress(address); }

}  // namespace

// ----- Starting -----

bool AsyncSocket::connectToHost(const std::string& host, std::uint16_t onPort, NSError* errPtr) {
    // A time-out of -1 means none: startConnectTimeout makes no timer for a negative value.
    return connectToHost(host, onPort, std::nullopt, -1, errPtr);
}

bool AsyncSocket::connectToHost(const std::string& host, std::uint16_t onPort, double withTimeout, NSError* errPtr) {
    return connectToHost(host, onPort, std::nullopt, withTimeout, errPtr);
}

bool AsyncSocket::connectToHost(const std::string& host, std::uint16_t onPort,
                                const std::optional<std::string>& viaInterface, double withTimeout, NSError* errPtr) {
    // The block below runs synchronously on the socket queue, so it can fill these locals by
    // reference. The caller's errPtr, which may be null, is written after the block and only on
    // failure.
    bool result = false;
    std::optional<NSError> error;
    onSocketQueueSync([&] {
        if (host.empty()) {
            error = badParamError(
                "Invalid host parameter (nil or \"\"). Should be a domain name or IP address string.");
            return;
        }
        NSError failure;
        if (!preConnectWithInterface(viaInterface, &failure)) {
            error = failure;
            return;
        }
        // Set before the lookup has an answer, so that a second connect call made meanwhile is
        // refused by preConnectWithInterface.
        flags_ |= Flag::started;
        // The resolver may take long: it runs off the socket queue, and does not keep a socket
        // that everyone else has dropped.
        DispatchQueue::global()->async(
            [weakSelf = weak_from_this(), aConnectIndex = connectIndex_, host = std::string(host), onPort] {
                // The index was copied on the socket queue when the attempt began. It travels with
                // the lookup, and lookupDidSucceed or lookupDidFail compares it with the current
                // one.
                lookup(weakSelf, aConnectIndex, host, onPort);
            });
        // The clock starts while the name is still being resolved, so the time-out covers the
        // lookup and the connect together.
        startConnectTimeout(withTimeout);
        result = true;
    });
    if (error && errPtr) *errPtr = *error;
    return result;
}

bool AsyncSocket::connectToAddress(const Bytes& remoteAddr, NSError* errPtr) {
    return connectToAddress(remoteAddr, std::nullopt, -1, errPtr);
}

bool AsyncSocket::connectToAddress(const Bytes& remoteAddr, double withTimeout, NSError* errPtr) {
    return connectToAddress(remoteAddr, std::nullopt, withTimeout, errPtr);
}

bool AsyncSocket::connectToAddress(const Bytes& remoteAddr, const std::optional<std::string>& viaInterface,
                                   double withTimeout, NSError* errPtr) {
    bool result = false;
    std::optional<NSError> error;
    onSocketQueueSync([&] {
        Bytes address4;
        Bytes address6;
        // Exactly one of the two addresses gets filled; the empty one tells connectWithAddress4
        // which family to use. The size must match exactly, so an IPv4 address with trailing bytes
        // is refused, although getHost would read it.
        const int family = familyOf(remoteAddr);
        if (family == AF_INET && remoteAddr.size() == sizeof(sockaddr_in)) {
            address4 = remoteAddr;
        } else if (family == AF_INET6 && remoteAddr.size() == sizeof(sockaddr_in6)) {
            address6 = remoteAddr;
        } else {
            error = badParamError("A valid IPv4 or IPv6 address was not given");
            return;
        }
        if ((config_ & Config::ipv4Disabled) && !address4.empty()) {
            error = badParamError("IPv4 has been disabled and an IPv4 address was passed.");
            return;
        }
        if ((config_ & Config::ipv6Disabled) && !address6.empty()) {
            error = badParamError("IPv6 has been disabled and an IPv6 address was passed.");
            return;
        }
        NSError failure;
        // The checks must come first: connectWithAddress4 opens a descriptor and reads the
        // interface addresses that preConnectWithInterface stores.
        if (!preConnectWithInterface(viaInterface, &failure) ||
            !connectWithAddress4(std::move(address4), std::move(address6), &failure)) {
            // preConnectWithInterface stores these only when an interface is named, so leftovers
            // would bind a later attempt that named none.
            connectInterface4_.clear();
            connectInterface6_.clear();
            error = failure;
            return;
        }
        // Reached only once the attempt is under way, so a refused call leaves the flag as it was.
        // A connect that finishes at once is posted to the queue, not handled inside
        // connectWithAddress4, which leaves room to set the flag and the timer first.
        flags_ |= Flag::started;
        startConnectTimeout(withTimeout);
        result = true;
    });
    if (error && errPtr) *errPtr = *error;
    return result;
}

bool AsyncSocket::preConnectWithInterface(const std::optional<std::string>& interface, NSError* errPtr) {
    // errPtr must not be null here, unlike in the public methods. Nothing of the socket is changed
    // until the last check has passed.
    ASYNC_SOCKET_CHECK(isOnSocketQueue(), "Must be dispatched on socketQueue");
    // The delegate is held weakly, so this also refuses a socket whose delegate was set but has
    // since been destroyed.
    if (delegate_.expired()) {
        *errPtr = badConfigError("Attempting to connect without a delegate. Set a delegate first.");
        return false;
    }
    if (!delegateQueue_) {
        *errPtr = badConfigError("Attempting to connect without a delegate queue. Set a delegate queue first.");
        return false;
    }
    if (flags_ & Flag::started) {
        *errPtr = badConfigError("Attempting to connect while connected or accepting connections. Disconnect first.");
        return false;
    }
    const bool ipv4Disabled = config_ & Config::ipv4Disabled;
    const bool ipv6Disabled = config_ & Config::ipv6Disabled;
    if (ipv4Disabled && ipv6Disabled) {
        *errPtr = badConfigError("Both IPv4 and IPv6 have been disabled. Must enable at least one protocol first.");
        return false;
    }
    if (interface) {
        Bytes interface4;
        Bytes interface6;
        // Port 0 unless the description names one ("lo:5000").
        getInterfaceAddress4(&interface4, &interface6, interface, 0);
        // Both results empty is the sign that the interface was not found; one of them empty just
        // means that it lacks that family.
        if (interface4.empty() && interface6.empty()) {
            *errPtr = badParamError("Unknown interface. Specify valid interface by name (e.g. \"en1\") or IP address.");
            return false;
        }
        // At least one address is present by now, so what is refused here is an interface with an
        // IPv4 address alone while IPv4 is disabled. The next check is the mirror case.
        if (ipv4Disabled && interface6.empty()) {
            *errPtr = badParamError("IPv4 has been disabled and specified interface doesn't support IPv6.");
            return false;
        }
        if (ipv6Disabled && interface4.empty()) {
            *errPtr = badParamError("IPv6 has been disabled and specified interface doesn't support IPv4.");
            return false;
        }
        connectInterface4_ = std::move(interface4);
        connectInterface6_ = std::move(interface6);
    }
    // Requests left from an earlier connection must not run on the new one. Those queued after
    // this point wait for didConnect.
    readQueue_.clear();
    writeQueue_.clear();
    return true;
}

// ----- Name lookup (off the socket queue) -----

void AsyncSocket::lookup(const std::weak_ptr<AsyncSocket>& weakSelf, int aConnectIndex, const std::string& host,
                         std::uint16_t port) {
    // Runs on a global queue, so it works on its arguments and locals alone and touches no state
    // of the socket. Results go back through the socket queue.
    Bytes address4;
    Bytes address6;
    std::optional<NSError> error;
    // These two names skip the resolver and yield both families, which leaves the choice to the
    // configuration, as with a looked-up name.
    if (host == "localhost" || host == "loopback") {
        sockaddr_in loopback4{};
        loopback4.sin_family = AF_INET;
        loopback4.sin_port = htons(port);
        loopback4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        sockaddr_in6 loopback6{};
        loopback6.sin6_family = AF_INET6;
        loopback6.sin6_port = htons(port);
        loopback6.sin6_addr = in6addr_loopback;
        address4 = addressBytes(loopback4);
        address6 = addressBytes(loopback6);
    } else {
        addrinfo hints{};
        // Asks for both families in one call. Fixing the type and protocol keeps the resolver from
        // listing the same address once for each kind of socket.
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_protocol = IPPROTO_TCP;
        addrinfo* results = nullptr;
        // The port goes in as the service text, such as "8080", so the resolver returns addresses
        // with the port already filled in.
        const int gai_error = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &results);
        if (gai_error != 0) {
            error = gaiError(gai_error);
        } else {
            // The first of each family, in the resolver's order.
            for (const addrinfo* entry = results; entry; entry = entry->ai_next) {
                const auto* bytes = reinterpret_cast<const std::uint8_t*>(entry->ai_addr);
                // The empty() tests keep the first hit: for results in the order IPv6 a, IPv4 b,
                // IPv4 c, this keeps a and b. The others are not tried if the connect fails.
                if (entry->ai_family == AF_INET && address4.empty() && entry->ai_addrlen == sizeof(sockaddr_in))
                    address4.assign(bytes, bytes + entry->ai_addrlen);
                else if (entry->ai_family == AF_INET6 && address6.empty() && entry->ai_addrlen == sizeof(sockaddr_in6))
                    address6.assign(bytes, bytes + entry->ai_addrlen);
            }
            freeaddrinfo(results);
            // An answer without a usable address counts as a failure, so lookupDidSucceed can rely
            // on having at least one.
            if (address4.empty() && address6.empty()) error = gaiError(EAI_FAIL);
        }
    }
    // Locked only after the slow part. If the socket is gone, the result is dropped; otherwise the
    // strong reference keeps it until the posted block has run.
    auto self = weakSelf.lock();
    if (!self) return;
    self->socketQueue_->async([self, aConnectIndex, address4 = std::move(address4), address6 = std::move(address6),
                               error = std::move(error)] {
        if (error)
            self->lookupDidFail(aConnectIndex, *error);
        else
            self->lookupDidSucceed(aConnectIndex, address4, address6);
    });
}

void AsyncSocket::lookupDidSucceed(int aConnectIndex, const Bytes& address4, const Bytes& address6) {
    if (aConnectIndex != connectIndex_) return;  // an abandoned attempt
    const bool ipv4Disabled = config_ & Config::ipv4Disabled;
    const bool ipv6Disabled = config_ & Config::ipv6Disabled;
    // connectToHost has long returned true, so from here on failures reach the user through
    // closeWithError instead of a return value.
    if (ipv4Disabled && address6.empty()) {
        closeWithError(otherError("IPv4 has been disabled and DNS lookup found no IPv6 address."));
        return;
    }
    if (ipv6Disabled && address4.empty()) {
        closeWithError(otherError("IPv6 has been disabled and DNS lookup found no IPv4 address."));
        return;
    }
    NSError failure;
    // Blanking a disabled family keeps connectWithAddress4 from picking it, since that method
    // looks at preferIPv6 but not at the disabled flags.
    if (!connectWithAddress4(ipv4Disabled ? Bytes{} : address4, ipv6Disabled ? Bytes{} : address6, &failure))
        closeWithError(failure);
}

void AsyncSocket::lookupDidFail(int aConnectIndex, const NSError& error) {
    if (aConnectIndex != connectIndex_) return;
    endConnectTimeout();
    closeWithError(error);
}

// ----- Connecting -----

bool AsyncSocket::connectWithAddress4(Bytes address4, Bytes address6, NSError* errPtr) {
    ASYNC_SOCKET_CHECK(isOnSocketQueue(), "Must be dispatched on socketQueue");
    // With both addresses present IPv4 is used, unless preferIPv6 is set. With one present that
    // one is used, whatever the preference. The caller must pass at least one.
    const bool useIPv6 = address4.empty() || ((config_ & Config::preferIPv6) && !address6.empty());
    const Bytes& address = useIPv6 ? address6 : address4;
    const Bytes& interface = useIPv6 ? connectInterface6_ : connectInterface4_;
    // A reference to the member, so the new descriptor is stored in the socket at once and the
    // failed bind below can reset it to -1, the mark for no descriptor.
    int& socketFD = useIPv6 ? socket6FD_ : socket4FD_;

    socketFD = ::socket(useIPv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (socketFD == -1) {
        *errPtr = errnoErrorWithReason("Error in socket() function");
        return false;
    }
    if (!interface.empty()) {
        const int on = 1;
        // With a fixed local port, bind could otherwise fail while an earlier connection from that
        // port lingers in TIME_WAIT. With port 0 the system picks a free one.
        if (portOfAddress(interface) != 0) setsockopt(socketFD, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        // Must precede connect, which would otherwise choose the local address itself. On failure
        // the error is built before close, as close may change errno.
        if (bind(socketFD, reinterpret_cast<const sockaddr*>(interface.data()), socklen_t(interface.size())) == -1) {
            *errPtr = errnoErrorWithReason("Error in bind() function");
            ::close(socketFD);
            socketFD = -1;
            return false;
        }
    }
    // No SIGPIPE option on Linux: every write goes out with MSG_NOSIGNAL instead.

    const int aConnectIndex = connectIndex_;
    if (::connect(socketFD, reinterpret_cast<const sockaddr*>(address.data()), socklen_t(address.size())) == 0) {
        socketQueue_->async([self = shared_from_this(), aConnectIndex] { self->didConnect(aConnectIndex); });
        return true;
    }
    // EINPROGRESS is the normal answer of a non-blocking connect and leads on to the write source
    // below.
    if (errno != EINPROGRESS) {
        // Reported like a connect that failed later: the attempt itself has started.
        socketQueue_->async([self = shared_from_this(), aConnectIndex,
                             error = errnoErrorWithReason("Error in connect() function")] {
            self->didNotConnect(aConnectIndex, error);
        });
        return true;
    }
    // The descriptor becomes writable when the connect ends, whether it succeeded or failed, so
    // the handler has to ask which it was.
    connectSource_ = DispatchSource::write(socketFD, socketQueue_);
    connectSource_->setEventHandler([weakSelf = weak_from_this(), aConnectIndex, socketFD] {
        auto self = weakSelf.lock();
        // Checked before the descriptor number is used: an ended attempt may have closed it, and
        // the number may belong to something else by now.
        if (!self || aConnectIndex != self->connectIndex_) return;
        int failure = 0;
        socklen_t length = sizeof failure;
        // SO_ERROR holds the outcome: 0 for a connection, or a code such as ECONNREFUSED. If the
        // query itself fails, its errno is taken as the outcome.
        if (getsockopt(socketFD, SOL_SOCKET, SO_ERROR, &failure, &length) == -1) failure = errno;
        if (failure == 0) {
            self->didConnect(aConnectIndex);
        } else {
            // errnoErrorWithReason takes no code, so the failure is handed over in errno.
            errno = failure;
            self->didNotConnect(aConnectIndex, errnoErrorWithReason("Error in connect() function"));
        }
    });
    connectSource_->resume();
    return true;
}

void AsyncSocket::didConnect(int aConnectIndex) {
    if (aConnectIndex != connectIndex_) return;
    flags_ |= Flag::connected;
    // Also stops watching for the connect: the write source below takes the descriptor over.
    endConnectTimeout();
    // Taken after endConnectTimeout has moved the index on, so it marks this connection rather
    // than the attempt. With aConnectIndex 4 it would be 5, and comparing against 4 would skip the
    // stream setup.
    const int setupIndex = connectIndex_;
    const int socketFD = socket4FD_ != -1 ? socket4FD_ : socket6FD_;
    // Read here on the socket queue and copied into the delegate's block, which then needs no
    // access to the descriptor.
    const std::string host = (socket4FD_ != -1 ? connectedHost4() : connectedHost6()).value_or("");
    const std::uint16_t port = socket4FD_ != -1 ? connectedPort4() : connectedPort6();

    // The stream pair, first half: made and told which events to report.
    if (!createReadAndWriteStream()) {
        closeWithError(otherError("Error creating CFStreams"));
        return;
    }
    if (!streamPair_->setClient(false)) {
        closeWithError(otherError("Error in CFStreamSetClient"));
        return;
    }
    // Second half, unless the socket has closed (or begun again) since.
    auto finishStreamSetup = [this, setupIndex] {
        if (connectIndex_ != setupIndex) return;
        if (!addStreamsToRunLoop()) {
            closeWithError(otherError("Error in CFStreamScheduleWithRunLoop"));
            return;
        }
        if (!openStreams()) closeWithError(otherError("Error creating CFStreams"));
    };
    auto delegate = delegate_.lock();
    if (delegateQueue_ && delegate && !destroying_) {
        // The delegate hears of the connection before the streams are scheduled and opened. The
        // strong self also keeps alive the bare this inside finishStreamSetup.
        delegateQueue_->async([self = shared_from_this(), delegate, host, port, finishStreamSetup] {
            delegate->socketDidConnectToHost(*self, host, port);
            self->socketQueue_->async([self, finishStreamSetup] { finishStreamSetup(); });
        });
    } else {
        finishStreamSetup();
        // Without a delegate the setup ran right here and may have closed the socket, in which
        // case the descriptor must not be handed to new sources.
        if (!(flags_ & Flag::connected)) return;
    }
    // The descriptor has been non-blocking since it was made.
    setupReadAndWriteSourcesForNewlyConnectedSocket(socketFD);
    // Starts requests that were queued while the connection was still being made.
    maybeDequeueRead();
    maybeDequeueWrite();
}

void AsyncSocket::didNotConnect(int aConnectIndex, const NSError& error) {
    if (aConnectIndex != connectIndex_) return;
    closeWithError(error);
}

// ----- Time-out -----

void AsyncSocket::startConnectTimeout(double timeout) {
    // 0 is not negative, so it does start a timer, one that is due at once.
    if (timeout < 0) return;
    connectTimer_ = DispatchSource::timer(socketQueue_);
    connectTimer_->setEventHandler([weakSelf = weak_from_this()] {
        if (auto self = weakSelf.lock()) self->doConnectTimeout();
    });
    connectTimer_->setTimer(timeout);
    connectTimer_->resume();
}

void AsyncSocket::doConnectTimeout() {
    // Ends the attempt before closing, so that a lookup or connect result already waiting on the
    // queue finds a newer index and is dropped.
    endConnectTimeout();
    closeWithError(connectTimeoutError());
}
