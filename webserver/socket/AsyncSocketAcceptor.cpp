/*
 * Turns an interface description and a port into one bound, listening, non-blocking descriptor per
 * enabled family, then watches each with a dispatch source on the socket queue. Control starts in
 * acceptOnInterface, which stores the descriptors in the owning socket and sets its started flag
 * only once the listeners are ready. When a source fires, doAccept takes connections on the socket
 * queue, and the delegate queue then builds the new socket, fills its fields and hands it to the
 * delegate. Shutting down is shared: close() here cancels the sources, while the descriptors
 * belong to the socket.
 */
#include "webserver/socket/AsyncSocketAcceptor.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <sys/socket.h>
#include <unistd.h>

#include "webserver/socket/AsyncSocket.h"
#include "webserver/socket/AsyncSocketChecks.h"
#include "webserver/socket/SocketAddressBytes.h"

namespace {

// Serves twice: as the queue length given to listen() and as the most connections one source event
// may accept.
constexpr int listenBacklog = 1024;
constexpr double acceptPause = 0.1;  // seconds

// An address that cannot be written gives an empty text, which matches no interface, since a name
// is kept for comparison only when it is not empty.
std::string addressText(int family, const void* address) {
    char text[INET6_ADDRSTRLEN] = {};
    return inet_ntop(family, address, text, sizeof text) ? text : "";
}

}  // namespace

std::optional<NSError> AsyncSocketAcceptor::acceptOnInterface(const std::optional<std::string>& interface,
                                                              std::uint16_t port) {
    AsyncSocket& sock = socket_;
    // Accepted connections are delivered only through the delegate, on its queue, so listening is
    // refused unless both are there.
    if (sock.delegate_.expired())
        return AsyncSocketErrors::badConfigError("Attempting to accept without a delegate. Set a delegate first.");
    if (!sock.delegateQueue_)
        return AsyncSocketErrors::badConfigError(
            "Attempting to accept without a delegate queue. Set a delegate queue first.");
    const bool ipv4Disabled = sock.config_ & AsyncSocket::Config::ipv4Disabled;
    const bool ipv6Disabled = sock.config_ & AsyncSocket::Config::ipv6Disabled;
    if (ipv4Disabled && ipv6Disabled)
        return AsyncSocketErrors::badConfigError(
            "Both IPv4 and IPv6 have been disabled. Must enable at least one protocol first.");
    if (sock.flags_ & AsyncSocket::Flag::started)
        return AsyncSocketErrors::badConfigError(
            "Attempting to accept while connected or accepting connections. Disconnect first.");
    // Runs after the state checks but before the interface is looked up, so a call that then fails
    // on a bad interface has already passed through here.
    sock.reader_.dropRequests();
    sock.writer_.dropRequests();

    Bytes interface4;
    Bytes interface6;
    getInterfaceAddress4(&interface4, &interface6, interface, port);
    if (interface4.empty() && interface6.empty())
        return AsyncSocketErrors::badParamError(
            "Unknown interface. Specify valid interface by name (e.g. \"en1\") or IP address.");
    if (ipv4Disabled && interface6.empty())
        return AsyncSocketErrors::badParamError("IPv4 has been disabled and specified interface doesn't support IPv6.");
    if (ipv6Disabled && interface4.empty())
        return AsyncSocketErrors::badParamError("IPv6 has been disabled and specified interface doesn't support IPv4.");
    // At least one of these is true: both families disabled, no address at all, and a sole enabled
    // family without an address have each returned above.
    const bool enableIPv4 = !ipv4Disabled && !interface4.empty();
    const bool enableIPv6 = !ipv6Disabled && !interface6.empty();

    // With port 0 the IPv6 listener takes the port the system chose for IPv4. Another program
    // may hold that port on IPv6 already: then the system is asked again.
    const int attempts = enableIPv4 && enableIPv6 && port == 0 ? 8 : 1;
    NSError failure;
    for (int attempt = 1;; ++attempt) {
        if (enableIPv4) {
            // Stored in the socket at once, not in a local, because localPort4() below reads the
            // port from this descriptor.
            sock.socket4FD_ = createListeningSocket(AF_INET, interface4, &failure);
            if (sock.socket4FD_ == -1) return failure;
        }
        if (enableIPv6) {
            if (enableIPv4 && port == 0) {
                sockaddr_in6 address6;
                std::memcpy(&address6, interface6.data(), sizeof address6);
                // If the system gave IPv4 port 49200, the IPv6 listener asks for 49200 as well. A
                // later attempt overwrites this port again, while interface4 is left as it was, so
                // its port 0 makes the system choose afresh.
                address6.sin6_port = htons(sock.localPort4());
                interface6 = addressBytes(address6);
            }
            sock.socket6FD_ = createListeningSocket(AF_INET6, interface6, &failure);
            const bool posixFailure = failure.domain() == "NSPOSIXErrorDomain";
            // A host without IPv6 at all still listens on IPv4 when that was not ruled out.
            if (sock.socket6FD_ == -1 && !(posixFailure && failure.code() == EAFNOSUPPORT && sock.socket4FD_ != -1)) {
                // The IPv4 listener is given up along with the IPv6 one, so a failed call leaves
                // no descriptor behind and a new attempt starts from nothing.
                if (sock.socket4FD_ != -1) {
                    ::close(sock.socket4FD_);
                    sock.socket4FD_ = -1;
                }
                // With eight attempts, the first seven clashes go round again and the eighth is
                // returned. With a fixed port there is one attempt, so a clash is returned at
                // once.
                if (attempt < attempts && posixFailure && failure.code() == EADDRINUSE) continue;
                return failure;
            }
        }
        break;
    }
    // Sources are made only after every listener has succeeded, so no failure path above has to
    // cancel one.
    if (sock.socket4FD_ != -1) accept4Source_ = makeAcceptSource(sock.socket4FD_);
    if (sock.socket6FD_ != -1) accept6Source_ = makeAcceptSource(sock.socket6FD_);
    sock.flags_ |= AsyncSocket::Flag::started;
    return std::nullopt;
}

