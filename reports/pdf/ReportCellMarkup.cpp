/*
 * Turns a cell's UTF-8 text into markup in two passes: shownText() replaces line ends, tabs,
 * control characters and malformed bytes, then append() escapes the result. The replacing works on
 * the raw text, one character at a time as decode() measures it, with a running column that gives
 * tabs their width.
 */
#include "reports/pdf/ReportCellMarkup.h"

#include "reports/mustache/Mustache.h"

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The length in bytes of the well-formed UTF-8 character at the start of `text`; 0 when it is
// malformed. Sets `code` to the character.
std::size_t decode(std::string_view text, char32_t& code) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    // Reads the first byte unchecked, so the text must not be empty; the loop in shownText() sees
    // to that.
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    const std::size_t length = lead >= 0xC2 && lead < 0xE0 ? 2 : lead >= 0xE0 && lead < 0xF0 ? 3 : lead >= 0xF0 && lead < 0xF5 ? 4 : 0;
    if (length == 0 || text.size() < length) return 0;
    // The shift leaves the lead byte's payload bits: for E2 82 AC the length is 3, the mask 0x0F
    // and the start value 2, and the two bytes after it bring the code to 0x20AC.
    code = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(i) & 0x3F);
    }
    // Two-byte overlong forms need no test here, since the leads C0 and C1 were refused above.
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    if (overlong || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return 0;
    return length;
}

}  // namespace

std::string ReportCellMarkup::shownText(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    std::size_t column = 0;  // characters since the start of the line, for the tab stops
    for (std::size_t at = 0; at < text.size();) {
        char32_t code = 0;
        const std::size_t length = decode(text.substr(at), code);
        // Only one byte is skipped, so each byte of a broken sequence shows as its own
        // replacement: E2 82 at the end of the text gives two.
        if (length == 0) {
            shown += kReplacement;
            ++column;
            ++at;
            continue;
        }
        if (code == '\r' || code == '\n') {
            shown += '\n';
            column = 0;
            at += code == '\r' && at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1;
            continue;
        }
        if (code == '\t') {
            // From column 5 a tab adds 4 - 1 = 3 spaces and reaches column 8; on a stop, such as
            // column 4, it adds a full 4.
            const std::size_t spaces = kTabStop - column % kTabStop;
            shown.append(spaces, ' ');
            column += spaces;
        } else if (code < 0x20 || (code >= 0x7F && code < 0xA0)) {
            shown += kReplacement;
            ++column;
        } else {
            shown.append(text.substr(at, length));
            ++column;
        }
        at += length;
    }
    return shown;
}

void ReportCellMarkup::append(std::string& out, std::string_view text) { Mustache::appendEscapedHTML(out, shownText(text)); }
