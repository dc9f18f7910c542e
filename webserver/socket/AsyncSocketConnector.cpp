/*
 * Makes outgoing connections for the AsyncSocket it refers to, either by looking a host name up
 * first or straight from socket address bytes. Both ways check the socket's state, then open a
 * non-blocking descriptor and wait for it to become writable; the streams and the read and write
 * sources are set up after that. Apart from the lookup and the delegate call, the work belongs on
 * the socket queue, which guards the state shared with the socket. Each attempt carries a copy of
 * connectIndex_, and endConnectTimeout raises that counter so that late results are dropped.
 */
#include "webserver/socket/AsyncSocketConnector.h"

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
#include "webserver/socket/AsyncSocketAcceptor.h"
#include "webserver/socket/AsyncSocketChecks.h"
#include "webserver/socket/SocketAddressBytes.h"

namespace {

int familyOf(const Bytes& address) {
    // The size is checked before the family is read, so an empty or cut-off buffer yields
    // AF_UNSPEC instead of a read past its end.
    if (address.size() < sizeof(sockaddr)) return AF_UNSPEC;
    sa_family_t family;
    std::memcpy(&family, address.data() + offsetof(sockaddr, sa_family), sizeof family);
    return family;
}

std::uint16_t portOfAddress(const Bytes& address) { return AsyncSocket::portFromAddress(address); }

}  // namespace

// ----- Starting -----

std::optional<NSError> AsyncSocketConnector::connectToHost(const std::string& host, std::uint16_t port,
                                                           const std::optional<std::string>& viaInterface,
                                                           double timeout) {
    // An error returned from here means that no attempt began: no flag is set and no timer runs.
    // Later failures go to closeWithError instead.
    if (host.empty())
        return AsyncSocketErrors::badParamError(
            "Invalid host parameter (nil or \"\"). Should be a domain name or IP address string.");
    NSError failure;
    if (!preConnectWithInterface(viaInterface, &failure)) return failure;
    // Marks the socket as taken while the name is being resolved; another connect is then turned
    // away by preConnectWithInterface.
    socket_.flags_ |= AsyncSocket::Flag::started;
    // The resolver may take long: it runs off the socket queue, and does not keep a socket
    // that everyone else has dropped.
    DispatchQueue::global()->async([weakSelf = socket_.weak_from_this(), aConnectIndex = connectIndex_,
                                    host = std::string(host), port] { lookup(weakSelf, aConnectIndex, host, port); });
    // A lookup that is faster than this line does no harm: its result is posted to the socket
    // queue and waits for the current block to end.
    startConnectTimeout(timeout);
    return std::nullopt;
}

std::optional<NSError> AsyncSocketConnector::connectToAddress(const Bytes& remoteAddr,
                                                              const std::optional<std::string>& viaInterface,
                                                              double timeout) {
    Bytes address4;
    Bytes address6;
    const int family = familyOf(remoteAddr);
    // Requires the exact structure size for the family. A family of AF_INET with 28 bytes is
    // refused rather than cut down to 16.
    if (family == AF_INET && remoteAddr.size() == sizeof(sockaddr_in))
        address4 = remoteAddr;
    else if (family == AF_INET6 && remoteAddr.size() == sizeof(sockaddr_in6))
        address6 = remoteAddr;
    else
        return AsyncSocketErrors::badParamError("A valid IPv4 or IPv6 address was not given");
    if ((socket_.config_ & AsyncSocket::Config::ipv4Disabled) && !address4.empty())
        return AsyncSocketErrors::badParamError("IPv4 has been disabled and an IPv4 address was passed.");
    if ((socket_.config_ & AsyncSocket::Config::ipv6Disabled) && !address6.empty())
        return AsyncSocketErrors::badParamError("IPv6 has been disabled and an IPv6 address was passed.");
    NSError failure;
    // The order matters, since the first call validates and stores the local addresses that the
    // second one binds to. A failure of either clears them, so they cannot leak into a later
    // attempt without an interface.
    if (!preConnectWithInterface(viaInterface, &failure) ||
        !connectWithAddress4(std::move(address4), std::move(address6), &failure)) {
        connectInterface4_.clear();
        connectInterface6_.clear();
        return failure;
    }
    // Set last, so a failed socket() or bind() leaves the socket free to try again. An immediate
    // connect result is posted, and so finds the flag already set.
    socket_.flags_ |= AsyncSocket::Flag::started;
    startConnectTimeout(timeout);
    return std::nullopt;
}

