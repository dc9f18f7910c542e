#include "platform/graphics/ParagraphLayout.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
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
constexpr std::size_t kLargestTry = 32768;
// A piece's line that broke between words ends at least this many bytes before the end of
// what was laid out, so that the characters after it are there to decide that it may break
// there (one that broke inside a word needs only the character that did not fit).
constexpr std::size_t kLookahead = 16;

// The bytes of the paragraph break at i (LF, CR, CR LF, U+2029), 0 when none starts there.
std::size_t breakAt(const std::string& text, std::size_t i) {
    switch (text[i]) {
    case '\n': return 1;
    case '\r': return i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
    case '\xE2': return i + 2 < text.size() && text[i + 1] == '\x80' && text[i + 2] == '\xA9' ? 3 : 0;
    default: return 0;
    }
}

double points(std::int64_t pangoUnits) { return double(pangoUnits) / PANGO_SCALE; }

// How many bytes, at most `limit`, the two texts share at their start (or, `fromEnd`, at their
// end). Compared a block at a time, so that a long text edited in one place costs a memcmp,
// not a byte loop.
std::size_t commonBytes(const std::string& a, const std::string& b, bool fromEnd, std::size_t limit) {
    limit = std::min({limit, a.size(), b.size()});
    constexpr std::size_t kBlock = 256;
    const auto at = [&](const std::string& text, std::size_t from, std::size_t length) {
        return text.data() + (fromEnd ? text.size() - from - length : from);
    };
    std::size_t same = 0;
    while (same + kBlock <= limit && std::memcmp(at(a, same, kBlock), at(b, same, kBlock), kBlock) == 0) same += kBlock;
    while (same < limit && *at(a, same, 1) == *at(b, same, 1)) ++same;
    return same;
}

// Runs that only colour text move no line: they are left out of measuring, and a style that
// changes only them keeps the sizes.
bool shapes(const TextRun& run) { return run.font || run.underline; }

bool sameShapes(const TextStyle& a, const TextStyle& b) {
    if (a.font != b.font || a.alignment != b.alignment || a.lineBreak != b.lineBreak || a.numberOfLines != b.numberOfLines)
        return false;
    auto i = a.runs.begin(), j = b.runs.begin();
    while (true) {
        while (i != a.runs.end() && !shapes(*i)) ++i;
        while (j != b.runs.end() && !shapes(*j)) ++j;
        if (i == a.runs.end() || j == b.runs.end()) return i == a.runs.end() && j == b.runs.end();
        if (i->start != j->start || i->length != j->length || i->font != j->font || i->underline != j->underline) return false;
        ++i, ++j;
    }
}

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

}  // namespace

struct ParagraphLayout::Measuring {
    // Takes each piece's text when no run shapes the text.
    PangoLayout* shared = nullptr;
    // The layout the last piece was measured with, one reference.
    PangoLayout* last = nullptr;

    ~Measuring() {
        if (shared) g_object_unref(shared);
        if (last) g_object_unref(last);
    }
    void setLast(PangoLayout* layout) {
        if (last) g_object_unref(last);
        last = layout;
    }
};

// Updating -------------------------------------------------------------------------------------

