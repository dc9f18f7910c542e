/*
 * Lower-cases the first code point of a UTF-8 string by way of UTF-16 and ICU.
 */
#include "foundation/NSString+PropertyStyle.h"

#include <unicode/uchar.h>

#include "platform/foundation/UTF16.h"

std::string propertyStyleString(std::string_view text) {
    if (text.empty()) return "";
    // The first character is a whole code point: an emoji is never cut in half.
    const std::size_t firstLength = byteRangeForUTF16Range(text, NSMakeRange(0, 1)).length;
    const std::u16string first = utf16FromUTF8(text.substr(0, firstLength));
    // Joins a surrogate pair into one code point: D801 DC00 gives 0x10400. Its lower case,
    // 0x10428, is split again below into D801 DC28.
    UChar32 c = first.size() == 2 ? UChar32(0x10000 + ((first[0] - 0xD800) << 10) + (first[1] - 0xDC00)) : UChar32(first[0]);
    c = u_tolower(c);
    std::u16string lowered;
    if (c > 0xFFFF) {
        lowered += char16_t(0xD800 + ((c - 0x10000) >> 10));
        lowered += char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
        lowered += char16_t(c);
    }
    return utf8FromUTF16(lowered) + std::string(text.substr(firstLength));
}
