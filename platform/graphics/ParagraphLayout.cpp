#include "platform/graphics/ParagraphLayout.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The bytes of the paragraph break at i (LF, CR, CR LF, U+2029), 0 when none starts there.
std::size_t breakAt(const std::string& text, std::size_t i) {
    switch (text[i]) {
    case '\n': return 1;
    case '\r': return i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
    case '\xE2': return i + 2 < text.size() && text[i + 1] == '\x80' && text[i + 2] == '\xA9' ? 3 : 0;
    default: return 0;
    }
}

double points(std::int64_t pangoUnits) { return double(pangoUnits) / PANGO_SCALE; }

// How many bytes, at most `limit`, the two texts share at their start (or, `fromEnd`, at their
// end). Compared a block at a time, so that a long text edited in one place costs a memcmp,
// not a byte loop.
std::size_t commonBytes(const std::string& a, const std::string& b, bool fromEnd, std::size_t limit) {
    limit = std::min({limit, a.size(), b.size()});
    constexpr std::size_t kBlock = 256;
    const auto at = [&](const std::string& text, std::size_t from, std::size_t length) {
        return text.data() + (fromEnd ? text.size() - from - length : from);
    };
    std::size_t same = 0;
    while (same + kBlock <= limit && std::memcmp(at(a, same, kBlock), at(b, same, kBlock), kBlock) == 0) same += kBlock;
    while (same < limit && *at(a, same, 1) == *at(b, same, 1)) ++same;
    return same;
}

}  // namespace

// Updating -------------------------------------------------------------------------------------

void ParagraphLayout::update(const std::string& text, const TextStyle& style, double width) {
    TextStyle unlimited = style;
    unlimited.numberOfLines = 0;
    const bool sameLook = laidOut_ && width == width_ && unlimited == style_;
    if (sameLook && text == text_) return;
    kept_.clear();
    if (!sameLook) {
        text_ = text;
        style_ = std::move(unlimited);
        width_ = width;
        laidOut_ = true;
        paragraphs_.clear();
        split(0, text_.size(), true, paragraphs_);
        if (PangoLayout* last = measure(paragraphs_.begin(), paragraphs_.end())) keep(paragraphs_.size() - 1, last);
    } else {
        // Only the text changed: keep the paragraphs before and after the changed bytes. A
        // kept paragraph ends (or is preceded by) a break lying wholly in the unchanged part,
        // so it starts and ends in the new text exactly where it did in the old one.
        const std::size_t oldSize = text_.size(), newSize = text.size();
        const std::size_t prefix = commonBytes(text_, text, false, SIZE_MAX);
        const std::size_t suffix = commonBytes(text_, text, true, std::min(oldSize, newSize) - prefix);

        std::size_t front = 0;
        while (front < paragraphs_.size()) {
            const Paragraph& p = paragraphs_[front];
            if (p.breakLength == 0 || p.start + p.length + p.breakLength >= prefix) break;
            ++front;
        }
        std::size_t back = paragraphs_.size();
        while (back > front + 1) {
            const std::size_t previousBreak = paragraphs_[back - 1].start - paragraphs_[back - 2].breakLength;
            if (previousBreak < oldSize - suffix) break;
            --back;
        }
        const bool last = back == paragraphs_.size();
        const std::size_t from = paragraphs_[front].start;
        const std::size_t to = last ? newSize : paragraphs_[back].start + newSize - oldSize;
        // Only the changed bytes are copied in: the text around them is the same.
        text_.replace(prefix, oldSize - prefix - suffix, text, prefix, newSize - prefix - suffix);
        std::vector<Paragraph> changed;
        split(from, to, last, changed);
        PangoLayout* lastChanged = measure(changed.begin(), changed.end());
        for (std::size_t i = back; i < paragraphs_.size(); ++i) paragraphs_[i].start = paragraphs_[i].start + newSize - oldSize;
        paragraphs_.erase(paragraphs_.begin() + std::ptrdiff_t(front), paragraphs_.begin() + std::ptrdiff_t(back));
        paragraphs_.insert(paragraphs_.begin() + std::ptrdiff_t(front), changed.begin(), changed.end());
        if (lastChanged) keep(front + changed.size() - 1, lastChanged);
    }
    std::int64_t top = 0;
    for (Paragraph& p : paragraphs_) {
        p.top = top;
        top += p.height;
    }
}

