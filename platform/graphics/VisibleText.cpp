#include "platform/graphics/VisibleText.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "platform/foundation/UTF8.h"
#include "platform/graphics/ParagraphBreaks.h"

namespace {

constexpr std::size_t kNowhere = std::numeric_limits<std::size_t>::max();

// Characters whose advance the first guess of how many a line holds is taken from.
constexpr std::size_t kSampledCharacters = 128;
// A guess of how much to keep that fell short is doubled until what is kept reaches past what
// shows; as far as this many times the first guess (a text of characters that take no room,
// say), then it is shown as far as that.
constexpr double kMostGenerous = 64;

bool truncating(LineBreakMode mode) {
    return mode == LineBreakMode::TruncateHead || mode == LineBreakMode::TruncateMiddle || mode == LineBreakMode::TruncateTail;
}

FontDescription smallestFont(const TextStyle& style) {
    FontDescription smallest = style.font;
    for (const TextRun& run : style.runs)
        if (run.font && run.font->size < smallest.size) smallest.size = run.font->size;
    return smallest;
}

// Some line of the text may break between words (a paragraph's own end aside): breaking at any
// character would put other lines than pango's words-first wrapping does.
bool breaksBetweenWords(const std::string& text) {
    const long characters = g_utf8_strlen(text.data(), long(text.size()));
    std::vector<PangoLogAttr> attributes(std::size_t(characters) + 1);
    pango_get_log_attrs(text.data(), int(text.size()), -1, pango_language_get_default(), attributes.data(),
                        int(attributes.size()));
    for (std::size_t i = 1; i + 1 < attributes.size(); ++i)
        if (attributes[i].is_line_break && !attributes[i].is_mandatory_break) return true;
    return false;
}

// The bytes of the layout's text that the ellipsis of its last line stands for; none when that
// line is whole.
std::optional<std::pair<std::size_t, std::size_t>> ellipsizedOnLastLine(PangoLayout* layout) {
    PangoLayoutLine* last = pango_layout_get_line_readonly(layout, pango_layout_get_line_count(layout) - 1);
    for (GSList* run = last ? last->runs : nullptr; run; run = run->next) {
        const PangoItem* item = static_cast<PangoGlyphItem*>(run->data)->item;
        if (item->analysis.flags & PANGO_ANALYSIS_FLAG_IS_ELLIPSIS)
            return std::pair{std::size_t(item->offset), std::size_t(item->offset + item->length)};
    }
    return std::nullopt;
}

int lineHolding(PangoLayout* layout, std::size_t index) {
    int line = 0;
    pango_layout_index_to_line_x(layout, int(index), FALSE, &line, nullptr);
    return line;
}

}  // namespace

// How the box shows text: its lines' width, how many lines show, whether it wraps and cuts its
// last line with an ellipsis, and where.
struct VisibleText::Box {
    double lineWidth = 0;
    int lines = 1;
    bool wraps = false;
    TextStyle style;  // as laid out when something is cut
    bool ellipsizes = false;
    bool keepsEnd = false;  // the ellipsis cuts the line's start or middle
    bool breaksAnywhere = false;  // lines break at any character, not first between words

    Box(const TextStyle& given, double width) : style(given) {
        breaksAnywhere = given.lineBreak == LineBreakMode::CharWrap;
        // A clipped single line is laid out without a width, as TextLayout does.
        wraps = width > 0 && !(given.lineBreak == LineBreakMode::Clip && given.numberOfLines == 1);
        lineWidth = width > 0 ? width : kWidest;
        const int most = std::max(1, int(kTallest / TextLayout::lineHeight(smallestFont(given))));
        lines = given.numberOfLines > 0 ? std::min(given.numberOfLines, most) : most;
        if (given.numberOfLines <= 0 || given.numberOfLines > most) {
            // Taller than any view shows: cut after the lines that show, its last line saying so.
            style.numberOfLines = lines;
            if (wraps) style.lineBreak = LineBreakMode::TruncateTail;
        }
        ellipsizes = wraps && truncating(style.lineBreak);
        keepsEnd = ellipsizes && style.lineBreak != LineBreakMode::TruncateTail;
    }
};

// What is kept of the text.
struct VisibleText::Cut {
    std::vector<Segment> segments;
    std::string text;
    bool dropped = false;  // paragraphs left out after the last kept
    // Each paragraph cut short: where it starts in the layout's text, and where its kept end
    // begins (kNowhere: only its start is kept).
    struct Shortened {
        std::size_t start = 0;
        std::size_t endBegins = kNowhere;
    };
    std::vector<Shortened> shortened;
};

