/*
 * Checks, widens, decodes and shortens text for the spreadsheet writer. Utf16FromUtf8() does not
 * fail on bad input: each turn of its loop uses up at least one byte and adds one or two code
 * units, with U+FFFD where no valid character can be read.
 */
#include "reports/xls/BiffStrings.h"

#include "reports/xls/oledoc/AssertionHandler.h"

bool IsAscii(std::string_view text) {
    // Read as unsigned char because, where char is signed, bytes from 0x80 up would be negative
    // and pass as ASCII.
    for (unsigned char c : text) {
        if (c >= 0x80) return false;
    }
    return true;
}

bool IsAscii(std::u16string_view text) {
    for (char16_t c : text) {
        if (c >= 0x80) return false;
    }
    return true;
}

str16 wide2str16(std::u16string_view text) {
    str16 result(text);
    XLS_ASSERT(result.length() == text.length(), "str2.length() == str1.length()");
    return result;
}

str16 char2str16(std::string_view text) {
    str16 result;
    result.reserve(text.size());
    for (unsigned char c : text) result.push_back(static_cast<char16_t>(c));
    XLS_ASSERT(result.length() == text.length(), "str2.length() == str1.length()");
    return result;
}

str16 Utf16FromUtf8(std::string_view text) {
    str16 result;
    result.reserve(text.size());
    std::size_t i = 0;
    const std::size_t n = text.size();
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    while (i < n) {
        const unsigned char lead = byte(i);
        // These defaults serve a byte that cannot begin a character: it is replaced alone and
        // decoding goes on at the next byte.
        char32_t code = 0xFFFD;
        std::size_t length = 1;
        if (lead < 0x80) {
            code = lead;
        } else if (lead >= 0xC2 && lead <= 0xF4) {
            const std::size_t extra = lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
            char32_t value = lead & (0x3F >> extra);
            std::size_t k = 1;
            // Stops at the first byte that does not continue the sequence and leaves it for the
            // next turn: E2 82 41 gives one U+FFFD and then the letter A.
            for (; k <= extra && i + k < n && (byte(i + k) & 0xC0) == 0x80; ++k) value = (value << 6) | (byte(i + k) & 0x3F);
            if (k == extra + 1) {
                const bool overlong = (extra == 2 && value < 0x800) || (extra == 3 && value < 0x10000);
                const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
                // A complete but forbidden sequence keeps U+FFFD and is skipped whole, so ED A0 80
                // gives one replacement, not three.
                if (!overlong && !surrogate && value <= 0x10FFFF) code = value;
                length = k;
            } else {
                length = k;  // a truncated sequence counts as one malformed character
            }
        }
        if (code == 0) code = 0xFFFD;
        if (code >= 0x10000) {
            // U+1F600 less 0x10000 is 0xF600; its upper ten bits, 0x3D, give D83D and its lower
            // ten, 0x200, give DE00.
            code -= 0x10000;
            result.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            result.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            result.push_back(static_cast<char16_t>(code));
        }
        i += length;
    }
    return result;
}

str16 TruncateUtf16(str16 text, std::size_t maxUnits) {
    if (text.size() <= maxUnits) return text;
    std::size_t cut = maxUnits;
    // A high surrogate in the last place kept would lose its partner, so it goes too: a four-unit
    // text that ends in a pair, cut to 3, keeps 2. The test for 0 prevents a read before the
    // start.
    if (cut > 0 && IsHighSurrogate(text[cut - 1])) --cut;
    text.resize(cut);
    return text;
}