void ParagraphLayout::split(std::size_t from, std::size_t to, bool last, std::vector<Paragraph>& into) const {
    std::size_t start = from;
    for (std::size_t i = from; i < to; ++i) {
        const std::size_t length = breakAt(text_, i);
        if (length == 0) continue;
        into.push_back({start, i - start, length});
        i += length - 1;
        start = i + 1;
    }
    // The text's last paragraph has no break after it; an empty one follows a final break.
    if (last) into.push_back({start, to - start, 0});
}

PangoLayout* ParagraphLayout::measure(std::vector<Paragraph>::iterator first, std::vector<Paragraph>::iterator last) {
    // Plain text reuses one layout for every paragraph; runs need a layout each.
    PangoLayout* shared = style_.runs.empty() && first != last ? TextLayout::newLayout("", style_, width_) : nullptr;
    PangoLayout* layout = nullptr;
    for (auto p = first; p != last; ++p) {
        if (shared) {
            layout = shared;
            pango_layout_set_text(shared, text_.data() + p->start, int(p->length));
        } else {
            if (layout) g_object_unref(layout);
            layout = layoutOf(*p);
        }
        PangoRectangle logical;
        pango_layout_get_extents(layout, nullptr, &logical);
        p->height = logical.height;
        p->right = logical.x + logical.width;
    }
    return layout;
}

// Looking up -----------------------------------------------------------------------------------

CGSize ParagraphLayout::size() const {
    if (paragraphs_.empty()) return {0, 0};
    int right = 0;
    for (const Paragraph& p : paragraphs_) right = std::max(right, p.right);
    const Paragraph& end = paragraphs_.back();
    return {std::min(std::ceil(points(right)), std::ceil(width_)), std::ceil(points(end.top + end.height))};
}

std::size_t ParagraphLayout::paragraphAtByte(std::size_t byteOffset) const {
    auto after = std::upper_bound(paragraphs_.begin(), paragraphs_.end(), byteOffset,
                                  [](std::size_t offset, const Paragraph& p) { return offset < p.start; });
    return after == paragraphs_.begin() ? 0 : std::size_t(after - paragraphs_.begin()) - 1;
}

std::size_t ParagraphLayout::paragraphAtY(std::int64_t y) const {
    auto after = std::upper_bound(paragraphs_.begin(), paragraphs_.end(), y,
                                  [](std::int64_t at, const Paragraph& p) { return at < p.top; });
    return after == paragraphs_.begin() ? 0 : std::size_t(after - paragraphs_.begin()) - 1;
}

std::vector<TextRun> ParagraphLayout::runsOf(const Paragraph& paragraph) const {
    std::vector<TextRun> runs;
    const std::size_t end = paragraph.start + paragraph.length;
    for (const TextRun& run : style_.runs) {
        const std::size_t from = std::max(run.start, paragraph.start), to = std::min(run.start + run.length, end);
        if (from >= to) continue;
        TextRun local = run;
        local.start = from - paragraph.start;
        local.length = to - from;
        runs.push_back(std::move(local));
    }
    return runs;
}

PangoLayout* ParagraphLayout::layoutOf(const Paragraph& paragraph) const {
    TextStyle style = style_;
    style.runs = runsOf(paragraph);
    return TextLayout::newLayout(text_.substr(paragraph.start, paragraph.length), style, width_);
}

void ParagraphLayout::Kept::clear() {
    for (Entry& entry : entries) {
        if (entry.layout) g_object_unref(entry.layout);
        entry = Entry{};
    }
}

