#pragma once

// The text of a table cell that holds nothing but text, laid out as one paragraph by pango
// rather than word by word by the layout engine: its words in visual order (right-to-left
// runs reversed, as the screens show them), wrapped where pango wraps (between words, and
// where a word or a run of white space is too wide for the cell and the cell allows it,
// inside it: "overflow-wrap: anywhere" or "break-word"), its white space kept or collapsed as
// the cell's "white-space" says, and drawn from its shaped glyphs, so that the text layer of
// a PDF holds the text itself. Lines are the cell's line height apart.
//
// A block of its own inside the cell, styled by nothing but the cell: the cell's font, line
// height, colour, alignment, white space and wrapping are its.

#include <litehtml/litehtml.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/ShapedText.h"

class HTMLDocumentContainer;
class HTMLTableCell;

class HTMLCellText final : public litehtml::element {
public:
    HTMLCellText(const std::shared_ptr<litehtml::document>& document, HTMLDocumentContainer& container, const HTMLTableCell& cell,
                 std::string text);

    // The text of the cell's children when they are all text (words, spaces, line breaks and
    // comments); false otherwise.
    static bool textOf(const litehtml::elements_vector& children, std::string& text);

    const std::string& text() const { return text_; }
    // A new text, laid out at the next layout.
    void setText(std::string text);

    void parse_styles(bool is_reparse = false) override;
    litehtml::style_display get_display() const override { return litehtml::display_block; }
    int render(int x, int y, int max_width, bool second_pass = false) override;
    void draw(litehtml::uint_ptr hdc, int x, int y, const litehtml::position* clip) override;
    void get_text(litehtml::tstring& text) override;
    int get_base_line() override;
    bool is_white_space() const override { return false; }

    // The laid-out lines' tops and bottoms, in page coordinates.
    void lineBands(std::vector<std::pair<int, int>>& bands) const;

private:
    // The text as its white space says it shows.
    std::string shownText() const;
    bool wraps() const;
    void layOut(int width);
    int lineCount() const { return shaped_ ? int(shaped_->lines().size()) : 0; }

    HTMLDocumentContainer& container_;
    const HTMLTableCell& cell_;
    std::string text_;
    std::unique_ptr<const ShapedText> shaped_;
    int laidOutWidth_ = -2;  // the width laid out for; -1 without wrapping
    int contentWidth_ = 0;   // of the widest line, whole pixels up
};
