#pragma once

// Where a long paragraph is cut into stretches whose lines are laid out on their own, as if each
// were a paragraph: the line before a stretch ends where the stretch starts. Where a line of a
// paragraph starts otherwise depends on every line before it, so that after a letter typed near
// the start of a long paragraph nothing after it could be shown without laying out everything in
// between. A stretch starts where the bytes just before it say so, the same whatever the text
// before and after them: an edit moves no stretch start beyond a few dozen kilobytes after it,
// and text shown afresh has the same stretches as the same text edited into shape.
//
// Only a paragraph of more than kParagraphBytes has stretches, none in its first kParagraphBytes
// and each of at least kShortest bytes; a stretch starts at the start of a word where the text
// has blanks, else between two ASCII letters, digits or signs (never inside a character or
// before an accent that combines with it). A text that repeats itself every few bytes has none.
// Offsets are bytes of the UTF-8 text.

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/graphics/ParagraphBreaks.h"

namespace paragraphstretches {

// No stretch starts closer than this to its paragraph's start.
inline constexpr std::size_t kParagraphBytes = 32768;
// Nor closer than this to the stretch before it.
inline constexpr std::size_t kShortest = 4096;
// How far after an edit stretch starts may come or go: the bytes a place's stretch start depends
// on, before it.
inline constexpr std::size_t kReach = kParagraphBytes + 64;

}  // namespace paragraphstretches

// Whether a stretch of a long paragraph starts at i.
bool startsStretch(const std::string& text, std::size_t i);
// The first stretch start in (from, limit), else limit; limit may not pass the end of the
// paragraph that holds `from`.
std::size_t nextStretchStart(const std::string& text, std::size_t from, std::size_t limit);
// The last stretch start in [floor, i], else floor.
std::size_t lastStretchStart(const std::string& text, std::size_t floor, std::size_t i);
// The stretch starts in [from, to), in order.
std::vector<std::size_t> stretchStartsIn(const std::string& text, std::size_t from, std::size_t to);

// Sections: a paragraph, or a stretch of a long one. A section's lines are laid out from its
// start whatever comes before it.

// Where the section that holds `from` ends, at its paragraph's break or at the next stretch;
// limit when that is further.
inline std::size_t sectionEnd(const std::string& text, std::size_t from, std::size_t limit) {
    return nextStretchStart(text, from, nextBreak(text, from, limit));
}

inline bool startsSection(const std::string& text, std::size_t i) { return startsParagraph(text, i) || startsStretch(text, i); }

// The start of the section that holds byte i, not before `floor`.
inline std::size_t sectionStartBefore(const std::string& text, std::size_t i, std::size_t floor) {
    return std::max(paragraphStartBefore(text, i, floor), lastStretchStart(text, floor, i));
}
