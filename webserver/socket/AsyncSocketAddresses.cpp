// AsyncSocket's socket addresses: the host and port of each side of its descriptors, and the
// class utilities that read them out of socket address bytes.

#include <cstring>

#include <arpa/inet.h>
#include <sys/socket.h>

#include "webserver/socket/AsyncSocket.h"

namespace {

// The socket address of one side of a descriptor; empty when there is none.
Bytes addressOf(int fd, bool peer) {
    // A closed side is marked by descriptor -1, so callers may pass their descriptor unchecked.
    if (fd < 0) return {};
    sockaddr_storage address{};
    // In and out argument: it offers the whole sockaddr_storage and comes back as the length in
    // use, 16 bytes for IPv4 or 28 for IPv6 on Linux, so the result carries no unused tail.
    socklen_t length = sizeof address;
    const int result = peer ? getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length)
                            : getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    // Asking for the peer of a descriptor that is not connected fails here and ends as an empty
    // address, not as an error.
    if (result != 0) return {};
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&address);
    return Bytes(bytes, bytes + length);
}

// Lets the public getters answer nullopt where addressOf answers with empty bytes.
std::optional<Bytes> nonEmpty(Bytes address) {
    if (address.empty()) return std::nullopt;
    return address;
}

}  // namespace

// ----- The descriptors' sides -----

std::optional<Bytes> AsyncSocket::connectedAddress() {
    // The IPv6 descriptor wins when both exist. With neither, -1 goes through to addressOf, whose
    // empty result becomes nullopt.
    return readOnSocketQueue([this] { return nonEmpty(addressOf(socket6FD_ != -1 ? socket6FD_ : socket4FD_, true)); });
}

std::optional<Bytes> AsyncSocket::localAddress() {
    return readOnSocketQueue([this] { return nonEmpty(addressOf(socket6FD_ != -1 ? socket6FD_ : socket4FD_, false)); });
}

// For a family without a descriptor the host getters give nullopt and the port getters 0, because
// getHost refuses the empty bytes.
std::optional<std::string> AsyncSocket::connectedHost4() { return hostFromAddress(addressOf(socket4FD_, true)); }
std::optional<std::string> AsyncSocket::connectedHost6() { return hostFromAddress(addressOf(socket6FD_, true)); }
std::uint16_t AsyncSocket::connectedPort4() { return portFromAddress(addressOf(socket4FD_, true)); }
std::uint16_t AsyncSocket::connectedPort6() { return portFromAddress(addressOf(socket6FD_, true)); }
std::optional<std::string> AsyncSocket::localHost4() { return hostFromAddress(addressOf(socket4FD_, false)); }
std::optional<std::string> AsyncSocket::localHost6() { return hostFromAddress(addressOf(socket6FD_, false)); }
std::uint16_t AsyncSocket::localPort4() { return portFromAddress(addressOf(socket4FD_, false)); }
std::uint16_t AsyncSocket::localPort6() { return portFromAddress(addressOf(socket6FD_, false)); }

// ----- Class utilities -----

std::string AsyncSocket::hostFromSockaddr4(const sockaddr_in& pSockaddr4) {
    char text[INET_ADDRSTRLEN] = {};
    if (!inet_ntop(AF_INET, &pSockaddr4.sin_addr, text, sizeof text)) return {};
    return text;
}

std::string AsyncSocket::hostFromSockaddr6(const sockaddr_in6& pSockaddr6) {
    char text[INET6_ADDRSTRLEN] = {};
    // Just sin6_addr is formatted, so the text of a link-local address lacks its interface scope.
    if (!inet_ntop(AF_INET6, &pSockaddr6.sin6_addr, text, sizeof text)) return {};
    return text;
}

// Ports are held in network byte order: 8080 is stored as the bytes 1F 90, which a little-endian
// host would read as 0x901F without ntohs.
std::uint16_t AsyncSocket::portFromSockaddr4(const sockaddr_in& pSockaddr4) { return ntohs(pSockaddr4.sin_port); }

std::uint16_t AsyncSocket::portFromSockaddr6(const sockaddr_in6& pSockaddr6) { return ntohs(pSockaddr6.sin6_port); }

// Either output pointer may be null, and neither target is written when the result is false. Bytes
// beyond the structure are ignored.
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
    // The size check at the top covers IPv4 alone: 20 bytes marked AF_INET6 pass it but fall short
    // of the 28 needed here, and end as false.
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

// 0 stands for an unreadable address as well as for a real port 0; a caller that must tell them
// apart has to use getHost.
std::uint16_t AsyncSocket::portFromAddress(const Bytes& address) {
    std::uint16_t port = 0;
    return getHost(nullptr, &port, address) ? port : 0;
}

Bytes AsyncSocket::CRLFData() { return {0x0D, 0x0A}; }
Bytes AsyncSocket::CRData() { return {0x0D}; }
Bytes AsyncSocket::LFData() { return {0x0A}; }
Bytes AsyncSocket::ZeroData() { return {0x00}; }
