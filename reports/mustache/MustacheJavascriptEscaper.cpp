#include "reports/mustache/MustacheJavascriptEscaper.h"

namespace {

// Takes an unsigned byte: as a signed char, UTF-8 bytes from 0x80 up would be negative and count
// as control characters.
bool needsEscape(unsigned char c) {
    if (c < 32) return true;
    switch (c) {
    case '"': case '&': case '\'': case '-': case ';': case '<': case '=': case '>': case '\\': return true;
    default: return false;
    }
}

void appendCode(std::string& out, unsigned code) {
    static const char digits[] = "0123456789ABCDEF";
    out += "\\u";
    out += digits[(code >> 12) & 0xF];
    out += digits[(code >> 8) & 0xF];
    out += digits[(code >> 4) & 0xF];
    out += digits[code & 0xF];
}

}  // namespace

std::string MustacheJavascriptEscaper::escape(std::string_view text) const {
    std::string out;
    out.reserve(text.size());
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        unsigned code = 0;
        std::size_t length = 1;
        if (needsEscape(c)) {
            code = c;
        } else if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                   (static_cast<unsigned char>(text[i + 2]) == 0xA8 || static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
            code = static_cast<unsigned char>(text[i + 2]) == 0xA8 ? 0x2028 : 0x2029;
            length = 3;
        } else {
            continue;
        }
        out.append(text.data() + run, i - run);
        appendCode(out, code);
        // The loop adds the last step itself; a separator moves i by 2 here, and run then starts
        // just after its third byte.
        i += length - 1;
        run = i + 1;
    }
    out.append(text.data() + run, text.size() - run);
    return out;
}
