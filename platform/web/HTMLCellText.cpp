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

bool wrapsAnywhere(const char* value) {
    return value && (std::strcmp(value, "anywhere") == 0 || std::strcmp(value, "break-word") == 0);
}

}  // namespace

HTMLCellText::HTMLCellText(const std::shared_ptr<litehtml::document>& document, HTMLDocumentContainer& container, std::string text)
    : litehtml::html_tag(document), container_(container), text_(std::move(text)) {
    set_tagName("cell-text");
}

bool HTMLCellText::textOf(const litehtml::elements_vector& children, std::string& text) {
    for (const litehtml::element::ptr& child : children) {
        if (dynamic_cast<const litehtml::el_text*>(child.get())) child->get_text(text);
        else if (dynamic_cast<const litehtml::el_break*>(child.get())) text += '\n';
        else if (!dynamic_cast<const litehtml::el_comment*>(child.get())) return false;
    }
    return true;
}

void HTMLCellText::parse_styles(bool is_reparse) {
    // A block inside the cell, whatever restyling the document does.
    m_style.add_property("display", "block", nullptr, false, this);
    litehtml::html_tag::parse_styles(is_reparse);
    laidOutWidth_ = -2;
}

std::string HTMLCellText::shownText() const {
    switch (m_white_space) {
    case litehtml::white_space_pre:
    case litehtml::white_space_pre_wrap: return text_;
    case litehtml::white_space_pre_line: return collapsedKeepingLines(text_);
    default: return collapsed(text_);
    }
}

bool HTMLCellText::wraps() const { return m_white_space != litehtml::white_space_pre && m_white_space != litehtml::white_space_nowrap; }

void HTMLCellText::layOut(int width) {
    laidOutWidth_ = width;
    shaped_.reset();
    contentWidth_ = 0;
    const std::string shown = shownText();
    auto* font = reinterpret_cast<HTMLFont*>(m_font);
    if (shown.empty() || !font) return;
    PangoLayout* layout = font->newLayout(shown);
    // The cell's direction is left to right: a right-to-left run is reversed within it, and the
    // lines start at the left.
    pango_layout_set_auto_dir(layout, FALSE);
    if (width >= 0) {
        pango_layout_set_width(layout, width * PANGO_SCALE);
        const bool anywhere = wrapsAnywhere(get_style_property("overflow-wrap", true, nullptr)) ||
                              wrapsAnywhere(get_style_property("word-wrap", true, nullptr));
        pango_layout_set_wrap(layout, anywhere ? PANGO_WRAP_WORD_CHAR : PANGO_WRAP_WORD);
        if (m_text_align == litehtml::text_align_justify) pango_layout_set_justify(layout, TRUE);
    }
    shaped_ = std::make_unique<const ShapedText>(layout);
    g_object_unref(layout);
    double widest = 0;
    for (const ShapedText::Line& line : shaped_->lines()) widest = std::max(widest, line.left + line.width);
    contentWidth_ = int(std::ceil(widest - 1e-6));
}

int HTMLCellText::render(int x, int y, int max_width, bool) {
    const int width = wraps() ? std::max(1, max_width - content_margins_left() - content_margins_right()) : -1;
    // A paragraph that did not wrap stays as it is in any room it fits in.
    const bool fits = shaped_ && laidOutWidth_ >= 0 && width >= contentWidth_ && int(shaped_->lines().size()) <= 1;
    if (width != laidOutWidth_ && !fits) layOut(width);
    m_pos.x = x + content_margins_left();
    m_pos.y = y + content_margins_top();
    m_pos.width = contentWidth_;
    m_pos.height = lineCount() * m_line_height;
    return contentWidth_ + content_margins_left() + content_margins_right();
}

int HTMLCellText::get_base_line() { return (m_line_height - m_font_metrics.height) / 2 + m_font_metrics.ascent; }

void HTMLCellText::get_text(litehtml::tstring& text) { text += text_; }

void HTMLCellText::draw(litehtml::uint_ptr hdc, int x, int y, const litehtml::position* clip) {
    if (!shaped_ || !m_font) return;
    litehtml::position pos = m_pos;
    pos.x += x;
    pos.y += y;
    // Aligned within the cell's content box.
    const litehtml::element::ptr cell = parent();
    const int room = std::max(contentWidth_, cell ? cell->get_position().width - m_pos.x : contentWidth_);
    const double share = m_text_align == litehtml::text_align_right ? 1 : m_text_align == litehtml::text_align_center ? 0.5 : 0;
    const double ascent = (m_line_height - m_font_metrics.height) / 2.0 + m_font_metrics.ascent;
    const litehtml::web_color color = get_color("color", true, litehtml::web_color(0, 0, 0));
    const std::vector<ShapedText::Line>& lines = shaped_->lines();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int top = pos.y + int(i) * m_line_height;
        if (clip && (top >= clip->bottom() || top + m_line_height <= clip->top())) continue;
        if (!container_.showsLine(top, top + m_line_height)) continue;
        const double left = pos.x + lines[i].left + std::floor((room - lines[i].width) * share);
        container_.drawShapedLine(hdc, *shaped_, i, left, top + ascent, m_font, color);
    }
}

void HTMLCellText::lineBands(std::vector<std::pair<int, int>>& bands) const {
    const litehtml::position placed = get_placement();
    for (int i = 0; i < lineCount(); ++i) bands.emplace_back(placed.y + i * m_line_height, placed.y + (i + 1) * m_line_height);
}