void ParagraphLayout::update(const std::string& text, const TextStyle& style, double width) {
    TextStyle unlimited = style;
    unlimited.numberOfLines = 0;
    const bool sameSizes = laidOut_ && width == width_ && sameShapes(unlimited, style_);
    if (sameSizes && text == text_) {
        // New colours: the layouts kept for drawing have the old ones.
        if (!(unlimited == style_)) {
            kept_.clear();
            style_ = std::move(unlimited);
        }
        return;
    }
    kept_.clear();
    style_ = std::move(unlimited);
    plainShapes_ = std::none_of(style_.runs.begin(), style_.runs.end(), shapes);
    if (!sameSizes) {
        text_ = text;
        width_ = width;
        laidOut_ = true;
        pieces_.clear();
        if (PangoLayout* last = layOut(0, text_.size(), true, {kFirstTry}, pieces_)) keep(pieces_.size() - 1, last);
    } else {
        // Only the text changed: keep the pieces before and after the changed bytes. A piece
        // kept before them was laid out from bytes wholly before them (a paragraph's last
        // piece with its break), so the same bytes lay it out again; one kept after them
        // starts a paragraph whose break before it lies wholly in the unchanged part, so it
        // starts and ends in the new text exactly where it did in the old one.
        const std::size_t oldSize = text_.size(), newSize = text.size();
        const std::size_t prefix = commonBytes(text_, text, false, SIZE_MAX);
        const std::size_t suffix = commonBytes(text_, text, true, std::min(oldSize, newSize) - prefix);

        std::size_t front = 0;
        while (front < pieces_.size()) {
            const Piece& p = pieces_[front];
            const bool before = p.continued ? p.start + p.laidOut < prefix
                                            : p.breakLength != 0 && p.start + p.length + p.breakLength < prefix;
            if (!before) break;
            ++front;
        }
        std::size_t back = pieces_.size();
        for (std::size_t i = pieces_.size(); i > front + 1; --i) {
            // A piece its paragraph goes on in is kept only with the paragraph's start.
            const Piece& previous = pieces_[i - 2];
            if (previous.continued) continue;
            if (pieces_[i - 1].start - previous.breakLength < oldSize - suffix) break;
            back = i - 1;
        }
        const bool last = back == pieces_.size();
        const std::size_t from = pieces_[front].start;
        const std::size_t to = last ? newSize : pieces_[back].start + newSize - oldSize;
        const Try first = front > 0 ? tryAfter(front - 1) : Try{kFirstTry};
        // Only the changed bytes are copied in: the text around them is the same.
        text_.replace(prefix, oldSize - prefix - suffix, text, prefix, newSize - prefix - suffix);
        std::vector<Piece> changed;
        PangoLayout* lastChanged = layOut(from, to, last, first, changed);
        for (std::size_t i = back; i < pieces_.size(); ++i) pieces_[i].start = pieces_[i].start + newSize - oldSize;
        pieces_.erase(pieces_.begin() + std::ptrdiff_t(front), pieces_.begin() + std::ptrdiff_t(back));
        pieces_.insert(pieces_.begin() + std::ptrdiff_t(front), changed.begin(), changed.end());
        if (lastChanged) keep(front + changed.size() - 1, lastChanged);
    }
    std::int64_t top = 0;
    for (Piece& p : pieces_) {
        p.top = top;
        top += p.height;
    }
}

ParagraphLayout::Try ParagraphLayout::tryAfter(std::size_t index) const {
    const Piece& p = pieces_[index];
    return p.continued ? p.next : Try{kFirstTry};
}

PangoLayout* ParagraphLayout::layOut(std::size_t from, std::size_t to, bool last, Try first, std::vector<Piece>& into) const {
    Measuring measuring;
    std::size_t start = from;
    Try firstHere = first;
    for (std::size_t i = from; i < to; ++i) {
        const std::size_t length = breakAt(text_, i);
        if (length == 0) continue;
        layOutParagraph(start, i, length, firstHere, measuring, into);
        firstHere = {kFirstTry};
        i += length - 1;
        start = i + 1;
    }
    // The text's last paragraph has no break after it; an empty one follows a final break.
    if (last) layOutParagraph(start, to, 0, firstHere, measuring, into);
    // Measured without its colours, the last layout would draw without them.
    if (!measuring.last || (plainShapes_ && !style_.runs.empty())) return nullptr;
    return std::exchange(measuring.last, nullptr);
}

