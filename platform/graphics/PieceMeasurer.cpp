#include "platform/graphics/PieceMeasurer.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <utility>

#include "platform/foundation/UTF8.h"

namespace {

// A paragraph of at most this many bytes is laid out whole; a longer one starts with a piece of
// this many.
constexpr std::size_t kFirstTry = 512;
// After a piece whose lines broke between words, the next is tried in this many bytes: some
// dozens of lines to a layout.
constexpr std::size_t kWordsTry = 4096;
// The most a piece is laid out in: more than a line of narrow or unspaced characters takes,
// far less than overflows pango's units.
constexpr std::size_t kLargestTry = PieceMeasurer::kMostLaidOut;
// A piece's line that broke between words ends at least this many bytes before the end of
// what was laid out, so that the characters after it are there to decide that it may break
// there (one that broke inside a word needs only the character that did not fit).
constexpr std::size_t kLookahead = 16;

// Some character of the layout's text but the first may start a line after a break between
// words.
bool holdsBreakBetweenWords(PangoLayout* layout) {
    int count = 0;
    const PangoLogAttr* attributes = pango_layout_get_log_attrs_readonly(layout, &count);
    // The last stands after the text's end, where a line always may break.
    for (int i = 1; i + 1 < count; ++i)
        if (attributes[i].is_line_break) return true;
    return false;
}

// The style's runs that fall in text[start, start + length), counted from start.
std::vector<TextRun> runsOf(const TextStyle& style, std::size_t start, std::size_t length) {
    std::vector<TextRun> runs;
    const std::size_t end = start + length;
    for (const TextRun& run : style.runs) {
        const std::size_t from = std::max(run.start, start), to = std::min(run.start + run.length, end);
        if (from >= to) continue;
        TextRun local = run;
        local.start = from - start;
        local.length = to - from;
        runs.push_back(std::move(local));
    }
    return runs;
}

}  // namespace

PieceTry PieceMeasurer::paragraphStart() { return {kFirstTry}; }

bool PieceMeasurer::shapes(const TextRun& run) { return run.font || run.underline; }

PieceMeasurer::PieceMeasurer(const std::string& text, const TextStyle& style, double width)
    : text_(text), style_(style), width_(width), plainShapes_(std::none_of(style.runs.begin(), style.runs.end(), shapes)) {}

PieceMeasurer::~PieceMeasurer() {
    if (shared_) g_object_unref(shared_);
    if (last_) g_object_unref(last_);
}

void PieceMeasurer::setLast(PangoLayout* layout, const ParagraphPiece& piece) {
    if (last_) g_object_unref(last_);
    last_ = layout;
    // A plain layout has no colours, and shows whatever it laid out past the piece's lines.
    lastDrawable_ = !plainShapes_ || (style_.runs.empty() && piece.laidOut == piece.length);
}

PieceMeasurer::Measured PieceMeasurer::takeLastLayout() { return {std::exchange(last_, nullptr), lastDrawable_}; }

