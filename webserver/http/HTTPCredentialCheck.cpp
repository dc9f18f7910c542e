/*
 * Decides whether a request carries valid credentials, by Basic or Digest as the connection
 * chooses. The connection supplies the realm and the user's password, and its list of recent
 * nonces vouches for a nonce not seen here before. The Digest path keeps the last accepted nonce
 * and count between calls, so one checker has to serve successive requests for replays to be
 * noticed. Missing or malformed fields simply fail the check.
 */
#include "webserver/http/HTTPCredentialCheck.h"

#include <optional>

#include "platform/foundation/UTF8.h"
#include "webserver/http/HTTPAuthenticationRequest.h"
#include "webserver/http/HTTPConnection.h"
#include "webserver/http/NSData+DataDigests.h"

namespace {

std::string md5Hex(const std::string& text) { return hexStringValue(md5Digest(text)); }

// Compares without stopping at the first difference, so timing tells nothing of the answer.
bool equalInConstantTime(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    // Differences accumulate: once a pair of bytes differs, a bit stays set to the end. Only the
    // lengths are compared openly.
    for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

// A nonce count: 1 to 16 hexadecimal digits, either case.
std::optional<std::int64_t> parseNonceCount(const std::string& text) {
    // Leading zeros count towards the 16, so "0000000a" is fine and gives 10. Sixteen digits just
    // fill the 64 bits, so the shift below loses nothing.
    if (text.empty() || text.size() > 16) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        const int digit = hexDigitValue(static_cast<unsigned char>(c));
        if (digit < 0) return std::nullopt;
        value = value << 4 | static_cast<std::uint64_t>(digit);
    }
    // "8000000000000000" and above would turn negative in the signed result and upset the
    // comparison with the last count.
    if (value > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
    return static_cast<std::int64_t>(value);
}

}  // namespace

bool HTTPCredentialCheck::isAuthenticated(const HTTPMessage& request, HTTPConnection& connection) {
    // The connection picks the scheme, not the client: a Basic header is refused where Digest is
    // in use.
    if (!connection.useDigestAccessAuthentication()) return isAuthenticatedBasic(request, connection);
    return isAuthenticatedDigest(request, connection);
}

bool HTTPCredentialCheck::isAuthenticatedBasic(const HTTPMessage& request, HTTPConnection& connection) const {
    const HTTPAuthenticationRequest auth(request);
    if (!auth.isBasic()) return false;
    const Bytes decoded = base64Decoded(auth.base64Credentials());
    if (!isValidUTF8(decoded)) return false;
    const std::string credentials(decoded.begin(), decoded.end());
    // Split at the first colon, so a password may contain more of them: "ann:a:b" is user "ann"
    // with password "a:b".
    const auto colon = credentials.find(':');
    if (colon == std::string::npos) return false;
    const auto password = connection.passwordForUser(credentials.substr(0, colon));
    return password && equalInConstantTime(*password, std::string_view(credentials).substr(colon + 1));
}

bool HTTPCredentialCheck::isAuthenticatedDigest(const HTTPMessage& request, HTTPConnection& connection) {
    const HTTPAuthenticationRequest auth(request);
    if (!auth.isDigest() || !auth.username()) return false;
    const auto password = connection.passwordForUser(*auth.username());
    if (!password) return false;
    // The answer is computed over this uri, so it must be the one actually requested, or an answer
    // for one resource would open another.
    if (!auth.uri() || *auth.uri() != request.url()) return false;
    // A client cannot choose the realm its answer is computed in.
    if (!auth.realm() || *auth.realm() != connection.realm()) return false;
    if (!auth.nonce() || !auth.nc() || !auth.cnonce() || !auth.response() || !auth.qop()) return false;
    if (*auth.qop() != "auth") return false;
    const auto nc = parseNonceCount(*auth.nc());
    if (!nc) return false;

    // The nonce in use is not looked up again, so it keeps working here after its 300 seconds on
    // the list are over.
    const bool newNonce = *auth.nonce() != nonce_;
    if (newNonce && !HTTPConnection::hasRecentNonce(*auth.nonce())) return false;
    // After count 5, another 5 is refused while 6 or 9 passes: counts must rise but may skip.
    if (!newNonce && *nc <= lastNC_) return false;  // a replayed count

    const std::string ha1 = md5Hex(*auth.username() + ":" + *auth.realm() + ":" + *password);
    const std::string ha2 = md5Hex(request.method() + ":" + *auth.uri());
    // The count goes in as the client wrote it, zeros included, because the client hashed that
    // text and not the number.
    const std::string expected = md5Hex(ha1 + ":" + *auth.nonce() + ":" + *auth.nc() + ":" + *auth.cnonce() + ":" +
                                        *auth.qop() + ":" + ha2);
    if (!equalInConstantTime(expected, *auth.response())) return false;

    // Only a request that proved the password moves the nonce and its count on, so a wrong
    // guess cannot use up or reset a client's counts.
    nonce_ = *auth.nonce();
    lastNC_ = *nc;
    return true;
}
