#include "foundation/HTTP.h"


#include "platform/foundation/NSException.h"
#include "support/regex/NSString+StringRegexAdditions.h"
#include "platform/foundation/UTF8.h"

namespace {

bool isKept(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~' || c == '\'';
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

const std::string kAddressPattern =
    R"re(\b(https?)://(?:(\S+?)(?::(\S+?))?@)?([a-zA-Z0-9\-.]+)(?::(\d+))?((?:/[a-zA-Z0-9\-._?,'+\&%$=~*!():@\\]*)+)?)re";

// The user part of the pattern backtracks in time that grows with the cube of the text on
// contrived input ("http://a:a:a:..." without an "@"). The limit gives up after about 15 ms on
// today's machines (bench/split_url); a real address, even at the end of a megabyte of prose,
// needs a small fraction of it.
constexpr std::int32_t kMatchTimeLimit = 100;

}  // namespace

std::string HTTP::urlEncodedString(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const unsigned char c : text) {
        if (isKept(c)) {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::optional<std::string> HTTP::urlDecodedString(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size()) return std::nullopt;
        const int h = hexValue(text[i + 1]), l = hexValue(text[i + 2]);
        if (h < 0 || l < 0) return std::nullopt;
        out += char(h * 16 + l);
        i += 2;
    }
    if (!isValidUTF8(out)) return std::nullopt;
    return out;
}

Dictionary HTTP::SplitURL(const std::string& text) {
    static const RXKeysAndCaptures parts = {{"protocol", 1}, {"user", 2}, {"password", 3},
                                            {"host", 4},     {"port", 5}, {"path", 6}};
    try {
        std::optional<Dictionary> found =
            dictionaryByMatchingRegex(text, kAddressPattern, 0, RXRange::whole(), kMatchTimeLimit, nullptr, parts);
        return found ? std::move(*found) : Dictionary();
    } catch (const NSException&) {
        // ICU ran out of time or backtracking stack on contrived text: no address found.
        return Dictionary();
    }
}
