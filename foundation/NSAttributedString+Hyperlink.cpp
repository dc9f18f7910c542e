/*
 * Finds a text by byte offset, converts that span to UTF-16 units and rebuilds the string from
 * three pieces: the slice before it, the link text and the slice after it. The slices are copied
 * run by run, a run being neighbouring units with equal attributes, so styling outside the
 * replaced text carries over. The input string is not modified.
 */
#include "foundation/NSAttributedString+Hyperlink.h"

#include <cstdio>

#include "platform/foundation/UTF16.h"

namespace {

// Letters, digits and the characters a URL may hold as they are; everything else, bytes of
// non-ASCII characters included, is escaped.
std::string percentEscaped(const std::string& address) {
    static const std::string kept = "-_.!~*'();/?:@&=+$,#";
    std::string out;
    for (unsigned char c : address) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                     kept.find(char(c)) != std::string::npos;
        if (plain) {
            out += char(c);
        } else {
            // Three characters and the terminating zero fill the buffer exactly; é, the bytes C3
            // A9, becomes %C3%A9 in two rounds.
            char escape[4];
            std::snprintf(escape, sizeof escape, "%%%02X", c);
            out += escape;
        }
    }
    return out;
}

// The part of the string in [start, end) (UTF-16 units), with its attributes.
NSAttributedString slice(const NSAttributedString& string, std::size_t start, std::size_t end) {
    NSAttributedString out;
    std::size_t runStart = start;
    while (runStart < end) {
        NSTextAttributes attributes = string.attributesAtIndex(runStart);
        std::size_t runEnd = runStart + 1;
        while (runEnd < end && string.attributesAtIndex(runEnd) == attributes) ++runEnd;
        out.appendAttributedString(
            NSAttributedString(substringWithUTF16Range(string.string(), {runStart, runEnd - runStart}), attributes));
        runStart = runEnd;
    }
    return out;
}

}  // namespace

NSAttributedString replaceText(const NSAttributedString& string, const std::string& text,
                               const std::string& withHyperLink, const std::string& andUrl) {
    const std::string& whole = string.string();
    std::size_t found = text.empty() ? std::string::npos : whole.find(text);
    if (found == std::string::npos) return string;
    // The search counts bytes while attributes are indexed in UTF-16 units: a match right after
    // one é is at byte 2 but at unit 1.
    NSRange range = utf16RangeForByteRange(whole, {found, text.size()});

    // Taken at the first replaced unit, so the link gets one uniform style even where the old text
    // had several.
    NSTextAttributes linkAttributes = string.attributesAtIndex(range.location);
    linkAttributes.link = percentEscaped(andUrl);
    NSAttributedString out = slice(string, 0, range.location);
    out.appendAttributedString(NSAttributedString(withHyperLink, linkAttributes));
    out.appendAttributedString(slice(string, NSMaxRange(range), string.length()));
    return out;
}
