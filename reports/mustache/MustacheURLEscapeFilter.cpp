/*
 * Percent-escapes text byte by byte, so that it can stand as one component of a URL; letters,
 * digits and marks such as "-", "." and "_" pass through.
 */
#include "reports/mustache/MustacheURLEscapeFilter.h"

namespace {

bool escaped(unsigned char c) {
    // Not allowed anywhere in a URL: controls, space, non-ASCII bytes and " % < > [ \ ] ^ ` { | }.
    if (c <= 0x20 || c >= 0x7F) return true;
    switch (c) {
    case '"': case '%': case '<': case '>': case '[': case '\\': case ']': case '^': case '`': case '{': case '|': case '}':
        return true;
    // Allowed, but meaningful inside a URL.
    case '#': case '$': case '&': case '+': case ',': case '/': case ':': case ';': case '=': case '?': case '@':
        return true;
    default: return false;
    }
}

}  // namespace

std::string MustacheURLEscapeFilter::escape(std::string_view text) const {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        // Unsigned, so that bytes from 0x80 up give valid digit indexes below. "é" is C3 A9 in
        // UTF-8: 0xC3 splits into 12 and 3, and the output is "%C3%A9".
        const unsigned char c = static_cast<unsigned char>(ch);
        if (!escaped(c)) {
            out += ch;
            continue;
        }
        out += '%';
        out += digits[c >> 4];
        out += digits[c & 0xF];
    }
    return out;
}
