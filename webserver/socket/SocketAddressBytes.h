#pragma once

// A socket address (sockaddr_in, sockaddr_in6, ...) as the bytes the socket passes around.

#include <cstdint>

#include "platform/foundation/Value.h"

template <class Address>
Bytes addressBytes(const Address& address) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&address);
    return Bytes(bytes, bytes + sizeof address);
}
