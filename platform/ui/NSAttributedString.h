#pragma once

// Text with attributes over ranges: foreground colour, font and link. Ranges count UTF-16
// code units, as the platform's strings do; drawing converts them to UTF-8 bytes.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/TextLayout.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UIFont.h"

struct NSRange {
    std::size_t location = 0;
    std::size_t length = 0;
    friend bool operator==(const NSRange&, const NSRange&) = default;
};

// The attribute dictionary of the platform, reduced to the keys the application sets
// (NSForegroundColorAttributeName, NSFontAttributeName, NSLinkAttributeName, underline).
struct NSTextAttributes {
    std::optional<UIColor> foregroundColor;
    std::optional<UIFont> font;
    std::optional<std::string> link;
    bool underline = false;
    friend bool operator==(const NSTextAttributes&, const NSTextAttributes&) = default;
};

// Length of a UTF-8 text in UTF-16 code units, and the conversions between the two counts.
std::size_t utf16Length(const std::string& text);
std::size_t utf8OffsetOfUTF16(const std::string& text, std::size_t utf16Offset);
std::size_t utf16OffsetOfUTF8(const std::string& text, std::size_t utf8Offset);

class NSAttributedString {
public:
    NSAttributedString() = default;
    explicit NSAttributedString(std::string text, NSTextAttributes attributes = {});

    const std::string& string() const { return text_; }
    // In UTF-16 code units.
    std::size_t length() const { return utf16Length(text_); }

    // Sets the given attributes over the range (cut to the text); later calls win where
    // ranges overlap.
    void addAttributes(const NSTextAttributes& attributes, NSRange range);
    void appendAttributedString(const NSAttributedString& other);

    // The attributes in force at a UTF-16 index (empty past the end).
    NSTextAttributes attributesAtIndex(std::size_t index) const;
    std::optional<std::string> linkAtIndex(std::size_t index) const { return attributesAtIndex(index).link; }

    // The runs for TextLayout, in bytes.
    std::vector<TextRun> runs() const;

    friend bool operator==(const NSAttributedString&, const NSAttributedString&) = default;

private:
    struct Span {
        NSRange range;
        NSTextAttributes attributes;
        friend bool operator==(const Span&, const Span&) = default;
    };
    std::string text_;
    std::vector<Span> spans_;
};
