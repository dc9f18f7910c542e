#pragma once

// One token of a template text: a run of text or one tag. Tokens share the template text and
// template ID of their pass and keep byte ranges into the text; strings are cut on demand.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/foundation/UTF16.h"
#include "platform/foundation/Value.h"

enum MustacheTokenType : std::int64_t {
    MustacheTokenTypeText = 0,
    MustacheTokenTypeEscapedVariable = 1,
    MustacheTokenTypeComment = 2,
    MustacheTokenTypeUnescapedVariable = 3,
    MustacheTokenTypeSectionOpening = 4,
    MustacheTokenTypeInvertedSectionOpening = 5,
    MustacheTokenTypeClosing = 6,
    MustacheTokenTypePartial = 7,
    MustacheTokenTypeSetDelimiter = 8,
    MustacheTokenTypePragma = 9,
    MustacheTokenTypeOverridablePartial = 10,
    MustacheTokenTypeOverridableSectionOpening = 11,
};

class MustacheToken {
public:
    static std::shared_ptr<MustacheToken> tokenWithType(MustacheTokenType type,
                                                        std::shared_ptr<const std::string> templateString,
                                                        Value templateID, std::uint64_t line, ByteRange range);

    MustacheTokenType type() const { return type_; }
    const std::shared_ptr<const std::string>& templateString() const { return templateString_; }
    // Absent for a template made from a string.
    const Value& templateID() const { return templateID_; }
    // From 1: a text token's last line, a tag's first line.
    std::uint64_t line() const { return line_; }

    // Byte ranges into the UTF-8 template text.
    ByteRange byteRange() const { return range_; }
    ByteRange tagInnerByteRange() const { return tagInnerRange_; }
    void setTagInnerByteRange(ByteRange range) { tagInnerRange_ = range; }
    // The same ranges in UTF-16 code units, as the platform counts them.
    NSRange range() const { return utf16RangeForByteRange(*templateString_, range_); }
    NSRange tagInnerRange() const { return utf16RangeForByteRange(*templateString_, tagInnerRange_); }

    std::string_view templateSubstring() const { return std::string_view(*templateString_).substr(range_.offset, range_.length); }
    std::string_view tagInnerContent() const {
        return std::string_view(*templateString_).substr(tagInnerRange_.offset, tagInnerRange_.length);
    }

private:
    MustacheTokenType type_ = MustacheTokenTypeText;
    std::shared_ptr<const std::string> templateString_;
    Value templateID_;
    std::uint64_t line_ = 1;
    ByteRange range_;
    ByteRange tagInnerRange_;
};

using MustacheTokenPtr = std::shared_ptr<const MustacheToken>;
