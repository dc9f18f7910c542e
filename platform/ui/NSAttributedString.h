#pragma once

// Text with attributes over ranges: foreground colour, font and link. Ranges count UTF-16
// code units, as the platform's strings do; drawing converts them to UTF-8 bytes.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/foundation/UTF16.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UIFont.h"

// The attribute dictionary of the platform, reduced to the keys the application sets
// (NSForegroundColorAttributeName, NSFontAttributeName, NSLinkAttributeName, underline).
struct NSTextAttributes {
    std::optional<UIColor> foregroundColor;
    std::optional<UIFont> font;
    std::optional<std::string> link;
    bool underline = false;
    friend bool operator==(const NSTextAttributes&, const NSTextAttributes&) = default;
};

class NSAttributedString {
public:
    NSAttributedString() = default;
    explicit NSAttributedString(std::string text, NSTextAttributes attributes = {});

    const std::string& string() const { return text_; }
    // In UTF-16 code units; kept, so that colouring many ranges of a long text stays linear.
    std::size_t length() const { return length_; }

    // Sets the given attributes over the range (cut to the text); later calls win where
    // ranges overlap.
    void addAttributes(const NSTextAttributes& attributes, NSRange range);
    // The same attributes over many ranges, as if added one by one in order.
    void addAttributes(const NSTextAttributes& attributes, std::span<const NSRange> ranges);
    void appendAttributedString(const NSAttributedString& other);
    // Replaces the characters of the range (cut to the text) with plain text, which takes
    // the attributes in force on the character before it (on the first one, at the start).
    void replaceCharactersInRange(NSRange range, const std::string& text);

    // The attributes in force at a UTF-16 index (empty past the end).
    NSTextAttributes attributesAtIndex(std::size_t index) const;
    std::optional<std::string> linkAtIndex(std::size_t index) const { return attributesAtIndex(index).link; }

    // The runs for TextLayout, in bytes.
    std::vector<TextRun> runs() const;

    friend bool operator==(const NSAttributedString& a, const NSAttributedString& b);

private:
    // A span names its attributes by their place in attributes_: colouring thousands of ranges
    // alike keeps one copy of the attributes, not one a range.
    struct Span {
        NSRange range;
        std::uint32_t attributes;
    };
    // The place of attributes equal to these, added when no recent one is.
    std::uint32_t placeOf(const NSTextAttributes& attributes);

    std::string text_;
    std::size_t length_ = 0;
    std::vector<Span> spans_;
    std::vector<NSTextAttributes> attributes_;
};