void AsyncSocketAcceptor::close() {
    // Walks over pointers to the two members so that each is really cleared. A family without a
    // source is skipped, which also makes a second call harmless.
    for (DispatchSourcePtr* source : {&accept4Source_, &accept6Source_}) {
        if (!*source) continue;
        (*source)->cancel();
        *source = nullptr;
    }
}

int AsyncSocketAcceptor::createListeningSocket(int domain, const Bytes& interfaceAddr, NSError* errPtr) {
    const int fd = ::socket(domain, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd == -1) {
        *errPtr = AsyncSocketErrors::errnoErrorWithReason("Error in socket() function");
        return -1;
    }
    auto fail = [&](const char* reason) {
        *errPtr = AsyncSocketErrors::errnoErrorWithReason(reason);  // before close() can change errno
        ::close(fd);
        return -1;
    };
    // A connection can vanish between the source firing and accept4(). On a blocking listener that
    // call would then hold up the whole socket queue.
    const int flags = fcntl(fd, F_GETFL);
    if (flags == -1 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) == -1)
        return fail("Error enabling non-blocking IO on socket (fcntl)");
    const int on = 1;
    // Has to come before bind(): it lets a restarted server take its port again while old
    // connections on it are still in TIME_WAIT.
    if (setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == -1)
        return fail("Error enabling address reuse (setsockopt)");
    // Otherwise the IPv6 listener would take the IPv4 port too, and the IPv4 one could not bind.
    if (domain == AF_INET6 && setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on) == -1)
        return fail("Error enabling IPv6 only (setsockopt)");
    if (bind(fd, reinterpret_cast<const sockaddr*>(interfaceAddr.data()), socklen_t(interfaceAddr.size())) == -1)
        return fail("Error in bind() function");
    if (listen(fd, listenBacklog) == -1) return fail("Error in listen() function");
    return fd;
}

