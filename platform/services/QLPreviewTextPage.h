#pragma once

// The page a text file is previewed as: the text's lines and spaces as they are, in a
// fixed-width font, wrapped at the page's edge (between words, and inside a word longer than a
// line, an address or a CSV line without a space), so that every line reads without scrolling
// sideways. Tabs are the spaces to the next stop of eight characters, so that a run of them
// wraps as spaces do; a run of blanks shows no further than 512 columns, many times what a page's
// line holds, past which it would only wrap into more blank lines.
//
// A text view that cannot be edited shows it: only what comes into view is laid out, the rest
// is kept as text, so that a log of some megabytes shows at once and scrolls to its end as
// quickly.

#include <memory>
#include <string>

#include "platform/graphics/CGGeometry.h"
#include "platform/ui/UITextView.h"

class QLPreviewTextPage {
public:
    QLPreviewTextPage() = delete;

    static std::shared_ptr<UITextView> view(const std::string& text, CGRect frame);
    // The text with its tabs as spaces to the next stop of eight characters, and each run of
    // blanks cut at 512 columns.
    static std::string withBlanksAsShown(const std::string& text);
};