namespace {

// What of a style moves the text's lines: not its colour, which drawing sets; nor, for text of
// as many lines as it takes, whether it would truncate a last line (it has none) or clip it.
TextStyle layoutPart(const TextStyle& style) {
    TextStyle part = style;
    part.color = {};
    if (part.numberOfLines == 0 && part.lineBreak != LineBreakMode::CharWrap) part.lineBreak = LineBreakMode::WordWrap;
    return part;
}

}  // namespace

std::shared_ptr<const VisibleText> VisibleText::of(const std::string& text, const TextStyle& style, double width) {
    if (text.size() <= kShortText) return std::make_shared<const VisibleText>(text, style, width);
    // The most recently asked first: a cell's two labels, a list's rows about one. Only a
    // layout of much text is kept, which costs more to make again than the text to compare.
    struct Kept {
        std::string text;
        TextStyle style;
        double width = 0;
        std::shared_ptr<const VisibleText> shown;
    };
    constexpr std::size_t kKept = 4;
    thread_local std::deque<Kept> kept;
    const TextStyle part = layoutPart(style);
    for (auto it = kept.begin(); it != kept.end(); ++it)
        if (it->width == width && it->text.size() == text.size() && it->style == part && it->text == text) {
            std::rotate(kept.begin(), it, std::next(it));
            return kept.front().shown;
        }
    auto shown = std::make_shared<const VisibleText>(text, part, width);
    if (shown->laidOutBytes() > kShortText) {
        // The oldest one's text makes room for this one's, in memory already its own.
        if (kept.size() == kKept) {
            std::rotate(kept.begin(), std::prev(kept.end()), kept.end());
        } else {
            kept.emplace_front();
        }
        Kept& entry = kept.front();
        entry.text.assign(text);
        entry.style = part;
        entry.width = width;
        entry.shown = shown;
    }
    return shown;
}

VisibleText::VisibleText(const std::string& text, const TextStyle& style, double width) : numberOfLines_(style.numberOfLines) {
    if (text.size() > kShortText) {
        const Box box(style, width);
        Cut cut;
        for (double factor = 1; choose(text, style, box, factor, cut); factor *= 2)
            if (layOutKept(style, width, box, cut) || factor * 2 > kMostGenerous) return;
    }
    // Whole: short, or shown whole.
    if (layout_) g_object_unref(layout_);
    layout_ = TextLayout::newLayout(text, style, width);
    segments_.clear();
    numberOfLines_ = style.numberOfLines;
    laidOutBytes_ = text.size();
}

VisibleText::~VisibleText() {
    if (layout_) g_object_unref(layout_);
}

std::size_t VisibleText::wholeIndex(std::size_t index) const {
    std::size_t at = 0;
    for (const Segment& segment : segments_) {
        if (index < at + segment.length) return segment.from + (index - at);
        at += segment.length;
    }
    return segments_.empty() ? index : segments_.back().from + segments_.back().length;
}

