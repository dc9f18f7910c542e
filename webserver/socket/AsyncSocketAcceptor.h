#pragma once

// Accepting, for a socket that listens: the listening descriptors of both families, made and
// bound here, the sources that watch them, and the hand-over of each accepted connection to the
// delegate as a new socket. Part of one AsyncSocket; used only on its socket queue.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/dispatch/DispatchSource.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/Value.h"

class AsyncSocket;

class AsyncSocketAcceptor {
public:
    explicit AsyncSocketAcceptor(AsyncSocket& socket) : socket_(socket) {}
    AsyncSocketAcceptor(const AsyncSocketAcceptor&) = delete;
    AsyncSocketAcceptor& operator=(const AsyncSocketAcceptor&) = delete;

    // Starts listening; the error when the socket cannot.
    std::optional<NSError> acceptOnInterface(const std::optional<std::string>& interface, std::uint16_t port);
    // Stops watching the listening descriptors; the socket closes them.
    void close();

    // The addresses of an interface description: a name ("lo"), an address, "localhost" or
    // "loopback", optionally with a port ("lo:8080") that counts when `port` is 0; none is any
    // address. Empty for a family the interface lacks.
    static void getInterfaceAddress4(Bytes* interfaceAddr4Ptr, Bytes* interfaceAddr6Ptr,
                                     const std::optional<std::string>& interfaceDescription, std::uint16_t port);

private:
    static int createListeningSocket(int domain, const Bytes& interfaceAddr, NSError* errPtr);
    DispatchSourcePtr makeAcceptSource(int listenFD);
    bool doAccept(int parentSocketFD);
    void pauseAccepting(int listenFD);

    AsyncSocket& socket_;
    DispatchSourcePtr accept4Source_;
    DispatchSourcePtr accept6Source_;
};
