// Outgoing connections. Not supported yet: every entry point answers an error, and the socket
// stays idle.

#include "webserver/socket/AsyncSocket.h"

namespace {

bool notSupportedYet(NSError* errPtr) {
    if (errPtr)
        *errPtr = NSError::withDescription(AsyncSocketErrorDomain, AsyncSocketOtherError,
                                           "Outgoing connections are not supported yet.");
    return false;
}

}  // namespace

bool AsyncSocket::connectToHost(const std::string& host, std::uint16_t onPort, NSError* errPtr) {
    return connectToHost(host, onPort, std::nullopt, -1, errPtr);
}

bool AsyncSocket::connectToHost(const std::string& host, std::uint16_t onPort, double withTimeout, NSError* errPtr) {
    return connectToHost(host, onPort, std::nullopt, withTimeout, errPtr);
}

bool AsyncSocket::connectToHost(const std::string& host, std::uint16_t onPort,
                                const std::optional<std::string>& viaInterface, double withTimeout, NSError* errPtr) {
    return notSupportedYet(errPtr);
}

bool AsyncSocket::connectToAddress(const Bytes& remoteAddr, NSError* errPtr) {
    return connectToAddress(remoteAddr, std::nullopt, -1, errPtr);
}

bool AsyncSocket::connectToAddress(const Bytes& remoteAddr, double withTimeout, NSError* errPtr) {
    return connectToAddress(remoteAddr, std::nullopt, withTimeout, errPtr);
}

bool AsyncSocket::connectToAddress(const Bytes& remoteAddr, const std::optional<std::string>& viaInterface,
                                   double withTimeout, NSError* errPtr) {
    return notSupportedYet(errPtr);
}
