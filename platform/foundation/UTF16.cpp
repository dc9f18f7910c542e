#include "platform/foundation/UTF16.h"
#include "platform/foundation/UTF8.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// The length of the run of ASCII bytes at text[i], at most `limit` bytes, found eight bytes at
// a time and rounded down to them: long texts are mostly ASCII, and each of their bytes is one
// UTF-16 unit, so the walks below skip such runs without decoding.
std::size_t asciiRun(std::string_view text, std::size_t i, std::size_t limit) {
    std::size_t run = 0;
    while (run + 8 <= limit && i + run + 8 <= text.size()) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i + run, 8);
        if (word & 0x8080808080808080ULL) break;
        run += 8;
    }
    return run;
}

// Decodes the character at text[i]: answers its length in bytes (at least 1) and its code
// point, U+FFFD for an ill-formed sequence. An ill-formed sequence is as long as its valid
// prefix (at least one byte), so a decoder never swallows the start of the next character.
std::size_t decode(std::string_view text, std::size_t i, char32_t& codePoint) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    std::size_t needed;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        needed = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        needed = 2;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        needed = 3;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        codePoint = 0xFFFD;
        return 1;
    }
    char32_t value = lead & (0x3F >> needed);
    for (std::size_t k = 1; k <= needed; ++k) {
        if (i + k >= text.size()) {
            codePoint = 0xFFFD;
            return k;
        }
        const unsigned char c = byte(i + k);
        const unsigned char lo = k == 1 ? low : 0x80;
        const unsigned char hi = k == 1 ? high : 0xBF;
        if (c < lo || c > hi) {
            codePoint = 0xFFFD;
            return k;
        }
        value = (value << 6) | (c & 0x3F);
    }
    codePoint = value;
    return needed + 1;
}

std::size_t unitsOf(char32_t codePoint) { return codePoint > 0xFFFF ? 2 : 1; }

// Walks to a UTF-16 offset. `roundUp` decides where an offset inside a character lands.
std::size_t walkToUnits(std::string_view text, std::size_t units, bool roundUp) {
    std::size_t i = 0, counted = 0;
    while (i < text.size() && counted < units) {
        const std::size_t run = asciiRun(text, i, units - counted);
        i += run;
        counted += run;
        if (i >= text.size() || counted >= units) break;
        char32_t c;
        const std::size_t length = decode(text, i, c);
        const std::size_t width = unitsOf(c);
        if (counted + width > units) return roundUp ? i + length : i;
        counted += width;
        i += length;
    }
    return i;
}

// Counts UTF-16 units up to a byte offset. `roundUp` decides whether a character that the
// offset cuts counts.
std::size_t countUnitsTo(std::string_view text, std::size_t byteOffset, bool roundUp) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < text.size() && i < byteOffset;) {
        const std::size_t run = asciiRun(text, i, byteOffset - i);
        i += run;
        units += run;
        if (i >= text.size() || i >= byteOffset) break;
        char32_t c;
        const std::size_t length = decode(text, i, c);
        if (i + length > byteOffset && !roundUp) break;
        units += unitsOf(c);
        i += length;
    }
    return units;
}

}  // namespace

std::size_t utf16Length(std::string_view text) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t run = asciiRun(text, i, text.size() - i);
        i += run;
        units += run;
        if (i >= text.size()) break;
        char32_t c;
        i += decode(text, i, c);
        units += unitsOf(c);
    }
    return units;
}

std::size_t byteOffsetForUTF16Offset(std::string_view text, std::size_t utf16Offset) {
    return walkToUnits(text, utf16Offset, false);
}

std::vector<std::size_t> byteOffsetsForUTF16Offsets(std::string_view text, const std::vector<std::size_t>& utf16Offsets) {
    std::vector<std::size_t> bytes;
    bytes.reserve(utf16Offsets.size());
    std::size_t i = 0, counted = 0;
    for (const std::size_t units : utf16Offsets) {
        // As walkToUnits, from where the last offset left off.
        while (i < text.size() && counted < units) {
            const std::size_t run = asciiRun(text, i, units - counted);
            i += run;
            counted += run;
            if (i >= text.size() || counted >= units) break;
            char32_t c;
            const std::size_t length = decode(text, i, c);
            const std::size_t width = unitsOf(c);
            if (counted + width > units) break;
            counted += width;
            i += length;
        }
        bytes.push_back(i);
    }
    return bytes;
}

std::size_t utf16OffsetForByteOffset(std::string_view text, std::size_t byteOffset) {
    return countUnitsTo(text, byteOffset, false);
}

ByteRange byteRangeForUTF16Range(std::string_view text, NSRange range) {
    const std::size_t start = walkToUnits(text, range.location, false);
    if (range.length == 0) return ByteRange{start, 0};  // a caret stays empty
    // Saturate: a location such as NSNotFound plus a length must not wrap around.
    const std::size_t endUnits = range.location + std::min(range.length, SIZE_MAX - range.location);
    const std::size_t end = std::max(start, walkToUnits(text, endUnits, true));
    return ByteRange{start, end - start};
}

NSRange utf16RangeForByteRange(std::string_view text, ByteRange range) {
    const std::size_t start = countUnitsTo(text, range.offset, false);
    if (range.length == 0) return NSRange{start, 0};
    const std::size_t endByte = range.offset + std::min(range.length, SIZE_MAX - range.offset);
    const std::size_t end = std::max(start, countUnitsTo(text, endByte, true));
    return NSRange{start, end - start};
}

std::string substringWithUTF16Range(std::string_view text, NSRange range) {
    const ByteRange bytes = byteRangeForUTF16Range(text, range);
    return std::string(text.substr(bytes.offset, bytes.length));
}

std::u16string utf16FromUTF8(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t c;
        i += decode(text, i, c);
        if (c > 0xFFFF) {
            c -= 0x10000;
            out += char16_t(0xD800 + (c >> 10));
            out += char16_t(0xDC00 + (c & 0x3FF));
        } else {
            out += char16_t(c);
        }
    }
    return out;
}

std::string utf8FromUTF16(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        appendUTF8(out, c);
    }
    return out;
}
