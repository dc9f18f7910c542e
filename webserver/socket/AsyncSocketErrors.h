#pragma once

// The errors a socket hands its owner: its own domain with codes 1 to 8, the system's error
// number, the resolver's and the TLS session's.

#include <string>

#include "platform/foundation/NSError.h"

inline constexpr const char* AsyncSocketErrorDomain = "AsyncSocketErrorDomain";

enum AsyncSocketError : int {
    AsyncSocketNoError = 0,
    AsyncSocketBadConfigError,      // a call that the socket's state or configuration does not allow
    AsyncSocketBadParamError,       // a bad argument (an unknown interface)
    AsyncSocketConnectTimeoutError,
    AsyncSocketReadTimeoutError,
    AsyncSocketWriteTimeoutError,
    AsyncSocketReadMaxedOutError,   // a terminator read passed its maximum length
    AsyncSocketClosedError,         // the peer closed the connection
    AsyncSocketOtherError,
};

namespace AsyncSocketErrors {

NSError badConfigError(const std::string& errMsg);
NSError badParamError(const std::string& errMsg);
NSError connectTimeoutError();
NSError readTimeoutError();
NSError writeTimeoutError();
NSError readMaxedOutError();
NSError connectionClosedError();
NSError otherError(const std::string& errMsg);
// The current errno, with the failing step as the reason.
NSError errnoErrorWithReason(const std::string& reason);
NSError errnoError();
NSError gaiError(int gai_error);
NSError sslError(int ssl_error);

}  // namespace AsyncSocketErrors
