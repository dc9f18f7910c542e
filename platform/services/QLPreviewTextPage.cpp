#include "platform/services/QLPreviewTextPage.h"

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/foundation/UTF8.h"
#include "platform/web/HTMLDocument.h"

namespace {

constexpr std::size_t kLinesACell = 64;
constexpr std::size_t kBytesACell = 4096;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }
// The first byte of a character.
bool startsCharacter(char c) { return (std::uint8_t(c) & 0xC0) != 0x80; }

bool holdsLongWord(std::string_view line) {
    std::size_t run = 0;
    for (char c : line) {
        if (isSpace(c)) run = 0;
        else if (startsCharacter(c) && ++run > QLPreviewTextPage::kLongWord) return true;
    }
    return false;
}

// Tabs as the spaces to the next stop of eight characters: a run of tabs wraps (or hangs at the
// edge) as spaces do, where tabs would run on past the edge.
void appendExpandingTabs(std::string& out, std::string_view line) {
    std::size_t column = 0;
    for (char c : line) {
        if (c == '\t') {
            const std::size_t spaces = 8 - column % 8;
            out.append(spaces, ' ');
            column += spaces;
            continue;
        }
        out += c;
        if (c == '\r') column = 0;
        else if (startsCharacter(c)) ++column;
    }
}

// The lines as one preformatted block. The parser drops a line end right after the opening
// tag, so one is written there for a first line that is empty; a last line that is empty holds
// a space, to keep its height.
void appendBlock(std::string& page, const std::vector<std::string_view>& lines) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i) text += '\n';
        appendExpandingTabs(text, lines[i]);
    }
    if (lines.back().empty()) text += ' ';
    page += "<pre>\n" + HTMLDocument::escaped(text) + "</pre>";
}

// The lines in cells of a table, a few dozen to a cell.
void appendCells(std::string& page, const std::vector<std::string_view>& lines) {
    page += "<table>";
    std::string cell;
    std::size_t cellLines = 0;
    const auto endCell = [&] {
        if (cellLines == 0) return;
        if (cell.empty()) cell = " ";
        page += "<tr><td>" + HTMLDocument::escaped(cell) + "</td></tr>";
        cell.clear();
        cellLines = 0;
    };
    for (std::string_view line : lines) {
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (cellLines == kLinesACell || (cellLines > 0 && cell.size() + line.size() > kBytesACell)) endCell();
        // A line longer than a cell holds, in pieces that end between characters.
        while (line.size() > kBytesACell) {
            const std::size_t cut = pieceEnd(line, 0, kBytesACell);
            appendExpandingTabs(cell, line.substr(0, cut));
            cellLines = 1;
            endCell();
            line.remove_prefix(cut);
        }
        if (cellLines > 0) cell += '\n';
        appendExpandingTabs(cell, line);
        ++cellLines;
    }
    endCell();
    page += "</table>";
}

}  // namespace

std::string QLPreviewTextPage::html(const std::string& text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(std::string_view(text).substr(start, end - start));
    // The line end of the last line makes no line of its own.
    if (start < text.size()) lines.push_back(std::string_view(text).substr(start));

    std::string page =
        "<html><head><style>pre{margin:0;white-space:pre-wrap}table{width:100%;border-collapse:collapse}"
        "td{padding:0;font-family:monospace;white-space:pre-wrap;overflow-wrap:anywhere}</style></head><body>";
    page.reserve(page.size() + text.size() + text.size() / 8);
    for (std::size_t i = 0; i < lines.size();) {
        const bool longWords = holdsLongWord(lines[i]);
        std::size_t end = i;
        while (end < lines.size() && holdsLongWord(lines[end]) == longWords) ++end;
        const std::vector<std::string_view> run(lines.begin() + std::ptrdiff_t(i), lines.begin() + std::ptrdiff_t(end));
        if (longWords) appendCells(page, run);
        else appendBlock(page, run);
        i = end;
    }
    return page + "</body></html>";
}
