#include "platform/ui/TextEditingBuffer.h"

#include <algorithm>

namespace {

// Whether a character starts at the byte (or the text ends there): no byte sequence reaching
// it from the left can take it in, so the text's UTF-16 units on either side add up.
bool startsCharacter(std::string_view text, std::size_t i) {
    return i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
}

}  // namespace

void TextEditingBuffer::setText(std::string text) {
    text_ = std::move(text);
    length_ = utf16Length(text_);
    selected_ = {length_, 0};
    selectedMark_ = {length_, text_.size()};
}

TextEditingBuffer::Mark TextEditingBuffer::markAtOrBefore(std::size_t utf16Offset) const {
    if (selectedMark_.units <= utf16Offset) return selectedMark_;
    return {};
}

std::size_t TextEditingBuffer::byteOffsetOf(std::size_t utf16Offset) const {
    // A walk from a character's start reads the text after it as a walk from the text's start
    // does.
    const Mark mark = markAtOrBefore(utf16Offset);
    return mark.byte + byteOffsetForUTF16Offset(std::string_view(text_).substr(mark.byte), utf16Offset - mark.units);
}

bool TextEditingBuffer::setSelectedRange(NSRange range) {
    const std::size_t length = length_;
    std::size_t location = std::min(range.location, length);
    NSRange next{location, std::min(range.length, length - location)};
    if (next == selected_) return false;
    const Mark from = markAtOrBefore(next.location);
    const std::size_t byte = byteOffsetOf(next.location);
    selectedMark_ = {from.units + utf16Length(std::string_view(text_).substr(from.byte, byte - from.byte)), byte};
    selected_ = next;
    return true;
}

std::string TextEditingBuffer::selectedText() const {
    return substringWithUTF16Range(std::string_view(text_).substr(selectedMark_.byte),
                                   {selected_.location - selectedMark_.units, selected_.length});
}

void TextEditingBuffer::replace(NSRange range, const std::string& replacement) {
    const Mark mark = markAtOrBefore(range.location);
    const std::string_view after = std::string_view(text_).substr(mark.byte);
    ByteRange bytes = byteRangeForUTF16Range(after, {range.location - mark.units, range.length});
    const std::size_t unitsBefore = mark.units + utf16OffsetForByteOffset(after, bytes.offset);
    bytes.offset += mark.byte;
    // Only the replaced part is counted, unless ill-formed bytes at an edge of it could join
    // with their neighbours into other characters: then the whole text is.
    const bool cleanBefore = startsCharacter(text_, bytes.offset) && startsCharacter(text_, bytes.offset + bytes.length);
    const std::size_t removed = utf16Length(std::string_view(text_).substr(bytes.offset, bytes.length));
    text_.replace(bytes.offset, bytes.length, replacement);
    const std::size_t caretByte = bytes.offset + replacement.size();
    if (cleanBefore && startsCharacter(text_, bytes.offset) && startsCharacter(text_, caretByte)) {
        const std::size_t added = utf16Length(replacement);
        length_ = length_ - removed + added;
        selected_ = {unitsBefore + added, 0};
        selectedMark_ = {selected_.location, caretByte};
    } else {
        length_ = utf16Length(text_);
        selected_ = {utf16OffsetForByteOffset(text_, caretByte), 0};
        selectedMark_ = {selected_.location, byteOffsetForUTF16Offset(text_, selected_.location)};
    }
}

std::optional<NSRange> TextEditingBuffer::rangeForBackspace() const {
    if (selected_.length > 0) return selected_;
    std::size_t caret = selected_.location;
    if (caret == 0) return std::nullopt;
    const std::size_t end = selectedMark_.byte;
    if (end == 0) return NSRange{0, caret};  // the caret inside the first character
    std::size_t lead = end - 1;
    while (lead > 0 && (static_cast<unsigned char>(text_[lead]) & 0xC0) == 0x80) --lead;
    // A CR LF is one line break: taking half of it would leave a lone CR.
    if (text_[lead] == '\n' && lead > 0 && text_[lead - 1] == '\r') --lead;
    // A byte that is no continuation byte starts a character, so the units add up.
    const std::size_t start = selectedMark_.units - utf16Length(std::string_view(text_).substr(lead, end - lead));
    return NSRange{start, caret - start};
}

std::string TextEditingBuffer::lineBreak() const {
    // Each looked for on its own, a block at a time: a long text may hold neither.
    const std::size_t first = std::min(text_.find('\r'), text_.find('\n'));
    return first != std::string::npos && text_.compare(first, 2, "\r\n") == 0 ? "\r\n" : "\n";
}

std::string TextEditingBuffer::withLineBreaksOfText(const std::string& typed) const {
    if (typed.find_first_of("\r\n") == std::string::npos) return typed;
    const std::string ending = lineBreak();
    std::string out;
    out.reserve(typed.size());
    for (std::size_t i = 0; i < typed.size(); ++i) {
        if (typed[i] != '\r' && typed[i] != '\n') {
            out += typed[i];
            continue;
        }
        out += ending;
        if (typed[i] == '\r' && i + 1 < typed.size() && typed[i + 1] == '\n') ++i;
    }
    return out;
}
