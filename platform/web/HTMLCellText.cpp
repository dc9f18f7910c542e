/*
 * Turns a cell's plain text into shaped lines and paints them in the cell's own style. render
 * works out the width and calls layOut when the lines it has cannot serve; draw, lineBands and
 * lineCount read what layOut left in shaped_, so without a render there is nothing to show.
 * setText and parse_styles only mark the layout stale for the next render. Style is read from the
 * cell at each use, so the cell and the container, both held by reference, must outlive this
 * element.
 */
#include "platform/web/HTMLCellText.h"

#include <litehtml/el_break.h>
#include <litehtml/el_comment.h>
#include <litehtml/el_text.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "platform/web/HTMLDocumentContainer.h"
#include "platform/web/HTMLFont.h"
#include "platform/web/HTMLTableCell.h"

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Runs of white space as one space, none at either end.
std::string collapsed(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool space = false;
    for (char c : text) {
        if (isSpace(c)) {
            space = true;
            continue;
        }
        // The space waits for the next word, so a run at the end is dropped, and the test for an
        // empty result drops one at the start: "  a \t b " becomes "a b".
        if (space && !out.empty()) out += ' ';
        space = false;
        out += c;
    }
    return out;
}

// The same line by line, the line ends kept.
std::string collapsedKeepingLines(std::string_view text) {
    std::string out;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find('\n', start);
        out += collapsed(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return out;
        out += '\n';
        start = end + 1;
    }
}

}  // namespace

HTMLCellText::HTMLCellText(const std::shared_ptr<litehtml::document>& document, HTMLDocumentContainer& container,
                           const HTMLTableCell& cell, std::string text)
    : litehtml::element(document), container_(container), cell_(cell), text_(std::move(text)) {}

// Appends to the given text. On false it may already hold what came before the child that is not
// text, so the caller must not use it then.
bool HTMLCellText::textOf(const litehtml::elements_vector& children, std::string& text) {
    for (const litehtml::element::ptr& child : children) {
        if (dynamic_cast<const litehtml::el_text*>(child.get())) child->get_text(text);
        else if (dynamic_cast<const litehtml::el_break*>(child.get())) text += '\n';
        else if (!dynamic_cast<const litehtml::el_comment*>(child.get())) return false;
    }
    return true;
}

void HTMLCellText::setText(std::string text) {
    text_ = std::move(text);
    shaped_.reset();
    contentWidth_ = 0;
    // No layout is made for the width -2 (render asks for -1, or for 1 and up), so the next render
    // has to lay out again.
    laidOutWidth_ = -2;
}

void HTMLCellText::parse_styles(bool) {
    // The cell's style may have changed.
    laidOutWidth_ = -2;
}

std::string HTMLCellText::shownText() const {
    switch (cell_.whiteSpace()) {
    case litehtml::white_space_pre:
    case litehtml::white_space_pre_wrap: return text_;
    case litehtml::white_space_pre_line: return collapsedKeepingLines(text_);
    default: return collapsed(text_);
    }
}

bool HTMLCellText::wraps() const {
    return cell_.whiteSpace() != litehtml::white_space_pre && cell_.whiteSpace() != litehtml::white_space_nowrap;
}

