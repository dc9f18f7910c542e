#pragma once

// The text a text field or a text view edits: UTF-8 text with its selection counted in UTF-16
// code units, as the platform counts ranges. It does the arithmetic of an edit (where a
// replacement goes and where the caret ends up, what the backspace key takes away, which line
// break a typed return becomes); the views ask their delegates and announce the change.
//
// The text's length in UTF-16 units and the character where the selection starts are kept across
// edits, so that an edit at the caret of a long text costs what the edit touches, not a walk
// over the whole text.

#include <optional>
#include <string>

#include "platform/foundation/UTF16.h"

class TextEditingBuffer {
public:
    const std::string& text() const { return text_; }
    // The caret goes to the end.
    void setText(std::string text);

    // A caret is a range of length 0.
    NSRange selectedRange() const { return selected_; }
    // Clamped to the text; answers whether the selection changed.
    bool setSelectedRange(NSRange range);
    NSRange wholeRange() const { return {0, length_}; }
    std::string selectedText() const;
    // byteOffsetForUTF16Offset of the text, counted from the selection when it lies past it.
    std::size_t byteOffsetOf(std::size_t utf16Offset) const;

    // Puts the replacement in the place of the range (clamped to the text); the caret goes
    // right after it.
    void replace(NSRange range, const std::string& replacement);
    // What the backspace key takes away: the selection, else the character before the caret
    // (both units of one outside the basic plane, both of a CR LF); none at the start.
    std::optional<NSRange> rangeForBackspace() const;

    // The text's line break: CR LF when its first line ends so, else LF.
    std::string lineBreak() const;
    // Typed or pasted text with each of its returns (CR, LF or CR LF) made the text's own
    // line break, so that the lines of one text all end alike.
    std::string withLineBreaksOfText(const std::string& typed) const;

private:
    // A place where a character starts: its UTF-16 offset and its byte.
    struct Mark {
        std::size_t units = 0, byte = 0;
    };
    // The nearest known place at or before the UTF-16 offset.
    Mark markAtOrBefore(std::size_t utf16Offset) const;

    std::string text_;
    std::size_t length_ = 0;  // of text_ in UTF-16 units
    NSRange selected_;
    // The character where selected_ starts (one unit before it when it falls inside a pair).
    Mark selectedMark_;
};
