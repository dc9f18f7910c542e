#include "reports/pdf/ReportCellMarkup.h"

#include <unicode/ubrk.h>
#include <unicode/utext.h>

#include <memory>
#include <vector>

#include "platform/graphics/TextLayout.h"
#include "reports/mustache/Mustache.h"

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
// A break opportunity that adds no character to the text.
constexpr std::string_view kBreak = "<wbr>";
// No character of the font is wider than an em; other characters (drawn as boxes) may be
// twice that.
constexpr double kWidestASCII = 1.0;
constexpr double kWidestOther = 2.0;

// The length in bytes of the well-formed UTF-8 character at the start of `text`; 0 when it is
// malformed. Sets `code` to the character.
std::size_t decode(std::string_view text, char32_t& code) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    const std::size_t length = lead >= 0xC2 && lead < 0xE0 ? 2 : lead >= 0xE0 && lead < 0xF0 ? 3 : lead >= 0xF0 && lead < 0xF5 ? 4 : 0;
    if (length == 0 || text.size() < length) return 0;
    code = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(i) & 0x3F);
    }
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    if (overlong || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return 0;
    return length;
}

// Escaped as the template escapes a value.
void appendEscaped(std::string& out, std::string_view text) { Mustache::appendEscapedHTML(out, text); }

// Byte offsets inside the run where a line may break without splitting a character from its
// marks (grapheme cluster boundaries), in order, the end of the run last.
std::vector<std::size_t> characterBoundaries(std::string_view run) {
    std::vector<std::size_t> boundaries;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UText, decltype(&utext_close)> text(utext_openUTF8(nullptr, run.data(), std::int64_t(run.size()), &status),
                                                        &utext_close);
    std::unique_ptr<UBreakIterator, decltype(&ubrk_close)> characters(ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status),
                                                                      &ubrk_close);
    if (U_SUCCESS(status)) ubrk_setUText(characters.get(), text.get(), &status);
    if (U_FAILURE(status)) return {run.size()};
    for (std::int32_t at = ubrk_next(characters.get()); at != UBRK_DONE; at = ubrk_next(characters.get()))
        boundaries.push_back(std::size_t(at));
    if (boundaries.empty() || boundaries.back() != run.size()) boundaries.push_back(run.size());
    return boundaries;
}

}  // namespace

std::string ReportCellMarkup::shownText(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    std::size_t column = 0;  // characters since the start of the line, for the tab stops
    for (std::size_t at = 0; at < text.size();) {
        char32_t code = 0;
        const std::size_t length = decode(text.substr(at), code);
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

void ReportCellMarkup::append(std::string& out, std::string_view text, double width) const {
    const std::string shown = shownText(text);
    std::string_view rest = shown;
    while (!rest.empty()) {
        const std::size_t runEnd = std::min(rest.find_first_of(" \n"), rest.size());
        const std::string_view run = rest.substr(0, runEnd);
        if (!run.empty()) {
            bool ascii = true;
            for (char c : run) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
            // Counting bytes overcounts characters: a run this short fits without measuring.
            if (double(run.size()) * fontSize_ * (ascii ? kWidestASCII : kWidestOther) <= width) appendEscaped(out, run);
            else appendRun(out, run, width);
        }
        rest.remove_prefix(run.size());
        // The spaces and line ends stay as they are: the cell keeps its white space.
        const std::size_t spacesEnd = std::min(rest.find_first_not_of(" \n"), rest.size());
        out.append(rest.substr(0, spacesEnd));
        rest.remove_prefix(spacesEnd);
    }
}

void ReportCellMarkup::appendRun(std::string& out, std::string_view run, double width) const {
    const std::vector<std::size_t> boundaries = characterBoundaries(run);
    std::size_t start = 0, first = 0;  // the piece's start, and the index of its first boundary
    while (start < run.size()) {
        if (widthOf(run.substr(start)) <= width) {
            appendEscaped(out, run.substr(start));
            return;
        }
        // The longest piece that fits, of at least one character.
        std::size_t low = first, high = boundaries.size() - 1;
        while (low < high) {
            const std::size_t middle = (low + high + 1) / 2;
            if (widthOf(run.substr(start, boundaries[middle] - start)) <= width) low = middle;
            else high = middle - 1;
        }
        appendEscaped(out, run.substr(start, boundaries[low] - start));
        start = boundaries[low];
        first = low + 1;
        if (start < run.size()) out += kBreak;
    }
}

double ReportCellMarkup::widthOf(std::string_view text) const {
    TextStyle style;
    style.font.size = fontSize_;
    return TextLayout::size(std::string(text), style).width;
}