DispatchSourcePtr AsyncSocketAcceptor::makeAcceptSource(int listenFD) {
    auto source = DispatchSource::read(listenFD, socket_.socketQueue_);
    // The handler holds the socket weakly, so a listening source does not keep its socket alive.
    // It holds the source as a plain pointer, since a shared one would make the source own itself
    // through its handler.
    source->setEventHandler([weak = socket_.weak_from_this(), listenFD, raw = source.get()] {
        auto self = weak.lock();
        if (!self) return;
        // As many as the system reports waiting (bounded by the backlog); the source fires
        // again for any left.
        const unsigned long pending = std::clamp<unsigned long>(raw->data(), 1, listenBacklog);
        unsigned long accepted = 0;
        while (self->acceptor_.doAccept(listenFD) && ++accepted < pending) {
        }
    });
    source->resume();
    return source;
}

// Answers whether the caller should go on: true once a connection has been taken off the queue,
// even if it was dropped, and false when accept4() failed.
bool AsyncSocketAcceptor::doAccept(int parentSocketFD) {
    ASYNC_SOCKET_CHECK(socket_.isOnSocketQueue(), "Must be dispatched on socketQueue");
    const bool fromIPv4 = parentSocketFD == socket_.socket4FD_;
    sockaddr_storage address{};
    // Goes in as the room for this family's address, 16 or 28 bytes, and comes back as the length
    // written, which sizes the copy below.
    socklen_t length = fromIPv4 ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
    const int childSocketFD =
        accept4(parentSocketFD, reinterpret_cast<sockaddr*>(&address), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (childSocketFD == -1) {
        // Other errors, such as nothing left to accept, just end this round and the source stays
        // active.
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) pauseAccepting(parentSocketFD);
        return false;
    }
    const auto* addressBytes = reinterpret_cast<const std::uint8_t*>(&address);
    Bytes peerAddress(addressBytes, addressBytes + length);

    const DispatchQueuePtr& delegateQueue = socket_.delegateQueue_;
    // With no queue to report on, the connection is closed rather than left waiting, and true lets
    // the loop drain the rest.
    if (!delegateQueue) {
        ::close(childSocketFD);
        return true;
    }
    auto delegate = socket_.delegate_.lock();
    // The block holds the listener and the delegate strongly, so both outlive the wait on the
    // delegate queue even if their owners let go meanwhile.
    delegateQueue->async([self = socket_.shared_from_this(), delegate, delegateQueue, childSocketFD, fromIPv4,
                          peerAddress = std::move(peerAddress)] {
        DispatchQueuePtr childSocketQueue;
        // The delegate may supply the queue for the new socket. A null answer makes
        // initWithDelegate create one.
        if (delegate) childSocketQueue = delegate->newSocketQueueForConnectionFromAddress(peerAddress, *self);
        AsyncSocketPtr acceptedSocket = AsyncSocket::initWithDelegate(delegate, delegateQueue, childSocketQueue);
        // Nobody else sees the new socket yet: its fields are set here, before anything is
        // posted to its queue.
        if (fromIPv4)
            acceptedSocket->socket4FD_ = childSocketFD;
        else
            acceptedSocket->socket6FD_ = childSocketFD;
        // Marks the socket as already open, so requests made inside the delegate call are not
        // ignored as coming before a connection.
        acceptedSocket->flags_ = AsyncSocket::Flag::started | AsyncSocket::Flag::connected;
        // Queued before the delegate sees the socket, so the requests it makes come after.
        acceptedSocket->socketQueue_->async([acceptedSocket, childSocketFD] {
            acceptedSocket->setupReadAndWriteSourcesForNewlyConnectedSocket(childSocketFD);
        });
        if (delegate) delegate->socketDidAcceptNewSocket(*self, acceptedSocket);
    });
    return true;
}

// Out of descriptors or memory, the waiting connection stays waiting and the listener stays
// readable: rather than spin on it, the listener rests a moment.
void AsyncSocketAcceptor::pauseAccepting(int listenFD) {
    DispatchSourcePtr source = listenFD == socket_.socket4FD_ ? accept4Source_ : accept6Source_;
    // The source is gone once close() has run, and then there is nothing to rest.
    if (!source) return;
    source->suspend();
    // The block holds the source itself, not the member, so this suspend is matched by a resume
    // even if close() clears the member during the pause.
    socket_.socketQueue_->after(acceptPause, [source] { source->resume(); });
}

