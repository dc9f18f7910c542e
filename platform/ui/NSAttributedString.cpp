#include "platform/ui/NSAttributedString.h"

#include <algorithm>
#include <optional>

NSAttributedString::NSAttributedString(std::string text, NSTextAttributes attributes)
    : text_(std::move(text)), length_(utf16Length(text_)) {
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
    length_ += other.length_;
    for (Span span : other.spans_) {
        span.range.location += offset;
        spans_.push_back(span);
    }
}

void NSAttributedString::replaceCharactersInRange(NSRange range, const std::string& text) {
    std::size_t total = length();
    std::size_t location = std::min(range.location, total);
    std::size_t removed = std::min(range.length, total - location);
    std::size_t inserted = utf16Length(text);
    // The character whose attributes the new text takes.
    std::optional<std::size_t> source;
    if (location > 0) source = location - 1;
    else if (total > 0) source = 0;
    // A span that starts where the new text goes starts after it; one that ends there ends
    // before it (unless it owns the new text).
    auto mapStart = [&](std::size_t p) {
        if (p < location) return p;
        if (p >= location + removed && p > location) return p - removed + inserted;
        return location + inserted;
    };
    auto mapEnd = [&](std::size_t p) {
        if (p <= location) return p;
        if (p >= location + removed) return p - removed + inserted;
        return location;
    };
    std::vector<Span> kept;
    for (Span span : spans_) {
        std::size_t start = span.range.location, end = span.range.location + span.range.length;
        bool owns = source && *source >= start && *source < end;
        std::size_t newStart = mapStart(start), newEnd = mapEnd(end);
        if (owns) {
            newStart = std::min(newStart, location);
            newEnd = std::max(newEnd, location + inserted);
        }
        if (newEnd <= newStart) continue;
        span.range = {newStart, newEnd - newStart};
        kept.push_back(span);
    }
    ByteRange bytes = byteRangeForUTF16Range(text_, {location, removed});
    text_.replace(bytes.offset, bytes.length, text);
    length_ = total - removed + inserted;
    spans_ = std::move(kept);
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
    // Every span's two ends converted in one walk over the text.
    std::vector<std::size_t> ends;
    ends.reserve(spans_.size() * 2);
    for (const Span& span : spans_) {
        ends.push_back(span.range.location);
        ends.push_back(span.range.location + span.range.length);
    }
    std::sort(ends.begin(), ends.end());
    ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
    const std::vector<std::size_t> bytes = byteOffsetsForUTF16Offsets(text_, ends);
    const auto byteOffset = [&](std::size_t units) {
        return bytes[std::size_t(std::lower_bound(ends.begin(), ends.end(), units) - ends.begin())];
    };
    std::vector<TextRun> out;
    out.reserve(spans_.size());
    for (const Span& span : spans_) {
        TextRun run;
        run.start = byteOffset(span.range.location);
        run.length = byteOffset(span.range.location + span.range.length) - run.start;
        if (span.attributes.foregroundColor) run.color = span.attributes.foregroundColor->cgColor();
        if (span.attributes.font) run.font = span.attributes.font->description();
        run.underline = span.attributes.underline;
        out.push_back(run);
    }
    return out;
}