bool AsyncSocketConnector::preConnectWithInterface(const std::optional<std::string>& interface, NSError* errPtr) {
    ASYNC_SOCKET_CHECK(socket_.isOnSocketQueue(), "Must be dispatched on socketQueue");
    // expired() catches both a delegate never set and one destroyed since, as the socket does not
    // own it.
    if (socket_.delegate_.expired()) {
        *errPtr = AsyncSocketErrors::badConfigError("Attempting to connect without a delegate. Set a delegate first.");
        return false;
    }
    if (!socket_.delegateQueue_) {
        *errPtr = AsyncSocketErrors::badConfigError(
            "Attempting to connect without a delegate queue. Set a delegate queue first.");
        return false;
    }
    if (socket_.flags_ & AsyncSocket::Flag::started) {
        *errPtr = AsyncSocketErrors::badConfigError(
            "Attempting to connect while connected or accepting connections. Disconnect first.");
        return false;
    }
    const bool ipv4Disabled = socket_.config_ & AsyncSocket::Config::ipv4Disabled;
    const bool ipv6Disabled = socket_.config_ & AsyncSocket::Config::ipv6Disabled;
    if (ipv4Disabled && ipv6Disabled) {
        *errPtr = AsyncSocketErrors::badConfigError(
            "Both IPv4 and IPv6 have been disabled. Must enable at least one protocol first.");
        return false;
    }
    // Without an interface the stored local addresses are left alone. They are empty by then,
    // because endConnectTimeout and the failure path of connectToAddress clear them.
    if (interface) {
        Bytes interface4;
        Bytes interface6;
        // Port 0 unless the description names one ("lo:5000").
        AsyncSocketAcceptor::getInterfaceAddress4(&interface4, &interface6, interface, 0);
        if (interface4.empty() && interface6.empty()) {
            *errPtr = AsyncSocketErrors::badParamError(
                "Unknown interface. Specify valid interface by name (e.g. \"en1\") or IP address.");
            return false;
        }
        // For example, an interface with just an IPv4 address is refused when IPv4 is disabled,
        // because no usable local address would remain.
        if (ipv4Disabled && interface6.empty()) {
            *errPtr = AsyncSocketErrors::badParamError(
                "IPv4 has been disabled and specified interface doesn't support IPv6.");
            return false;
        }
        if (ipv6Disabled && interface4.empty()) {
            *errPtr = AsyncSocketErrors::badParamError(
                "IPv6 has been disabled and specified interface doesn't support IPv4.");
            return false;
        }
        connectInterface4_ = std::move(interface4);
        connectInterface6_ = std::move(interface6);
    }
    // Comes after the last check, so a refused connect leaves waiting requests in place, while an
    // accepted one starts without any from an earlier connection.
    socket_.reader_.dropRequests();
    socket_.writer_.dropRequests();
    return true;
}

// ----- Name lookup (off the socket queue) -----

