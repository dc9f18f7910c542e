/*
 * Cuts, searches and URL-encodes strings, leaving the UTF-16 range work and the encoding to shared
 * helpers.
 */
#include "foundation/NSString+Extras.h"

#include "foundation/HTTP.h"
#include "platform/foundation/UTF16.h"

std::string UrlEncode(std::string_view text) { return HTTP::urlEncodedString(text); }

std::string ExtSubStringStartFrom(std::string_view text, std::size_t start, std::size_t length) {
    return substringWithUTF16Range(text, NSMakeRange(start, length));
}

std::string Left(std::string_view text, std::size_t n) { return substringWithUTF16Range(text, NSMakeRange(0, n)); }

std::string Right(std::string_view text, std::size_t n) {
    const std::size_t length = utf16Length(text);
    // Unsigned subtraction would wrap when n exceeds the length, so the start stops at 0. For 5
    // units and n = 2 the range is 3, 2.
    const std::size_t start = length > n ? length - n : 0;
    return substringWithUTF16Range(text, NSMakeRange(start, length - start));
}

bool ExtContains(std::string_view text, std::string_view part) {
    // find reports an empty part at position 0, hence the separate test.
    return !part.empty() && text.find(part) != std::string_view::npos;
}
