#pragma once

// A text view holding one long word (a minified script, a blob of base64), looked at as a
// person looks at it: the word wrapped at the view's edge from its first line to its last (and
// where a stretch of it starts), its end scrolled into view, and in a view that edits, a tap after the end putting the caret there
// and typing adding to it.

#include <cstddef>
#include <string>

#include "platform/ui/UITextView.h"
#include "tests/support/ui/UIDriver.h"

// Letters and digits with no place to break a line between them, as base64 without its slashes.
std::string oneLongWord(std::size_t bytes);

// Checks the view's text on lines sampled through all of it (through its ASCII start): each runs
// to the view's text edge, the next character not fitting after it (unless a stretch of the
// long paragraph starts after it, ParagraphStretches.h), and none past it. Then brings the end
// into view; in a view that edits, taps after the last character, expects the caret there and
// in view, and types a letter, which ends the text. Snaps the view's window as `snap`.
void expectWrappedAtTheEdgeToTheEnd(UIDriver& driver, UITextView& view, const std::string& snap);
