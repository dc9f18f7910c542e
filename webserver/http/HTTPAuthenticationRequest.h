#pragma once

// The credentials a request carries in its "Authorization" header, Basic or Digest.
// Digest parameters are read as a list of name=value items (names without regard to case,
// values quoted with backslash escapes or bare up to the next comma), so one name that ends
// another ("nonce" in "cnonce") never picks up the other's value.

#include <optional>
#include <string>
#include <string_view>

#include "webserver/http/HTTPMessage.h"

class HTTPAuthenticationRequest {
public:
    explicit HTTPAuthenticationRequest(const HTTPMessage& request);
    static HTTPAuthenticationRequest initWithRequest(const HTTPMessage& request) {
        return HTTPAuthenticationRequest(request);
    }

    bool isBasic() const { return isBasic_; }
    bool isDigest() const { return isDigest_; }
    const std::string& base64Credentials() const { return base64Credentials_; }
    const std::optional<std::string>& username() const { return username_; }
    const std::optional<std::string>& realm() const { return realm_; }
    const std::optional<std::string>& nonce() const { return nonce_; }
    const std::optional<std::string>& uri() const { return uri_; }
    const std::optional<std::string>& qop() const { return qop_; }
    const std::optional<std::string>& nc() const { return nc_; }
    const std::optional<std::string>& cnonce() const { return cnonce_; }
    const std::optional<std::string>& response() const { return response_; }

    // The value of parameter `param` in a Digest header value (with or without the scheme):
    // the quoted form answers only a quoted value, unescaped; the non-quoted form only a
    // bare one. None when absent, of the other form, or when the list is malformed.
    static std::optional<std::string> quotedSubHeaderFieldValue(std::string_view param, std::string_view header);
    static std::optional<std::string> nonquotedSubHeaderFieldValue(std::string_view param, std::string_view header);

private:
    bool isBasic_ = false;
    bool isDigest_ = false;
    std::string base64Credentials_;
    std::optional<std::string> username_;
    std::optional<std::string> realm_;
    std::optional<std::string> nonce_;
    std::optional<std::string> uri_;
    std::optional<std::string> qop_;
    std::optional<std::string> nc_;
    std::optional<std::string> cnonce_;
    std::optional<std::string> response_;
};
