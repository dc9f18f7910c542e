/*
 * Keeps a UTF-8 text with attributes laid over ranges of it, edits both together and hands drawing
 * the result as byte runs. Spans stay in the order they were added, overlaps included, and that
 * order decides which value wins, so nothing may reorder them. A span holds an index into
 * attributes_, which is appended to and never trimmed here. Edits must keep length_ in step with
 * text_.
 */
#include "platform/ui/NSAttributedString.h"

#include <algorithm>
#include <optional>

namespace {

// How many of the latest attribute sets a new one is compared with before it is kept as
// another: enough for text coloured in a few alternating styles, few enough that a text of
// thousands of distinct links stays linear.
constexpr std::size_t kRecentAttributes = 8;

}  // namespace

// The length is measured on text_ because the parameter has already been moved from; this relies
// on text_ being declared before length_.
NSAttributedString::NSAttributedString(std::string text, NSTextAttributes attributes)
    : text_(std::move(text)), length_(utf16Length(text_)) {
    if (attributes != NSTextAttributes{}) spans_.push_back({{0, length()}, placeOf(attributes)});
}

// Searches backwards from the newest set. With 10 sets kept it compares places 9 down to 2, so
// attributes equal to those at place 0 are stored a second time; two places can therefore hold
// equal values.
std::uint32_t NSAttributedString::placeOf(const NSTextAttributes& attributes) {
    const std::size_t recent = std::min(attributes_.size(), kRecentAttributes);
    for (std::size_t i = attributes_.size(); i > attributes_.size() - recent; --i) {
        if (attributes_[i - 1] == attributes) return std::uint32_t(i - 1);
    }
    attributes_.push_back(attributes);
    return std::uint32_t(attributes_.size() - 1);
}

void NSAttributedString::addAttributes(const NSTextAttributes& attributes, NSRange range) {
    addAttributes(attributes, std::span<const NSRange>(&range, 1));
}

void NSAttributedString::addAttributes(const NSTextAttributes& attributes, std::span<const NSRange> ranges) {
    const std::size_t total = length();
    std::optional<std::uint32_t> place;
    spans_.reserve(spans_.size() + ranges.size());
    for (NSRange range : ranges) {
        // Testing the start first keeps the subtraction below from wrapping. In a text of 10
        // units, a range at 7 of length 5 is cut to 3.
        if (range.location >= total) continue;
        range.length = std::min(range.length, total - range.location);
        if (!place) place = placeOf(attributes);
        spans_.push_back({range, *place});
    }
}

void NSAttributedString::appendAttributedString(const NSAttributedString& other) {
    std::size_t offset = length();
    text_ += other.text_;
    length_ += other.length_;
    std::vector<std::uint32_t> places;
    places.reserve(other.attributes_.size());
    // Places in the other string's table mean nothing here, so each is translated to one in this
    // table.
    for (const NSTextAttributes& attributes : other.attributes_) places.push_back(placeOf(attributes));
    spans_.reserve(spans_.size() + other.spans_.size());
    for (Span span : other.spans_) {
        span.range.location += offset;
        span.attributes = places[span.attributes];
        spans_.push_back(span);
    }
}

// Moves the ends of the spans as the text changes. Replacing 2 units at 4 of a 10-unit text with 3
// units turns a span from 2 to 8 into one from 2 to 9, while a span from 4 to 6 gets 7 for both
// ends and is dropped.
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
    kept.reserve(spans_.size());
    for (Span span : spans_) {
        std::size_t start = span.range.location, end = span.range.location + span.range.length;
        bool owns = source && *source >= start && *source < end;
        std::size_t newStart = mapStart(start), newEnd = mapEnd(end);
        // Stretches the owner over the new text. A span from 0 to 4 has its end moved past text
        // inserted at 4; at the start of the text, a span from 0 has its start pulled back to 0.
        if (owns) {
            newStart = std::min(newStart, location);
            newEnd = std::max(newEnd, location + inserted);
        }
        if (newEnd <= newStart) continue;
        span.range = {newStart, newEnd - newStart};
        kept.push_back(span);
    }
    // The byte range has to be found in the old text, before the replacement shifts it.
    ByteRange bytes = byteRangeForUTF16Range(text_, {location, removed});
    text_.replace(bytes.offset, bytes.length, text);
    length_ = total - removed + inserted;
    spans_ = std::move(kept);
}

// Merges the covering spans key by key, so a later font leaves an earlier colour in force. A later
// span can turn underline on but not off.
NSTextAttributes NSAttributedString::attributesAtIndex(std::size_t index) const {
    NSTextAttributes out;
    for (const Span& span : spans_) {
        if (index < span.range.location || index >= span.range.location + span.range.length) continue;
        const NSTextAttributes& attributes = attributes_[span.attributes];
        if (attributes.foregroundColor) out.foregroundColor = attributes.foregroundColor;
        if (attributes.font) out.font = attributes.font;
        if (attributes.link) out.link = attributes.link;
        if (attributes.underline) out.underline = true;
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
    // Each value asked for is in ends, so the search lands on it exactly. In "aéb" a span at 1 of
    // length 1 has the byte offsets 1 and 3, thus a run of 2 bytes.
    const auto byteOffset = [&](std::size_t units) {
        return bytes[std::size_t(std::lower_bound(ends.begin(), ends.end(), units) - ends.begin())];
    };
    // Each attribute set's run, converted once.
    std::vector<TextRun> styles;
    styles.reserve(attributes_.size());
    for (const NSTextAttributes& attributes : attributes_) {
        TextRun& style = styles.emplace_back();
        if (attributes.foregroundColor) style.color = attributes.foregroundColor->cgColor();
        if (attributes.font) style.font = attributes.font->description();
        style.underline = attributes.underline;
    }
    std::vector<TextRun> out;
    out.reserve(spans_.size());
    // One run for each span, in span order, with overlaps left in.
    for (const Span& span : spans_) {
        TextRun& run = out.emplace_back(styles[span.attributes]);
        run.start = byteOffset(span.range.location);
        run.length = byteOffset(span.range.location + span.range.length) - run.start;
    }
    return out;
}

// Compares values, since equal sets may sit at different places in the two tables. Spans must
// match one by one, so texts that look alike but were coloured in different steps can be unequal.
bool operator==(const NSAttributedString& a, const NSAttributedString& b) {
    if (a.text_ != b.text_ || a.spans_.size() != b.spans_.size()) return false;
    for (std::size_t i = 0; i < a.spans_.size(); ++i) {
        const NSAttributedString::Span& left = a.spans_[i];
        const NSAttributedString::Span& right = b.spans_[i];
        if (left.range != right.range || a.attributes_[left.attributes] != b.attributes_[right.attributes]) return false;
    }
    return true;
}