bool VisibleText::choose(const std::string& text, const TextStyle& style, const Box& box, double factor, Cut& cut) {
    cut = Cut();
    // The room a character takes, guessed from the text's first ones; at least a little, so
    // that characters of no width do not ask for all of the text.
    const auto [sampleEnd, sampled] = charactersForward(text, 0, kSampledCharacters, nextBreak(text, 0, text.size()));
    TextStyle plain = style;
    plain.runs.clear();
    plain.numberOfLines = 1;
    const double sampledWidth = sampleEnd > 0 ? TextLayout::size(text.substr(0, sampleEnd), plain).width : 0;
    const double advance = std::max(sampled > 0 ? sampledWidth / double(sampled) : 0, smallestFont(style).size / 20);
    const auto charactersFor = [&](double room) { return std::size_t(std::ceil(room * factor / advance)) + 16; };

    // Wrapped, the lines that show and two more, so that those that show break where the whole
    // text's do; each paragraph takes a line at least. Unwrapped, each paragraph is a line.
    double room = (box.lines + 2) * box.lineWidth;
    std::size_t paragraphs = 0, at = 0, kept = 0;
    while (at < text.size()) {
        if (paragraphs == std::size_t(box.lines) || (box.wraps && room <= 0)) {
            cut.dropped = true;
            break;
        }
        const std::size_t end = nextBreak(text, at, text.size());
        const std::size_t breakLength = end < text.size() ? breakAt(text, end) : 0;
        const auto [startEnds, characters] = charactersForward(text, at, charactersFor(box.wraps ? room : 2 * box.lineWidth), end);
        // Past a line's width of the paragraph's end, so that the ellipsis hides where its kept
        // start and end meet.
        const std::size_t endBegins = box.keepsEnd ? charactersBack(text, end, charactersFor(2 * box.lineWidth), startEnds) : end;
        if (endBegins <= startEnds) {
            cut.segments.push_back({at, end + breakLength - at});
            kept += end + breakLength - at;
            room -= std::max(box.lineWidth, double(characters) * advance);
            at = end + breakLength;
            ++paragraphs;
            continue;
        }
        cut.shortened.push_back({kept, box.keepsEnd ? kept + (startEnds - at) : kNowhere});
        cut.segments.push_back({at, startEnds - at});
        if (box.keepsEnd) cut.segments.push_back({endBegins, end - endBegins});
        if (box.wraps) {
            // This paragraph fills the lines that show.
            cut.dropped = end < text.size();
            break;
        }
        // Unwrapped, the next paragraph is the next line.
        if (breakLength > 0) cut.segments.push_back({end, breakLength});
        kept += (startEnds - at) + breakLength;
        at = end + breakLength;
        ++paragraphs;
    }
    if (!cut.dropped && cut.shortened.empty()) return false;
    for (const Segment& segment : cut.segments) cut.text.append(text, segment.from, segment.length);
    return true;
}

bool VisibleText::layOutKept(const TextStyle& given, double width, const Box& box, const Cut& cut) {
    TextStyle style = box.style;
    // The runs over the kept text, where they fall in it.
    style.runs.clear();
    std::size_t at = 0;
    for (const Segment& segment : cut.segments) {
        for (const TextRun& run : given.runs) {
            const std::size_t from = std::max(run.start, segment.from);
            const std::size_t to = std::min(run.start + run.length, segment.from + segment.length);
            if (from >= to) continue;
            TextRun kept = run;
            kept.start = at + (from - segment.from);
            kept.length = to - from;
            style.runs.push_back(kept);
        }
        at += segment.length;
    }
    if (layout_) g_object_unref(layout_);
    layout_ = TextLayout::newLayout(cut.text, style, width);
    segments_ = cut.segments;
    numberOfLines_ = style.numberOfLines;
    laidOutBytes_ = cut.text.size();
    // pango's work to break a word that does not fit a line grows with what follows it in the
    // layout: where no line can break between words, breaking at any character lays out the
    // same lines with work that grows only with the text. Text that breaks anywhere still does
    // where its last line is cut with an ellipsis.
    if (box.wraps && (box.breaksAnywhere || !breaksBetweenWords(cut.text))) pango_layout_set_wrap(layout_, PANGO_WRAP_CHAR);

    const int lineCount = pango_layout_get_line_count(layout_);
    if (cut.shortened.empty()) return lineCount >= box.lines;
    if (!box.wraps) {
        // Each paragraph is a line: one cut short still runs past the box's edge.
        for (const Cut::Shortened& shortened : cut.shortened) {
            PangoRectangle logical;
            pango_layout_line_get_extents(pango_layout_get_line_readonly(layout_, lineHolding(layout_, shortened.start)), nullptr,
                                          &logical);
            if (double(logical.width) / PANGO_SCALE < box.lineWidth + style.font.size) return false;
        }
        return true;
    }
    // Wrapped, the one paragraph cut short is the last kept: the lines of it that show break
    // where the whole text's do once what is kept of it reaches past them.
    const Cut::Shortened& shortened = cut.shortened.back();
    if (lineHolding(layout_, shortened.start) >= box.lines) return true;
    if (!box.ellipsizes) return lineCount >= box.lines + 2;
    // Its last line is cut with an ellipsis, which hides where its kept start and end meet and
    // some of each: what shows of them is what shows of the whole.
    const auto hidden = ellipsizedOnLastLine(layout_);
    if (!hidden) return false;
    if (shortened.endBegins == kNowhere) return true;
    const bool hidesStart = box.style.lineBreak == LineBreakMode::TruncateHead || hidden->first < shortened.endBegins;
    return hidesStart && shortened.endBegins < hidden->second;
}
