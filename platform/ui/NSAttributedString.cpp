#include "platform/ui/NSAttributedString.h"

#include <algorithm>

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
        run.start = byteOffsetForUTF16Offset(text_, span.range.location);
        run.length = byteOffsetForUTF16Offset(text_, span.range.location + span.range.length) - run.start;
        if (span.attributes.foregroundColor) run.color = span.attributes.foregroundColor->cgColor();
        if (span.attributes.font) run.font = span.attributes.font->description();
        run.underline = span.attributes.underline;
        out.push_back(run);
    }
    return out;
}
