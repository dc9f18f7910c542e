/*
 * Checks, builds and walks UTF-8 held in plain byte strings. Only the validator decodes sequences
 * and rejects bad ones. The functions that cut or step through text look just at whether a byte
 * has the continuation form 10xxxxxx, so malformed bytes neither stop them nor get reported. No
 * state is kept between calls.
 */
#include "platform/foundation/UTF8.h"

#include <algorithm>

bool isValidUTF8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<std::uint8_t>(text[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t extra;
        std::uint32_t code;
        if ((c & 0xE0) == 0xC0) {
            extra = 1;
            code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            code = c & 0x07;
        } else {
            return false;
        }
        // i + extra is the index of the last byte needed, so reaching the size means a cut-off
        // sequence; this keeps text[i + k] in range.
        if (i + extra >= text.size()) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<std::uint8_t>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        // Smallest code allowed for each count of extra bytes; less is an overlong form. C0 AF
        // decodes to 0x2F, below 0x80, and fails.
        static constexpr std::uint32_t smallest[] = {0, 0x80, 0x800, 0x10000};
        if (code < smallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

void appendUTF8(std::string& out, char32_t c) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        // U+00E9 becomes 0xC0 | 3 = C3 and 0x80 | 0x29 = A9.
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

std::size_t pieceEnd(std::string_view text, std::size_t from, std::size_t maxBytes) {
    if (from >= text.size() || text.size() - from <= maxBytes) return text.size();
    const std::size_t limit = from + maxBytes;
    // text[cut] is the first byte left out, so it must start a character. In 61 C3 A9 62 with
    // maxBytes 2, A9 is passed over and the piece ends at 1.
    for (std::size_t cut = limit; cut > from; --cut)
        if ((static_cast<unsigned char>(text[cut]) & 0xC0) != 0x80) return cut;
    return limit;
}

namespace {

bool continuesCharacter(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::pair<std::size_t, std::size_t> charactersForward(std::string_view text, std::size_t from, std::size_t count, std::size_t limit) {
    limit = std::min(limit, text.size());
    std::size_t at = from, passed = 0;
    while (at < limit && passed < count) {
        ++at;
        while (at < limit && continuesCharacter(text[at])) ++at;
        ++passed;
    }
    return {at, passed};
}

std::size_t charactersBack(std::string_view text, std::size_t to, std::size_t count, std::size_t limit) {
    std::size_t at = std::min(to, text.size());
    while (at > limit && count > 0) {
        --at;
        while (at > limit && continuesCharacter(text[at])) --at;
        --count;
    }
    return at;
}
