#pragma once

// A table cell (<td>, <th>) that reads each block of declarations once per thread. The layout
// engine parses the declarations of every rule a cell matches again for every cell, and a
// report's page has hundreds of cells matching the same two or three rules; the parsed block
// is remembered and merged into the cell's style instead, which gives the cell the same style.
// A block naming CSS variables is parsed for each cell, as its values depend on the cell.
//
// A cell holding nothing but text lays it out as one paragraph (HTMLCellText).

#include <litehtml/litehtml.h>
#include <litehtml/el_td.h>

class HTMLDocumentContainer;

class HTMLTableCell final : public litehtml::el_td {
public:
    HTMLTableCell(const std::shared_ptr<litehtml::document>& document, HTMLDocumentContainer& container)
        : litehtml::el_td(document), container_(container) {}

    void add_style(const litehtml::tstring& style, const litehtml::tstring& baseurl) override;
    void parse_styles(bool is_reparse = false) override;

    // The cell's computed style, for its paragraph.
    litehtml::white_space whiteSpace() const { return m_white_space; }
    litehtml::text_align textAlign() const { return m_text_align; }
    litehtml::uint_ptr font() const { return m_font; }
    const litehtml::font_metrics& fontMetrics() const { return m_font_metrics; }
    const litehtml::web_color& color() const { return color_; }
    // "overflow-wrap" (or "word-wrap") "anywhere" or "break-word": a word too wide for the
    // cell breaks inside.
    bool wrapsAnywhere() const { return wrapsAnywhere_; }

    // Parsing every block for every cell, as the engine does alone (a test compares the two).
    static void setRemembersDeclarations(bool remembers);

private:
    HTMLDocumentContainer& container_;
    bool paragraph_ = false;
    litehtml::web_color color_;
    bool wrapsAnywhere_ = false;
};