// A negative width means no wrapping. The width is noted first, so an empty text or a missing font
// also counts as laid out, with no lines and no width.
void HTMLCellText::layOut(int width) {
    laidOutWidth_ = width;
    shaped_.reset();
    contentWidth_ = 0;
    const std::string shown = shownText();
    auto* font = reinterpret_cast<HTMLFont*>(cell_.font());
    if (shown.empty() || !font) return;
    // A plain line that fits, as most cells of a grid are, is shaped alone.
    if (std::optional<ShapedText> line = ShapedText::simpleLine(font->pangoFont(), shown, width)) {
        shaped_ = std::make_unique<const ShapedText>(std::move(*line));
        // Rounded up, less a hair so that noise does not cost a pixel: 42.0000001 gives 42, 42.3
        // gives 43.
        contentWidth_ = int(std::ceil(shaped_->lines()[0].width - 1e-6));
        return;
    }
    PangoLayout* layout = font->newLayout(shown);
    // The cell's direction is left to right: a right-to-left run is reversed within it, and the
    // lines start at the left.
    pango_layout_set_auto_dir(layout, FALSE);
    if (width >= 0) {
        pango_layout_set_width(layout, width * PANGO_SCALE);
        pango_layout_set_wrap(layout, cell_.wrapsAnywhere() ? PANGO_WRAP_WORD_CHAR : PANGO_WRAP_WORD);
        // A word broken for want of room (an address, a path) shows only its own characters,
        // as a label's does: no hyphen is added at the break.
        PangoAttrList* attributes = pango_attr_list_new();
        pango_attr_list_insert(attributes, pango_attr_insert_hyphens_new(FALSE));
        pango_layout_set_attributes(layout, attributes);
        // The layout holds its own reference to the list.
        pango_attr_list_unref(attributes);
        if (cell_.textAlign() == litehtml::text_align_justify) pango_layout_set_justify(layout, TRUE);
    }
    shaped_ = std::make_unique<const ShapedText>(layout);
    g_object_unref(layout);
    double widest = 0;
    for (const ShapedText::Line& line : shaped_->lines()) widest = std::max(widest, line.left + line.width);
    contentWidth_ = int(std::ceil(widest - 1e-6));
}

int HTMLCellText::render(int x, int y, int max_width, bool) {
    // At least 1, so that margins wider than the room cannot yield the -1 that stands for no
    // wrapping.
    const int width = wraps() ? std::max(1, max_width - content_margins_left() - content_margins_right()) : -1;
    // A paragraph that did not wrap stays as it is in any room it fits in.
    const bool fits = shaped_ && laidOutWidth_ >= 0 && width >= contentWidth_ && int(shaped_->lines().size()) <= 1;
    if (width != laidOutWidth_ && !fits) layOut(width);
    m_pos.x = x + content_margins_left();
    m_pos.y = y + content_margins_top();
    // The box is as wide as the text, not the cell, so draw must take the room for alignment from
    // the cell.
    m_pos.width = contentWidth_;
    m_pos.height = lineCount() * cell_.line_height();
    return contentWidth_ + content_margins_left() + content_margins_right();
}

// The font's height is centred in the line: line height 20, font height 16 and ascent 12 put the
// baseline at 2 + 12 = 14.
int HTMLCellText::get_base_line() {
    const litehtml::font_metrics& metrics = cell_.fontMetrics();
    return (cell_.line_height() - metrics.height) / 2 + metrics.ascent;
}

void HTMLCellText::get_text(litehtml::tstring& text) { text += text_; }

void HTMLCellText::draw(litehtml::uint_ptr hdc, int x, int y, const litehtml::position* clip) {
    if (!shaped_ || !cell_.font()) return;
    litehtml::position pos = m_pos;
    pos.x += x;
    pos.y += y;
    // Aligned within the cell's content box.
    const int room = std::max(contentWidth_, cell_.get_placement().width - m_pos.x);
    const litehtml::text_align align = cell_.textAlign();
    const double share = align == litehtml::text_align_right ? 1 : align == litehtml::text_align_center ? 0.5 : 0;
    const int lineHeight = cell_.line_height();
    const litehtml::font_metrics& metrics = cell_.fontMetrics();
    const double ascent = (lineHeight - metrics.height) / 2.0 + metrics.ascent;
    const std::vector<ShapedText::Line>& lines = shaped_->lines();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int top = pos.y + int(i) * lineHeight;
        if (clip && (top >= clip->bottom() || top + lineHeight <= clip->top())) continue;
        if (!container_.showsLine(top, top + lineHeight)) continue;
        const double left = pos.x + lines[i].left + std::floor((room - lines[i].width) * share);
        container_.drawShapedLine(hdc, *shaped_, i, left, top + ascent, cell_.font(), cell_.color());
    }
}

// Appends bands that touch: two lines of height 20 placed at 100 give 100 to 120 and 120 to 140.
void HTMLCellText::lineBands(std::vector<std::pair<int, int>>& bands) const {
    const litehtml::position placed = get_placement();
    const int lineHeight = cell_.line_height();
    for (int i = 0; i < lineCount(); ++i) bands.emplace_back(placed.y + i * lineHeight, placed.y + (i + 1) * lineHeight);
}