void ParagraphLayout::layOutParagraph(std::size_t start, std::size_t end, std::size_t breakLength, Try first,
                                      Measuring& measuring, std::vector<Piece>& into) const {
    const auto laidOut = [&](const Piece& piece, bool insideWord) {
        if (!plainShapes_) return layoutOf(piece);
        if (!measuring.shared) {
            TextStyle plain = style_;
            plain.runs.clear();
            measuring.shared = TextLayout::newLayout("", plain, width_);
        }
        PangoLayout* layout = measuring.shared;
        // Inside a word pango breaks at a character straight away, as drawing's layout does
        // after first looking for a break between words: while the text laid out has none.
        pango_layout_set_wrap(layout, insideWord ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
        pango_layout_set_text(layout, text_.data() + piece.start, int(piece.laidOut));
        if (insideWord && holdsBreakBetweenWords(layout)) pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        return PANGO_LAYOUT(g_object_ref(layout));
    };
    Try attempt = first;
    for (std::size_t at = start;;) {
        Piece piece{at, end - at, breakLength};
        // The rest of the paragraph, whole.
        if (end - at <= attempt.bytes) {
            piece.laidOut = piece.length;
            PangoLayout* layout = laidOut(piece, attempt.insideWord);
            PangoRectangle logical;
            pango_layout_get_extents(layout, nullptr, &logical);
            piece.height = logical.height;
            piece.right = logical.x + logical.width;
            measuring.setLast(layout);
            into.push_back(piece);
            return;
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
        measuring.setLast(layout);
        into.push_back(piece);
        at += piece.length;
        attempt = piece.next;
    }
}

// Looking up -----------------------------------------------------------------------------------

CGSize ParagraphLayout::size() const {
    if (pieces_.empty()) return {0, 0};
    int right = 0;
    for (const Piece& p : pieces_) right = std::max(right, p.right);
    const Piece& end = pieces_.back();
    return {std::min(std::ceil(points(right)), std::ceil(width_)), std::ceil(points(end.top + end.height))};
}

std::size_t ParagraphLayout::pieceAtByte(std::size_t byteOffset) const {
    auto after = std::upper_bound(pieces_.begin(), pieces_.end(), byteOffset,
                                  [](std::size_t offset, const Piece& p) { return offset < p.start; });
    return after == pieces_.begin() ? 0 : std::size_t(after - pieces_.begin()) - 1;
}

std::size_t ParagraphLayout::pieceAtY(std::int64_t y) const {
    auto after = std::upper_bound(pieces_.begin(), pieces_.end(), y, [](std::int64_t at, const Piece& p) { return at < p.top; });
    return after == pieces_.begin() ? 0 : std::size_t(after - pieces_.begin()) - 1;
}

std::vector<TextRun> ParagraphLayout::runsOf(std::size_t start, std::size_t length) const {
    std::vector<TextRun> runs;
    const std::size_t end = start + length;
    for (const TextRun& run : style_.runs) {
        const std::size_t from = std::max(run.start, start), to = std::min(run.start + run.length, end);
        if (from >= to) continue;
        TextRun local = run;
        local.start = from - start;
        local.length = to - from;
        runs.push_back(std::move(local));
    }
    return runs;
}

PangoLayout* ParagraphLayout::layoutOf(const Piece& piece) const {
    // The paragraph's runs can be thousands: copy the rest of the style without them.
    TextStyle style{style_.font, style_.color, style_.alignment, style_.lineBreak, style_.numberOfLines, {}};
    style.runs = runsOf(piece.start, piece.laidOut);
    if (piece.laidOut > piece.length) {
        // What follows its own lines takes its room without showing: there only what moves
        // the lines is kept, and no colour that would win over the hidden run.
        std::vector<TextRun> runs;
        for (TextRun run : style.runs) {
            if (run.start < piece.length) {
                TextRun own = run;
                own.length = std::min(run.length, piece.length - run.start);
                runs.push_back(own);
                if (own.length == run.length) continue;
                run.start = piece.length;
                run.length -= own.length;
            }
            run.color.reset();
            if (shapes(run)) runs.push_back(run);
        }
        runs.push_back(TextLayout::hiddenRun(piece.length, piece.laidOut - piece.length));
        style.runs = std::move(runs);
    }
    return TextLayout::newLayout(text_.substr(piece.start, piece.laidOut), style, width_);
}

void ParagraphLayout::Kept::clear() {
    for (Entry& entry : entries) {
        if (entry.layout) g_object_unref(entry.layout);
        entry = Entry{};
    }
}

void ParagraphLayout::keep(std::size_t index, PangoLayout* layout) const {
    auto& entries = kept_.entries;
    if (entries.back().layout) g_object_unref(entries.back().layout);
    std::move_backward(entries.begin(), entries.end() - 1, entries.end());
    entries.front() = {index, layout};
}

PangoLayout* ParagraphLayout::keptLayout(std::size_t index) const {
    for (const Kept::Entry& entry : kept_.entries)
        if (entry.layout && entry.piece == index) return PANGO_LAYOUT(g_object_ref(entry.layout));
    return nullptr;
}

PangoLayout* ParagraphLayout::layoutAt(std::size_t index) const {
    if (PangoLayout* kept = keptLayout(index)) return kept;
    PangoLayout* layout = layoutOf(pieces_[index]);
    keep(index, PANGO_LAYOUT(g_object_ref(layout)));
    return layout;
}

CGRect ParagraphLayout::caretRect(std::size_t byteOffset) const {
    if (pieces_.empty()) return CGRectMake(0, 0, 2, TextLayout::lineHeight(style_.font));
    const std::size_t index = pieceAtByte(byteOffset);
    const Piece& p = pieces_[index];
    const std::size_t local = std::min(byteOffset - std::min(byteOffset, p.start), p.length);
    PangoLayout* layout = layoutAt(index);
    PangoRectangle strong;
    pango_layout_get_cursor_pos(layout, int(local), &strong, nullptr);
    g_object_unref(layout);
    return CGRectMake(points(strong.x), points(p.top + strong.y), 2, points(strong.height));
}

std::optional<std::size_t> ParagraphLayout::byteIndexAt(CGPoint point) const {
    if (pieces_.empty() || point.y < 0) return std::nullopt;
    const std::int64_t y = std::int64_t(point.y * PANGO_SCALE);
    const std::size_t at = pieceAtY(y);
    const Piece& p = pieces_[at];
    if (y >= p.top + p.height) return std::nullopt;
    PangoLayout* layout = layoutAt(at);
    int index = 0, trailing = 0;
    pango_layout_xy_to_index(layout, int(point.x * PANGO_SCALE), int(y - p.top), &index, &trailing);
    g_object_unref(layout);
    return p.start + std::min(std::size_t(index), p.length);
}

void ParagraphLayout::draw(CGContext& context, CGPoint origin, CGRect visible) const {
    if (pieces_.empty() || text_.empty()) return;
    const std::int64_t bottom = std::int64_t(CGRectGetMaxY(visible) * PANGO_SCALE);
    cairo_t* cr = context.cairo();
    cairo_save(cr);
    cairo_rectangle(cr, origin.x - 2, origin.y + visible.origin.y, width_ + 4, visible.size.height);
    cairo_clip(cr);
    const CGColor& color = style_.color;
    cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha * context.alpha());
    // Plain text: one layout takes the text of each piece in turn, as in measuring.
    PangoLayout* shared = nullptr;
    for (std::size_t i = pieceAtY(std::int64_t(visible.origin.y * PANGO_SCALE)); i < pieces_.size(); ++i) {
        const Piece& p = pieces_[i];
        if (p.top >= bottom) break;
        if (p.length == 0) continue;
        // Drawing passes over many pieces: it keeps none of them in place of those kept.
        PangoLayout* layout = keptLayout(i);
        if (!layout && style_.runs.empty() && p.laidOut == p.length) {
            if (!shared) shared = TextLayout::newLayout("", style_, width_);
            pango_layout_set_text(shared, text_.data() + p.start, int(p.laidOut));
            layout = PANGO_LAYOUT(g_object_ref(shared));
        }
        if (!layout) layout = layoutOf(p);
        cairo_move_to(cr, origin.x, origin.y + points(p.top));
        // A piece laid out with the lines after it shows only its own.
        TextLayout::showLayout(cr, layout, p.continued ? std::optional<std::size_t>(p.length) : std::nullopt);
        g_object_unref(layout);
    }
    if (shared) g_object_unref(shared);
    cairo_restore(cr);
}