PangoLayout* PieceMeasurer::laidOut(const ParagraphPiece& piece, bool insideWord) {
    bytesLaidOut_ += piece.laidOut;
    if (!plainShapes_) return layoutOf(text_, style_, width_, piece);
    if (!shared_) {
        TextStyle plain = style_;
        plain.runs.clear();
        shared_ = TextLayout::newLayout("", plain, width_);
    }
    // Inside a word pango breaks at a character straight away, as drawing's layout does after
    // first looking for a break between words: while the text laid out has none.
    pango_layout_set_wrap(shared_, insideWord ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
    pango_layout_set_text(shared_, text_.data() + piece.start, int(piece.laidOut));
    if (insideWord && holdsBreakBetweenWords(shared_)) pango_layout_set_wrap(shared_, PANGO_WRAP_WORD_CHAR);
    return PANGO_LAYOUT(g_object_ref(shared_));
}

ParagraphPiece PieceMeasurer::measure(std::size_t at, std::size_t end, std::size_t breakLength, PieceTry attempt,
                                      std::size_t alignedEnd) {
    // Lines broken between words cost no extra work for what is laid out after them: such a
    // piece may as well end where the other layout's window did.
    if (alignedEnd > at && alignedEnd < end && !attempt.insideWord) {
        const std::size_t aligned = alignedEnd - at;
        if (aligned >= attempt.bytes / 2 && aligned <= std::min(3 * attempt.bytes, kLargestTry)) attempt.bytes = aligned;
    }
    while (true) {
        ParagraphPiece piece;
        piece.start = at;
        piece.length = end - at;
        piece.breakLength = breakLength;
        // The rest of the paragraph, whole.
        if (end - at <= attempt.bytes) {
            piece.laidOut = piece.length;
            PangoLayout* layout = laidOut(piece, attempt.insideWord);
            PangoRectangle logical;
            pango_layout_get_extents(layout, nullptr, &logical);
            piece.height = logical.height;
            piece.right = logical.x + logical.width;
            setLast(layout, piece);
            return piece;
        }
        piece.laidOut = pieceEnd(text_, at, attempt.bytes) - at;
        piece.breakLength = 0;
        piece.continued = true;
        PangoLayout* layout = laidOut(piece, attempt.insideWord);
        // The piece ends where its last line whose end was decided with enough after it does:
        // a line broken between words needs some characters after the break to know it may
        // break there; one broken inside a word, only the character that did not fit.
        int characters = 0;
        const PangoLogAttr* attributes = pango_layout_get_log_attrs_readonly(layout, &characters);
        const char* laidOutText = pango_layout_get_text(layout);
        std::size_t ends = 0, lastLineStart = 0, previousStart = 0;
        int height = 0, right = 0, widest = 0;
        bool insideWord = false, first = true;
        long character = 0;
        PangoLayoutIter* iter = pango_layout_get_iter(layout);
        do {
            const std::size_t lineStart = std::size_t(pango_layout_iter_get_line_readonly(iter)->start_index);
            PangoRectangle line;
            pango_layout_iter_get_line_extents(iter, nullptr, &line);
            if (!first) {
                character += g_utf8_pointer_to_offset(laidOutText + previousStart, laidOutText + lineStart);
                const bool brokenInWord = character < characters && !attributes[character].is_line_break;
                if (lineStart + (brokenInWord ? 1 : kLookahead) > piece.laidOut) break;
                ends = lineStart;
                height = line.y;
                right = widest;
                lastLineStart = previousStart;
                insideWord = brokenInWord;
            }
            widest = std::max(widest, line.x + line.width);
            previousStart = lineStart;
            first = false;
        } while (pango_layout_iter_next_line(iter));
        pango_layout_iter_free(iter);
        if (ends == 0 && attempt.bytes < kLargestTry) {
            // One line holds all of it (narrow characters, or more of them than the last line
            // held): try more.
            g_object_unref(layout);
            if (attempt.insideWord) attempt.uneven = true;
            attempt.bytes = std::min(attempt.bytes < kWordsTry ? attempt.bytes + attempt.bytes / 16 + 2 : 2 * attempt.bytes, kLargestTry);
            continue;
        }
        if (ends == 0) {
            // Still one line: it is cut there.
            PangoRectangle logical;
            pango_layout_get_extents(layout, nullptr, &logical);
            ends = piece.laidOut;
            height = logical.height;
            right = logical.x + logical.width;
        }
        piece.length = ends;
        piece.height = height;
        piece.right = right;
        // Breaking a line inside a word costs pango work for each character laid out past the
        // break, and a try that one line holds all of costs a layout more: the next piece is
        // tried in the last line's bytes and a character, so that its layout breaks inside
        // the word once, right there; where lines have held different numbers of bytes, in
        // a little more. Lines broken between words cost no such work: the next piece takes
        // many.
        const std::size_t lastLine = ends - std::min(ends, lastLineStart);
        if (insideWord && lastLine > 0) {
            const bool uneven = attempt.insideWord && attempt.uneven;
            piece.next = {lastLine + (uneven ? lastLine / 16 : 0) + 1, true, uneven};
        } else {
            piece.next = {kWordsTry};
        }
        setLast(layout, piece);
        return piece;
    }
}

PangoLayout* PieceMeasurer::layoutOf(const std::string& text, const TextStyle& style, double width, const ParagraphPiece& piece) {
    // The paragraph's runs can be thousands: copy the rest of the style without them.
    TextStyle own{style.font, style.color, style.alignment, style.lineBreak, style.numberOfLines, {}};
    own.runs = runsOf(style, piece.start, piece.laidOut);
    if (piece.laidOut > piece.length) {
        // What follows its own lines takes its room without showing: there only what moves
        // the lines is kept, and no colour that would win over the hidden run.
        std::vector<TextRun> runs;
        for (TextRun run : own.runs) {
            if (run.start < piece.length) {
                TextRun mine = run;
                mine.length = std::min(run.length, piece.length - run.start);
                runs.push_back(mine);
                if (mine.length == run.length) continue;
                run.start = piece.length;
                run.length -= mine.length;
            }
            run.color.reset();
            if (shapes(run)) runs.push_back(run);
        }
        runs.push_back(TextLayout::hiddenRun(piece.length, piece.laidOut - piece.length));
        own.runs = std::move(runs);
    }
    return TextLayout::newLayout(text.substr(piece.start, piece.laidOut), own, width);
}