// Fills in both families. A name in the description narrows the address, and its port counts only
// when the argument is 0.
void AsyncSocketAcceptor::getInterfaceAddress4(Bytes* interfaceAddr4Ptr, Bytes* interfaceAddr6Ptr,
                                               const std::optional<std::string>& interfaceDescription,
                                               std::uint16_t port) {
    std::optional<std::string> interface;
    if (interfaceDescription) {
        // Only tests whether the text is an IPv6 address; the parsed value is not used.
        in6_addr probe;
        if (inet_pton(AF_INET6, interfaceDescription->c_str(), &probe) == 1) {
            // An IPv6 address is whole: its colons do not start a port.
            interface = *interfaceDescription;
        } else {
            const std::string& description = *interfaceDescription;
            const std::size_t colon = description.find(':');
            std::string name = description.substr(0, colon);
            if (!name.empty()) interface = std::move(name);
            // "lo:8080" with port 0 gives "lo" and 8080, but with port 9000 it stays 9000. ":8080"
            // leaves the name unset, so it means any address on 8080.
            if (port == 0 && colon != std::string::npos) {
                const std::size_t next = description.find(':', colon + 1);
                // Reads up to a second colon, so "lo:80:90" gives "80". Without one, the count
                // runs past the end and substr cuts it there.
                const std::string portText = description.substr(colon + 1, next - colon - 1);
                const long portNumber = std::strtol(portText.c_str(), nullptr, 10);
                // Text that is no number yields 0 and, like 70000, is ignored, leaving the port at
                // 0 for the system to choose.
                if (portNumber > 0 && portNumber <= 65535) port = std::uint16_t(portNumber);
            }
        }
    }

    sockaddr_in address4{};
    address4.sin_family = AF_INET;
    address4.sin_port = htons(port);
    sockaddr_in6 address6{};
    address6.sin6_family = AF_INET6;
    address6.sin6_port = htons(port);
    Bytes found4;
    Bytes found6;

    if (!interface) {
        address4.sin_addr.s_addr = htonl(INADDR_ANY);
        address6.sin6_addr = in6addr_any;
        found4 = addressBytes(address4);
        found6 = addressBytes(address6);
    } else if (*interface == "localhost" || *interface == "loopback") {
        address4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address6.sin6_addr = in6addr_loopback;
        found4 = addressBytes(address4);
        found6 = addressBytes(address6);
    } else {
        ifaddrs* addresses = nullptr;
        // If the list cannot be read, both results stay empty and acceptOnInterface reports an
        // unknown interface.
        if (getifaddrs(&addresses) == 0) {
            for (ifaddrs* entry = addresses; entry; entry = entry->ifa_next) {
                // The system may list an interface without an address.
                if (!entry->ifa_addr) continue;
                const int family = entry->ifa_addr->sa_family;
                // The first match in each family wins; later addresses of the same interface are
                // passed over.
                if (family == AF_INET && found4.empty()) {
                    sockaddr_in candidate;
                    std::memcpy(&candidate, entry->ifa_addr, sizeof candidate);
                    if (*interface == entry->ifa_name || *interface == addressText(AF_INET, &candidate.sin_addr)) {
                        candidate.sin_port = htons(port);
                        found4 = addressBytes(candidate);
                    }
                } else if (family == AF_INET6 && found6.empty()) {
                    sockaddr_in6 candidate;
                    std::memcpy(&candidate, entry->ifa_addr, sizeof candidate);
                    // Matches the interface name or the address as inet_ntop writes it. The whole
                    // structure is copied, so the scope that a link-local address needs for bind()
                    // is kept.
                    if (*interface == entry->ifa_name || *interface == addressText(AF_INET6, &candidate.sin6_addr)) {
                        candidate.sin6_port = htons(port);
                        found6 = addressBytes(candidate);
                    }
                }
            }
            freeifaddrs(addresses);
        }
    }
    if (interfaceAddr4Ptr) *interfaceAddr4Ptr = std::move(found4);
    if (interfaceAddr6Ptr) *interfaceAddr6Ptr = std::move(found6);
}
