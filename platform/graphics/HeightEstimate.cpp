#include "platform/graphics/HeightEstimate.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

#include "platform/graphics/ParagraphBreaks.h"

namespace {

// Letters, digits and blanks in the proportions of ordinary text and code.
const char kSample[] = "the quick brown fox jumps over a lazy dog THE 0123456789 return x;";

}  // namespace

HeightEstimate::HeightEstimate(const TextStyle& style, double width) {
    TextStyle plain = style;
    plain.runs.clear();
    PangoLayout* layout = TextLayout::newLayout(kSample, plain, 0);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    g_object_unref(layout);
    lineHeight_ = std::max(1, logical.height);
    const double characterWidth = double(std::max(1, logical.width)) / double(sizeof kSample - 1);
    bytesALine_ = std::max(1.0, width * PANGO_SCALE / characterWidth);
}

std::int64_t HeightEstimate::linesOf(std::size_t bytes) const {
    return std::max<std::int64_t>(1, std::int64_t(std::ceil(double(bytes) / bytesALine_)));
}

std::int64_t HeightEstimate::of(const std::string& text, std::size_t from, std::size_t to) const {
    std::int64_t lines = 0;
    for (std::size_t at = from;;) {
        const std::size_t end = nextBreak(text, at, to);
        if (end == to) {
            if (at < to || to == text.size()) lines += linesOf(to - at);
            return lines * lineHeight_;
        }
        lines += linesOf(end - at);
        at = end + breakAt(text, end);
    }
}

std::size_t HeightEstimate::paragraphAt(const std::string& text, std::size_t from, std::size_t to, std::int64_t height) const {
    std::int64_t below = 0;
    for (std::size_t at = from;;) {
        const std::size_t end = nextBreak(text, at, to);
        below += linesOf(end - at) * lineHeight_;
        if (end == to || below > height) return at;
        const std::size_t next = end + breakAt(text, end);
        if (next >= to) return at;
        at = next;
    }
}
