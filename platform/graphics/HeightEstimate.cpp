/*
 * Measures one sample line to get a line height and the bytes a line holds, then turns byte counts
 * into lines without laying the text out. Both walks go paragraph by paragraph and count lines
 * from the paragraph's start, so sectionAt() looks for its place in the same heights that of()
 * reports.
 */
#include "platform/graphics/HeightEstimate.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

#include "platform/graphics/ParagraphStretches.h"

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
    // The floors of 1 here and below keep later divisions from dividing by zero. At a width of 400
    // and characters 8 wide, a line holds 50 bytes.
    lineHeight_ = std::max(1, logical.height);
    const double characterWidth = double(std::max(1, logical.width)) / double(sizeof kSample - 1);
    bytesALine_ = std::max(1.0, width * PANGO_SCALE / characterWidth);
}

std::int64_t HeightEstimate::linesOf(std::size_t bytes) const {
    // At 50 bytes a line, 51 bytes make 2 lines and an empty paragraph makes 1.
    return std::max<std::int64_t>(1, std::int64_t(std::ceil(double(bytes) / bytesALine_)));
}

std::int64_t HeightEstimate::linesBefore(std::size_t bytes) const { return std::int64_t(double(bytes) / bytesALine_); }

std::int64_t HeightEstimate::of(const std::string& text, std::size_t from, std::size_t to) const {
    std::int64_t lines = 0;
    // Lines are counted from the start of the paragraph, so that parts add up to the whole.
    std::size_t paragraph = paragraphStartBefore(text, from, 0);
    for (std::size_t at = from;;) {
        const std::size_t end = nextBreak(text, at, to);
        const std::int64_t before = linesBefore(at - paragraph);
        if (end == to) {
            // A range that stops short of the text's end leaves its unfilled line to the next
            // part. A last paragraph of 120 bytes at 50 a line, split at byte 70, gives 1 and then
            // 3 - 1 = 2.
            if (to == text.size()) lines += linesOf(to - paragraph) - before;
            else if (at < to) lines += linesBefore(to - paragraph) - before;
            return lines * lineHeight_;
        }
        lines += linesOf(end - paragraph) - before;
        at = paragraph = end + breakAt(text, end);
    }
}

std::size_t HeightEstimate::sectionAt(const std::string& text, std::size_t from, std::size_t to, std::int64_t height) const {
    std::int64_t below = 0;
    std::size_t paragraph = paragraphStartBefore(text, from, 0);
    for (std::size_t at = from;;) {
        const std::size_t end = nextBreak(text, at, to);
        const std::int64_t before = linesBefore(at - paragraph);
        const std::int64_t lines = (end < to || to == text.size() ? linesOf(end - paragraph) : linesBefore(to - paragraph)) - before;
        if (end == to || below + lines * lineHeight_ > height) {
            // The stretch that holds the line taken to be there: lines evenly filled.
            const std::int64_t line = before + std::max<std::int64_t>(0, (height - below) / lineHeight_);
            // Held below the paragraph's end, so a height past the last line still lands in this
            // paragraph.
            const std::size_t byte = std::min(paragraph + std::size_t(double(line) * bytesALine_), end > at ? end - 1 : at);
            return byte > at ? lastStretchStart(text, at, byte) : at;
        }
        below += lines * lineHeight_;
        const std::size_t next = end + breakAt(text, end);
        // A break that ends the range leaves no further paragraph to go to, so this one is the
        // answer.
        if (next >= to) return at;
        at = paragraph = next;
    }
}
