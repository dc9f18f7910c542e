/*
 * Keeps a table of the sockets libcurl has open, each with a mark for whether a request went out
 * on it. attach() routes an easy handle's socket opening and closing here, which adds and removes
 * entries. mayCarryRequest() finds the socket by its local address and port and looks for unread
 * bytes before marking it.
 */
#include "platform/net/TransferSockets.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <curl/curl.h>

namespace {

// The numeric address and port a socket is bound to here, as libcurl writes them.
bool localAddressOf(int socket, char* address, std::size_t size, int& port) {
    sockaddr_storage local{};
    socklen_t length = sizeof local;
    if (::getsockname(socket, reinterpret_cast<sockaddr*>(&local), &length) != 0) return false;
    if (local.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(local);
        port = ntohs(v4.sin_port);
        return ::inet_ntop(AF_INET, &v4.sin_addr, address, socklen_t(size)) != nullptr;
    }
    if (local.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(local);
        port = ntohs(v6.sin6_port);
        return ::inet_ntop(AF_INET6, &v6.sin6_addr, address, socklen_t(size)) != nullptr;
    }
    return false;
}

// Polls with a zero timeout, so it never blocks the network thread; a failed poll counts as
// nothing waiting.
bool hasBytesWaiting(int socket) {
    pollfd waiting{socket, POLLIN, 0};
    // Readable also when the server closed it: no request should go there either.
    return ::poll(&waiting, 1, 0) > 0 && (waiting.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

}  // namespace

void TransferSockets::attach(void* easy) {
    CURL* handle = static_cast<CURL*>(easy);
    // curl_easy_setopt is variadic and would not convert a lambda itself; the typed variables make
    // it a plain function pointer.
    curl_opensocket_callback open = [](void* self, curlsocktype purpose, curl_sockaddr* address) -> curl_socket_t {
        return openSocket(self, int(purpose), address);
    };
    curl_closesocket_callback close = [](void* self, curl_socket_t socket) { return closeSocket(self, socket); };
    curl_easy_setopt(handle, CURLOPT_OPENSOCKETFUNCTION, open);
    curl_easy_setopt(handle, CURLOPT_OPENSOCKETDATA, this);
    curl_easy_setopt(handle, CURLOPT_CLOSESOCKETFUNCTION, close);
    curl_easy_setopt(handle, CURLOPT_CLOSESOCKETDATA, this);
}

int TransferSockets::openSocket(void* self, int, void* address) {
    const auto& where = *static_cast<curl_sockaddr*>(address);
    const int socket = ::socket(where.family, where.socktype | SOCK_CLOEXEC, where.protocol);
    // The system reuses descriptor numbers, so a new socket must start unmarked.
    if (socket >= 0) static_cast<TransferSockets*>(self)->carried_[socket] = false;
    return socket >= 0 ? socket : CURL_SOCKET_BAD;
}

int TransferSockets::closeSocket(void* self, int socket) {
    static_cast<TransferSockets*>(self)->carried_.erase(socket);
    return ::close(socket);
}

bool TransferSockets::mayCarryRequest(std::string_view localAddress, int localPort) {
    char address[INET6_ADDRSTRLEN];
    for (auto& [socket, carried] : carried_) {
        int port = 0;
        // Sockets whose address cannot be read are passed over, as are those that differ in port
        // or address text.
        if (!localAddressOf(socket, address, sizeof address, port) || port != localPort || localAddress != address) continue;
        // A fresh connection is not looked at: a TLS server's session tickets may wait there.
        if (carried && hasBytesWaiting(socket)) return false;
        carried = true;
        return true;
    }
    // No known socket matches, so nothing speaks against the request.
    return true;
}
