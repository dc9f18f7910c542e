/*
 * Replaces the description of selected URL loading errors with a localized sentence.
 * transferErrorInPersonsWords() filters by domain, sentenceFor() picks the text by code, and
 * portIsValid() splits the bad-URL case into a port problem or an address problem. An empty
 * sentence is the signal to hand the error back untouched.
 */
#include "bridge/TransferErrorText.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

#include "foundation/LocalizedStrings.h"
#include "platform/net/NSURLError.h"

namespace {

// Whether the failing URL's port, when it has one, is a whole number from 1 to 65535. A saved
// port that is text, negative or huge makes an address the loading layer refuses.
bool portIsValid(std::string_view url) {
    const std::size_t scheme = url.find("://");
    // Without "://" there is no authority to inspect, so the port is not blamed.
    if (scheme == std::string_view::npos) return true;
    std::string_view authority = url.substr(scheme + 3);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    authority = authority.substr(authority.rfind('@') == std::string_view::npos ? 0 : authority.rfind('@') + 1);
    const std::size_t bracket = authority.rfind(']');
    const std::size_t colon = authority.rfind(':');
    // Colons inside the brackets of an IPv6 literal belong to the address: "[::1]" has no port,
    // while "[::1]:8080" has one because its last colon follows the bracket.
    if (colon == std::string_view::npos || (bracket != std::string_view::npos && colon < bracket)) return true;
    const std::string_view port = authority.substr(colon + 1);
    // Limiting the text to five digits before std::stoi keeps the value at 99999 or below, so the
    // conversion cannot throw. A bare trailing colon, as in "host:", counts as invalid.
    if (port.empty() || port.size() > 5 || !std::all_of(port.begin(), port.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
        return false;
    const int number = std::stoi(std::string(port));
    return number >= 1 && number <= 65535;
}

std::string sentenceFor(const NSError& error) {
    switch (error.code()) {
    case NSURLErrorBadServerResponse:
        return LocalizedStrings::getLocalizedString(
            "The server's answer is not an HTTP reply: check that the address and port are the bridge's.");
    case NSURLErrorCannotParseResponse:
        return LocalizedStrings::getLocalizedString("The server's reply is malformed and could not be read.");
    case NSURLErrorCannotDecodeContentData:
        return LocalizedStrings::getLocalizedString("The server's compressed reply is damaged and could not be unpacked.");
    case NSURLErrorDataLengthExceedsMaximum:
        return LocalizedStrings::getLocalizedString("The server's reply is too large to be read.");
    case NSURLErrorBadURL: {
        const Value& url = error.userInfo().get(NSURLErrorFailingURLErrorKey);
        // When the error carries no URL string, the port cannot be judged and the general address
        // sentence is used.
        if (url.isString() && !portIsValid(url.asString()))
            return LocalizedStrings::getLocalizedString("The saved port is not a whole number from 1 to 65535.");
        return LocalizedStrings::getLocalizedString("The saved server address is not a valid address.");
    }
    default: return {};
    }
}

}  // namespace

NSError transferErrorInPersonsWords(const NSError& error) {
    if (error.domain() != NSURLErrorDomain) return error;
    const std::string sentence = sentenceFor(error);
    if (sentence.empty()) return error;
    NSError described = error;
    described.mutableUserInfo().set(NSLocalizedDescriptionKey, Value(sentence));
    return described;
}
