/*
 * Builds the NSError values that the socket classes hand to the owner when they close or fail to
 * start. Each function fixes a domain and code and picks the text: the caller's message, a
 * localized string with an English fallback, or the system's or resolver's wording. Nothing is
 * kept between calls, but the two errno functions depend on errno, so they must be called straight
 * after the failing step.
 */
#include "webserver/socket/AsyncSocketErrors.h"

#include <cerrno>
#include <cstring>

#include <netdb.h>

#include "foundation/LocalizedStrings.h"
#include "platform/foundation/Value.h"

namespace {

constexpr const char* posixErrorDomain = "NSPOSIXErrorDomain";
constexpr const char* recoverySuggestionKey = "NSLocalizedRecoverySuggestion";

std::string systemErrorText(int code) {
    char buffer[256];
    // This strerror_r returns the text's address, which may be a static string instead of the
    // buffer, so the return value is what counts. It is copied into the std::string before the
    // buffer goes.
    return strerror_r(code, buffer, sizeof buffer);
}

// The text of the key in the "AsyncSocket" strings table, else the English text.
std::string socketText(const char* key, const char* english) {
    const std::string text = LocalizedStrings::localizedStringFromTable(key, "AsyncSocket");
    // A lookup that gives back the key itself counts as no entry, so the owner sees a readable
    // sentence, not "AsyncSocketClosedError".
    return text == key ? english : text;
}

}  // namespace

namespace AsyncSocketErrors {

NSError badConfigError(const std::string& errMsg) {
    return NSError::withDescription(AsyncSocketErrorDomain, AsyncSocketBadConfigError, errMsg);
}

NSError badParamError(const std::string& errMsg) {
    return NSError::withDescription(AsyncSocketErrorDomain, AsyncSocketBadParamError, errMsg);
}

NSError connectTimeoutError() {
    return NSError::withDescription(AsyncSocketErrorDomain, AsyncSocketConnectTimeoutError,
                                    socketText("AsyncSocketConnectTimeoutError", "Attempt to connect to host timed out"));
}

NSError readTimeoutError() {
    return NSError::withDescription(AsyncSocketErrorDomain, AsyncSocketReadTimeoutError,
                                    socketText("AsyncSocketReadTimeoutError", "Read operation timed out"));
}

NSError writeTimeoutError() {
    return NSError::withDescription(AsyncSocketErrorDomain, AsyncSocketWriteTimeoutError,
                                    socketText("AsyncSocketWriteTimeoutError", "Write operation timed out"));
}

NSError readMaxedOutError() {
    return NSError::withDescription(AsyncSocketErrorDomain, AsyncSocketReadMaxedOutError,
                                    socketText("AsyncSocketReadMaxedOutError", "Read operation reached set maximum length"));
}

NSError connectionClosedError() {
    return NSError::withDescription(AsyncSocketErrorDomain, AsyncSocketClosedError,
                                    socketText("AsyncSocketClosedError", "Socket closed by remote peer"));
}

NSError otherError(const std::string& errMsg) {
    return NSError::withDescription(AsyncSocketErrorDomain, AsyncSocketOtherError, errMsg);
}

NSError errnoErrorWithReason(const std::string& reason) {
    // Saved first: the calls that build the text and dictionary may change errno, and code and
    // text must describe the same failure.
    const int code = errno;
    return NSError(posixErrorDomain, code,
                   Dictionary{{NSLocalizedDescriptionKey, Value(systemErrorText(code))},
                              {NSLocalizedFailureReasonErrorKey, Value(reason)}});
}

NSError errnoError() {
    const int code = errno;
    return NSError::withDescription(posixErrorDomain, code, systemErrorText(code));
}

NSError gaiError(int gai_error) {
    return NSError::withDescription("kCFStreamErrorDomainNetDB", gai_error, gai_strerror(gai_error));
}

// Sets no description, only the recovery suggestion, so the code is what tells failures apart; the
// reader passes -9806 when the stream ends during a TLS upgrade.
NSError sslError(int ssl_error) {
    return NSError(
        "kCFStreamErrorDomainSSL", ssl_error,
        Dictionary{{recoverySuggestionKey, Value("Error code definition can be found in Apple's SecureTransport.h")}});
}

}  // namespace AsyncSocketErrors
