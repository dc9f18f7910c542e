#pragma once

// The page a text file is previewed as, for the web view: the text's lines and spaces as they
// are, wrapped at the page's edge, so that every line reads without scrolling sideways.
//
// Tabs are the spaces to the next stop of eight characters. Lines of ordinary words are a
// preformatted block that wraps between words (a run of spaces that reaches the edge hangs
// there). A word longer than a phone's page is wide (an address, a path, a CSV line without a
// space) would run past the edge there: a line holding one goes in a table cell instead, which
// wraps inside a word at the edge. Those lines go a few dozen to a cell, and a line longer than
// a cell holds goes on in the next cell, on a line of its own, which keeps a long file quick to
// lay out.

#include <cstddef>
#include <string>

class QLPreviewTextPage {
public:
    QLPreviewTextPage() = delete;

    static std::string html(const std::string& text);

    // More characters without a space than this may not fit a phone's page.
    static constexpr std::size_t kLongWord = 30;
};
