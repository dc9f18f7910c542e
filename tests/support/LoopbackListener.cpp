/*
 * Opens the socket, binds it and reads back its port, filling in the answer only once every step
 * has worked.
 */
#include "tests/support/LoopbackListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

LoopbackListener listenOnLoopback(int backlog) {
    LoopbackListener listener;
    const int descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0) return listener;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port stays zero from the initialisation, which asks the system for a free one;
    // getsockname then writes it into this same address.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(descriptor, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(descriptor, backlog) != 0 ||
        ::getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(descriptor);
        return listener;
    }
    // From here the caller owns the descriptor and has to close it.
    listener.descriptor = descriptor;
    listener.port = ntohs(address.sin_port);
    return listener;
}