void AsyncSocketConnector::lookup(const std::weak_ptr<AsyncSocket>& weakSelf, int aConnectIndex,
                                  const std::string& host, std::uint16_t port) {
    // Works without a connector object: the one it serves is part of the socket and may vanish
    // during the lookup. It is reached again through the weak pointer at the end.
    Bytes address4;
    Bytes address6;
    std::optional<NSError> error;
    // Answered without the resolver, and so independent of the machine's hosts file or DNS. Both
    // families are filled in, and connectWithAddress4 picks one.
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
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_protocol = IPPROTO_TCP;
        addrinfo* results = nullptr;
        // Blocks until the resolver answers. On success the list belongs to this method and has to
        // be freed once the addresses are copied.
        const int gai_error = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &results);
        if (gai_error != 0) {
            error = AsyncSocketErrors::gaiError(gai_error);
        } else {
            // The first of each family, in the resolver's order.
            for (const addrinfo* entry = results; entry; entry = entry->ai_next) {
                const auto* bytes = reinterpret_cast<const std::uint8_t*>(entry->ai_addr);
                // Takes an address only while its slot is empty, so a host with three IPv4
                // addresses and one IPv6 address yields the first IPv4 address and the IPv6 one.
                // The length check ensures a complete structure.
                if (entry->ai_family == AF_INET && address4.empty() && entry->ai_addrlen == sizeof(sockaddr_in))
                    address4.assign(bytes, bytes + entry->ai_addrlen);
                else if (entry->ai_family == AF_INET6 && address6.empty() && entry->ai_addrlen == sizeof(sockaddr_in6))
                    address6.assign(bytes, bytes + entry->ai_addrlen);
            }
            freeaddrinfo(results);
            // Turns a successful but useless answer into an error; otherwise two empty addresses
            // would make connectWithAddress4 choose IPv6 with nothing to connect to.
            if (address4.empty() && address6.empty()) error = AsyncSocketErrors::gaiError(EAI_FAIL);
        }
    }
    auto self = weakSelf.lock();
    if (!self) return;
    // Returns to the socket queue, where the index can be compared and the socket changed without
    // a race. The captured self keeps socket and connector alive until then.
    self->socketQueue_->async([self, aConnectIndex, address4 = std::move(address4), address6 = std::move(address6),
                               error = std::move(error)] {
        if (error)
            self->connector_.lookupDidFail(aConnectIndex, *error);
        else
            self->connector_.lookupDidSucceed(aConnectIndex, address4, address6);
    });
}

void AsyncSocketConnector::lookupDidSucceed(int aConnectIndex, const Bytes& address4, const Bytes& address6) {
    if (aConnectIndex != connectIndex_) return;  // an abandoned attempt
    const bool ipv4Disabled = socket_.config_ & AsyncSocket::Config::ipv4Disabled;
    const bool ipv6Disabled = socket_.config_ & AsyncSocket::Config::ipv6Disabled;
    // Disabling a family rules it out even when it is the only one found. With both found, the
    // disabled one is blanked below and the other used.
    if (ipv4Disabled && address6.empty()) {
        socket_.closeWithError(
            AsyncSocketErrors::otherError("IPv4 has been disabled and DNS lookup found no IPv6 address."));
        return;
    }
    if (ipv6Disabled && address4.empty()) {
        socket_.closeWithError(
            AsyncSocketErrors::otherError("IPv6 has been disabled and DNS lookup found no IPv4 address."));
        return;
    }
    NSError failure;
    if (!connectWithAddress4(ipv4Disabled ? Bytes{} : address4, ipv6Disabled ? Bytes{} : address6, &failure))
        socket_.closeWithError(failure);
}

void AsyncSocketConnector::lookupDidFail(int aConnectIndex, const NSError& error) {
    if (aConnectIndex != connectIndex_) return;
    // Stops the timer and retires the index first, so that neither a time-out nor a second result
    // can report this attempt again.
    endConnectTimeout();
    socket_.closeWithError(error);
}

// ----- Connecting -----

