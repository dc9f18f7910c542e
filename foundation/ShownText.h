#pragma once

// What a screen draws of a text that came from outside (a cell, a column caption, a bridge
// message): at most shownTextLimit characters, and "…" after a text cut there. Laying out a
// text costs as much as it is long, and no column, tile or alert shows more than this; the
// whole text stays where it is kept (the row, its detail, exports). Cut before the text goes
// to a label, so that nothing lays out the rest.

#include <cstddef>
#include <string>

inline constexpr std::size_t shownTextLimit = 1000;

// `limit`: fewer characters, where a text is named inside a sentence of its own.
std::string shownText(std::string text, std::size_t limit = shownTextLimit);
