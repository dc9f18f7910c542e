#pragma once

// How tall text not laid out yet is taken to be, until it is: each paragraph as many lines as
// its bytes fill at the font's mean character width. Wide characters, bigger runs and blanks at
// the ends of lines make it wrong; it is never far wrong for text of one font, which is what
// long texts are. Heights are pango units; offsets bytes of the UTF-8 text.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/graphics/TextLayout.h"

class HeightEstimate {
public:
    HeightEstimate() = default;
    // Measures the style's font once.
    HeightEstimate(const TextStyle& style, double width);

    // Of text[from, to), where `from` starts a line and `to` ends the text or starts a line:
    // the text's last paragraph counts a line even when it is empty. Taken in parts that meet
    // at the start of a line before the text's end, the parts' heights add up to the whole's
    // (a part within one line may count none).
    std::int64_t of(const std::string& text, std::size_t from, std::size_t to) const;
    // The start of the section (ParagraphStretches.h) of text[from, to) that `height` below its
    // top falls in, taken as tall as of() says, its lines evenly filled; `from` when that is the
    // first.
    std::size_t sectionAt(const std::string& text, std::size_t from, std::size_t to, std::int64_t height) const;

private:
    // The lines of a paragraph of so many bytes, at least one.
    std::int64_t linesOf(std::size_t bytes) const;
    // The whole lines so many bytes into a paragraph fill.
    std::int64_t linesBefore(std::size_t bytes) const;

    std::int64_t lineHeight_ = 0;
    double bytesALine_ = 1;
};
