#include "platform/ui/TextEditingBuffer.h"

#include <algorithm>

void TextEditingBuffer::setText(std::string text) {
    text_ = std::move(text);
    selected_ = {utf16Length(text_), 0};
}

bool TextEditingBuffer::setSelectedRange(NSRange range) {
    std::size_t length = utf16Length(text_);
    std::size_t location = std::min(range.location, length);
    NSRange next{location, std::min(range.length, length - location)};
    if (next == selected_) return false;
    selected_ = next;
    return true;
}

void TextEditingBuffer::replace(NSRange range, const std::string& replacement) {
    ByteRange bytes = byteRangeForUTF16Range(text_, range);
    text_.replace(bytes.offset, bytes.length, replacement);
    selected_ = {utf16OffsetForByteOffset(text_, bytes.offset + replacement.size()), 0};
}

std::optional<NSRange> TextEditingBuffer::rangeForBackspace() const {
    if (selected_.length > 0) return selected_;
    std::size_t caret = selected_.location;
    if (caret == 0) return std::nullopt;
    std::size_t end = byteOffsetForUTF16Offset(text_, caret);
    std::size_t lead = end - 1;
    while (lead > 0 && (static_cast<unsigned char>(text_[lead]) & 0xC0) == 0x80) --lead;
    // A CR LF is one line break: taking half of it would leave a lone CR.
    if (text_[lead] == '\n' && lead > 0 && text_[lead - 1] == '\r') --lead;
    std::size_t start = utf16OffsetForByteOffset(text_, lead);
    return NSRange{start, caret - start};
}

std::string TextEditingBuffer::lineBreak() const {
    std::size_t first = text_.find_first_of("\r\n");
    return first != std::string::npos && text_.compare(first, 2, "\r\n") == 0 ? "\r\n" : "\n";
}

std::string TextEditingBuffer::withLineBreaksOfText(const std::string& typed) const {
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