void ParagraphLayout::keep(std::size_t index, PangoLayout* layout) const {
    auto& entries = kept_.entries;
    if (entries.back().layout) g_object_unref(entries.back().layout);
    std::move_backward(entries.begin(), entries.end() - 1, entries.end());
    entries.front() = {index, layout};
}

PangoLayout* ParagraphLayout::keptLayout(std::size_t index) const {
    for (const Kept::Entry& entry : kept_.entries)
        if (entry.layout && entry.paragraph == index) return PANGO_LAYOUT(g_object_ref(entry.layout));
    return nullptr;
}

PangoLayout* ParagraphLayout::layoutAt(std::size_t index) const {
    if (PangoLayout* kept = keptLayout(index)) return kept;
    PangoLayout* layout = layoutOf(paragraphs_[index]);
    keep(index, PANGO_LAYOUT(g_object_ref(layout)));
    return layout;
}

CGRect ParagraphLayout::caretRect(std::size_t byteOffset) const {
    if (paragraphs_.empty()) return CGRectMake(0, 0, 2, TextLayout::lineHeight(style_.font));
    const std::size_t index = paragraphAtByte(byteOffset);
    const Paragraph& p = paragraphs_[index];
    const std::size_t local = std::min(byteOffset - std::min(byteOffset, p.start), p.length);
    PangoLayout* layout = layoutAt(index);
    PangoRectangle strong;
    pango_layout_get_cursor_pos(layout, int(local), &strong, nullptr);
    g_object_unref(layout);
    return CGRectMake(points(strong.x), points(p.top + strong.y), 2, points(strong.height));
}

std::optional<std::size_t> ParagraphLayout::byteIndexAt(CGPoint point) const {
    if (paragraphs_.empty() || point.y < 0) return std::nullopt;
    const std::int64_t y = std::int64_t(point.y * PANGO_SCALE);
    const std::size_t at = paragraphAtY(y);
    const Paragraph& p = paragraphs_[at];
    if (y >= p.top + p.height) return std::nullopt;
    PangoLayout* layout = layoutAt(at);
    int index = 0, trailing = 0;
    pango_layout_xy_to_index(layout, int(point.x * PANGO_SCALE), int(y - p.top), &index, &trailing);
    g_object_unref(layout);
    return p.start + std::size_t(index);
}

void ParagraphLayout::draw(CGContext& context, CGPoint origin, CGRect visible) const {
    if (paragraphs_.empty() || text_.empty()) return;
    const std::int64_t bottom = std::int64_t(CGRectGetMaxY(visible) * PANGO_SCALE);
    cairo_t* cr = context.cairo();
    cairo_save(cr);
    cairo_rectangle(cr, origin.x - 2, origin.y + visible.origin.y, width_ + 4, visible.size.height);
    cairo_clip(cr);
    const CGColor& color = style_.color;
    cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha * context.alpha());
    // Plain text: one layout takes the text of each paragraph in turn, as in measuring.
    PangoLayout* shared = nullptr;
    for (std::size_t i = paragraphAtY(std::int64_t(visible.origin.y * PANGO_SCALE)); i < paragraphs_.size(); ++i) {
        const Paragraph& p = paragraphs_[i];
        if (p.top >= bottom) break;
        if (p.length == 0) continue;
        // Drawing passes over many paragraphs: it keeps none of them in place of those kept.
        PangoLayout* layout = keptLayout(i);
        if (!layout && style_.runs.empty()) {
            if (!shared) shared = TextLayout::newLayout("", style_, width_);
            pango_layout_set_text(shared, text_.data() + p.start, int(p.length));
            layout = PANGO_LAYOUT(g_object_ref(shared));
        }
        if (!layout) layout = layoutOf(p);
        cairo_move_to(cr, origin.x, origin.y + points(p.top));
        TextLayout::showLayout(cr, layout);
        g_object_unref(layout);
    }
    if (shared) g_object_unref(shared);
    cairo_restore(cr);
}