bool AsyncSocketConnector::connectWithAddress4(Bytes address4, Bytes address6, NSError* errPtr) {
    ASYNC_SOCKET_CHECK(socket_.isOnSocketQueue(), "Must be dispatched on socketQueue");
    // Four cases: IPv6 alone gives IPv6; IPv4 alone gives IPv4; both give IPv4, or IPv6 under
    // preferIPv6. The disabled flags are not looked at, so callers must have dealt with them.
    const bool useIPv6 = address4.empty() || ((socket_.config_ & AsyncSocket::Config::preferIPv6) && !address6.empty());
    const Bytes& address = useIPv6 ? address6 : address4;
    const Bytes& interface = useIPv6 ? connectInterface6_ : connectInterface4_;
    // Bound to the socket's own member, so whatever is assigned here is what the socket later
    // reads from and closes.
    int& socketFD = useIPv6 ? socket_.socket6FD_ : socket_.socket4FD_;

    // SOCK_NONBLOCK keeps connect from stalling the socket queue, and SOCK_CLOEXEC keeps the
    // descriptor out of programs started by exec.
    socketFD = ::socket(useIPv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (socketFD == -1) {
        *errPtr = AsyncSocketErrors::errnoErrorWithReason("Error in socket() function");
        return false;
    }
    if (!interface.empty()) {
        const int on = 1;
        // Port 0 lets the system choose a free port, so reuse matters only for a named one, such
        // as 5000 in "lo:5000", that a recent connection may still hold.
        if (portOfAddress(interface) != 0) setsockopt(socketFD, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (bind(socketFD, reinterpret_cast<const sockaddr*>(interface.data()), socklen_t(interface.size())) == -1) {
            *errPtr = AsyncSocketErrors::errnoErrorWithReason("Error in bind() function");
            ::close(socketFD);
            // Reset at once, since the socket takes anything other than -1 for an open descriptor
            // and the number can be reused after close.
            socketFD = -1;
            return false;
        }
    }
    // No SIGPIPE option on Linux: every write goes out with MSG_NOSIGNAL instead.

    const int aConnectIndex = connectIndex_;
    // Handled in a later block even when the connect succeeds at once, so that the caller finishes
    // its own setup and didConnect has a single way of being entered.
    if (::connect(socketFD, reinterpret_cast<const sockaddr*>(address.data()), socklen_t(address.size())) == 0) {
        socket_.socketQueue_->async(
            [self = socket_.shared_from_this(), aConnectIndex] { self->connector_.didConnect(aConnectIndex); });
        return true;
    }
    if (errno != EINPROGRESS) {
        // Reported like a connect that failed later: the attempt itself has started.
        socket_.socketQueue_->async([self = socket_.shared_from_this(), aConnectIndex,
                                     error = AsyncSocketErrors::errnoErrorWithReason("Error in connect() function")] {
            self->connector_.didNotConnect(aConnectIndex, error);
        });
        return true;
    }
    connectSource_ = DispatchSource::write(socketFD, socket_.socketQueue_);
    // Holds the socket weakly: the source belongs to the connector inside that socket, and a
    // strong reference would form a cycle.
    connectSource_->setEventHandler([weakSelf = socket_.weak_from_this(), aConnectIndex, socketFD] {
        auto self = weakSelf.lock();
        // A stale event must stop before getsockopt, as its descriptor number may have been closed
        // and given out again.
        if (!self || aConnectIndex != self->connector_.connectIndex_) return;
        int failure = 0;
        socklen_t length = sizeof failure;
        // Writable does not mean connected. A refused connect also wakes the source, and then
        // SO_ERROR gives ECONNREFUSED rather than 0.
        if (getsockopt(socketFD, SOL_SOCKET, SO_ERROR, &failure, &length) == -1) failure = errno;
        if (failure == 0) {
            self->connector_.didConnect(aConnectIndex);
        } else {
            // The error builder is given only a text and picks the code up from errno, which
            // getsockopt does not set to the connect's outcome.
            errno = failure;
            self->connector_.didNotConnect(aConnectIndex,
                                           AsyncSocketErrors::errnoErrorWithReason("Error in connect() function"));
        }
    });
    connectSource_->resume();
    return true;
}

void AsyncSocketConnector::didConnect(int aConnectIndex) {
    if (aConnectIndex != connectIndex_) return;
    AsyncSocket& sock = socket_;
    sock.flags_ |= AsyncSocket::Flag::connected;
    // Also stops watching for the connect: the write source below takes the descriptor over.
    endConnectTimeout();
    // endConnectTimeout has just raised the counter, so an attempt numbered 7 continues as 8.
    // finishStreamSetup goes ahead only while the counter is still 8, which a close or a new
    // attempt would change.
    const int setupIndex = connectIndex_;
    const bool isIPv4 = sock.socket4FD_ != -1;
    const int socketFD = isIPv4 ? sock.socket4FD_ : sock.socket6FD_;
    // The peer is asked for now, while the descriptor is known to be open. If it cannot be read,
    // the delegate gets an empty host and port 0.
    const std::string host = (isIPv4 ? sock.connectedHost4() : sock.connectedHost6()).value_or("");
    const std::uint16_t port = isIPv4 ? sock.connectedPort4() : sock.connectedPort6();

    // The stream pair, first half: made and told which events to report.
    if (!sock.streams_.createReadAndWriteStream()) {
        sock.closeWithError(AsyncSocketErrors::otherError("Error creating CFStreams"));
        return;
    }
    if (!sock.streams_.setClient(false)) {
        sock.closeWithError(AsyncSocketErrors::otherError("Error in CFStreamSetClient"));
        return;
    }
    // Second half, unless the socket has closed (or begun again) since.
    auto finishStreamSetup = [this, setupIndex] {
        if (connectIndex_ != setupIndex) return;
        if (!socket_.streams_.addStreamsToRunLoop()) {
            socket_.closeWithError(AsyncSocketErrors::otherError("Error in CFStreamScheduleWithRunLoop"));
            return;
        }
        if (!socket_.streams_.openStreams())
            socket_.closeWithError(AsyncSocketErrors::otherError("Error creating CFStreams"));
    };
    auto delegate = sock.delegate_.lock();
    if (sock.delegateQueue_ && delegate && !sock.destroying_) {
        // Two hops: the delegate is told on its own queue, then the setup goes on back on the
        // socket queue. The streams therefore open after socketDidConnectToHost has returned, and
        // that method may close the socket in between.
        sock.delegateQueue_->async([self = sock.shared_from_this(), delegate, host, port, finishStreamSetup] {
            delegate->socketDidConnectToHost(*self, host, port);
            self->socketQueue_->async([self, finishStreamSetup] { finishStreamSetup(); });
        });
    } else {
        finishStreamSetup();
        // finishStreamSetup closes the socket on failure, and here it ran in line, so the flag is
        // checked before the descriptor is used. In the other branch it has yet to run.
        if (!(sock.flags_ & AsyncSocket::Flag::connected)) return;
    }
    // The descriptor has been non-blocking since it was made.
    sock.setupReadAndWriteSourcesForNewlyConnectedSocket(socketFD);
    // Must follow the setup of the sources, since requests queued during the connect start here
    // and depend on them.
    sock.reader_.maybeDequeueRead();
    sock.writer_.maybeDequeueWrite();
}

void AsyncSocketConnector::didNotConnect(int aConnectIndex, const NSError& error) {
    if (aConnectIndex != connectIndex_) return;
    socket_.closeWithError(error);
}

// ----- Time-out -----

void AsyncSocketConnector::startConnectTimeout(double timeout) {
    // Negative means no limit, and no timer object is made. endConnectTimeout copes with that by
    // testing the pointer.
    if (timeout < 0) return;
    connectTimer_ = DispatchSource::timer(socket_.socketQueue_);
    connectTimer_->setEventHandler([weakSelf = socket_.weak_from_this()] {
        if (auto self = weakSelf.lock()) self->connector_.doConnectTimeout();
    });
    connectTimer_->setTimer(timeout);
    connectTimer_->resume();
}

// Ends the attempt's watching, not the connection: the descriptor stays open, which lets
// didConnect call this on success as well. It may be called again when nothing is pending, and
// then just raises the index.
void AsyncSocketConnector::endConnectTimeout() {
    if (connectTimer_) {
        connectTimer_->cancel();
        connectTimer_ = nullptr;
    }
    if (connectSource_) {
        // Watching must stop after the connect, because a connected descriptor is nearly always
        // writable and would keep waking the handler.
        connectSource_->cancel();
        connectSource_ = nullptr;
    }
    // A result of the attempt that arrives later is stale.
    ++connectIndex_;
    // The local addresses were meant for this attempt alone. connectWithAddress4 has already used
    // them if it got that far.
    connectInterface4_.clear();
    connectInterface6_.clear();
}

void AsyncSocketConnector::doConnectTimeout() {
    // Has to come before the close: raising the index here makes a connect or lookup that finishes
    // at the same moment stale, so it cannot revive the closed socket.
    endConnectTimeout();
    socket_.closeWithError(AsyncSocketErrors::connectTimeoutError());
}
