#include "platform/ui/NSAttributedString.h"

#include <algorithm>

namespace {

// Bytes of the UTF-8 sequence that starts with this byte (1 for stray continuation bytes,
// which then count as one unit each, so broken text never loops or overruns).
std::size_t sequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 1;
}

}  // namespace

std::size_t utf16Length(const std::string& text) { return utf16OffsetOfUTF8(text, text.size()); }

std::size_t utf8OffsetOfUTF16(const std::string& text, std::size_t utf16Offset) {
    std::size_t bytes = 0, units = 0;
    while (bytes < text.size() && units < utf16Offset) {
        std::size_t n = std::min(sequenceLength(static_cast<unsigned char>(text[bytes])), text.size() - bytes);
        units += n == 4 ? 2 : 1;
        bytes += n;
    }
    return bytes;
}

std::size_t utf16OffsetOfUTF8(const std::string& text, std::size_t utf8Offset) {
    std::size_t bytes = 0, units = 0;
    utf8Offset = std::min(utf8Offset, text.size());
    while (bytes < utf8Offset) {
        std::size_t n = std::min(sequenceLength(static_cast<unsigned char>(text[bytes])), text.size() - bytes);
        units += n == 4 ? 2 : 1;
        bytes += n;
    }
    return units;
}

NSAttributedString::NSAttributedString(std::string text, NSTextAttributes attributes) : text_(std::move(text)) {
    if (attributes != NSTextAttributes{}) spans_.push_back({{0, length()}, std::move(attributes)});
}

void NSAttributedString::addAttributes(const NSTextAttributes& attributes, NSRange range) {
    std::size_t total = length();
    if (range.location >= total) return;
    range.length = std::min(range.length, total - range.location);
    spans_.push_back({range, attributes});
}

void NSAttributedString::appendAttributedString(const NSAttributedString& other) {
    std::size_t offset = length();
    text_ += other.text_;
    for (Span span : other.spans_) {
        span.range.location += offset;
        spans_.push_back(span);
    }
}

NSTextAttributes NSAttributedString::attributesAtIndex(std::size_t index) const {
    NSTextAttributes out;
    for (const Span& span : spans_) {
        if (index < span.range.location || index >= span.range.location + span.range.length) continue;
        if (span.attributes.foregroundColor) out.foregroundColor = span.attributes.foregroundColor;
        if (span.attributes.font) out.font = span.attributes.font;
        if (span.attributes.link) out.link = span.attributes.link;
        if (span.attributes.underline) out.underline = true;
    }
    return out;
}

std::vector<TextRun> NSAttributedString::runs() const {
    std::vector<TextRun> out;
    for (const Span& span : spans_) {
        TextRun run;
        run.start = utf8OffsetOfUTF16(text_, span.range.location);
        run.length = utf8OffsetOfUTF16(text_, span.range.location + span.range.length) - run.start;
        if (span.attributes.foregroundColor) run.color = span.attributes.foregroundColor->cgColor();
        if (span.attributes.font) run.font = span.attributes.font->description();
        run.underline = span.attributes.underline;
        out.push_back(run);
    }
    return out;
}
