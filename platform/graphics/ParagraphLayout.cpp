#include "platform/graphics/ParagraphLayout.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "platform/graphics/ParagraphStretches.h"
#include "platform/graphics/PieceMeasurer.h"

namespace {

using Piece = ParagraphPiece;
using State = ParagraphPiece::State;

// An edit lays out this many pieces past the changed bytes, in case their lines meet the old
// ones again there, before it leaves the rest to be laid out when reached: a few lines inside a
// long word, some dozens between words.
constexpr std::size_t kPiecesToMeetAgain = 4;
// An edit lays out at once at most this many of the bytes it put in.
constexpr std::size_t kMostPutInLaidOut = 4096;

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

// A style that changes only colours keeps the sizes.
bool sameShapes(const TextStyle& a, const TextStyle& b) {
    if (a.font != b.font || a.alignment != b.alignment || a.lineBreak != b.lineBreak || a.numberOfLines != b.numberOfLines)
        return false;
    auto i = a.runs.begin(), j = b.runs.begin();
    while (true) {
        while (i != a.runs.end() && !PieceMeasurer::shapes(*i)) ++i;
        while (j != b.runs.end() && !PieceMeasurer::shapes(*j)) ++j;
        if (i == a.runs.end() || j == b.runs.end()) return i == a.runs.end() && j == b.runs.end();
        if (i->start != j->start || i->length != j->length || i->font != j->font || i->underline != j->underline) return false;
        ++i, ++j;
    }
}

}  // namespace

// Updating -------------------------------------------------------------------------------------

void ParagraphLayout::update(const std::string& text, const TextStyle& style, double width) {
    TextStyle unlimited = style;
    unlimited.numberOfLines = 0;
    const bool sameSizes = started_ && width == width_ && sameShapes(unlimited, style_);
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
    if (sameSizes) {
        edit(text);
        return;
    }
    text_ = text;
    width_ = width;
    started_ = true;
    estimate_ = HeightEstimate(style_, width_);
    restart();
}

void ParagraphLayout::restart() {
    pieces_.assign(1, estimatedPiece(0, text_.size(), true));
    anchor_.reset();
}

ParagraphPiece ParagraphLayout::estimatedPiece(std::size_t start, std::size_t end, bool fresh) const {
    Piece piece;
    piece.start = start;
    piece.length = end - start;
    piece.state = State::Estimated;
    piece.fresh = fresh;
    piece.height = estimate_.of(text_, start, end);
    return piece;
}

void ParagraphLayout::edit(const std::string& text) {
    const std::size_t oldSize = text_.size(), newSize = text.size();
    const std::size_t prefix = commonBytes(text_, text, false, SIZE_MAX);
    const std::size_t suffix = commonBytes(text_, text, true, std::min(oldSize, newSize) - prefix);
    std::size_t oldEnd = oldSize - suffix, newEnd = newSize - suffix;
    const auto moved = [&](std::size_t offset) { return offset + newSize - oldSize; };
    // Where the change makes or takes away a stretch start (rarely), the lines around it move
    // as if what lies within reach of it had changed too.
    const std::size_t changedEnd = newEnd;
    if (movesStretches(text, prefix, oldEnd, newEnd)) {
        const std::size_t reach = std::min(paragraphstretches::kReach, suffix);
        oldEnd += reach;
        newEnd += reach;
    }

    // The first piece the change reaches: one laid out with bytes from the change on, or the
    // paragraph whose break the change follows (an LF typed after a CR joins them in one
    // break). No piece is laid out with more than kMostLaidOut bytes.
    std::size_t front = pieceAtByte(prefix);
    for (std::size_t i = front; i > 0; --i) {
        const Piece& before = pieces_[i - 1];
        const bool window = before.continued && before.state != State::Estimated;
        if (window ? before.start + before.laidOut >= prefix : before.end() >= prefix) front = i - 1;
        else if (before.start + PieceMeasurer::kMostLaidOut < prefix) break;
    }
    // The first piece past the change: the bytes before it are the same, and so is whether it
    // starts a section.
    const std::size_t back =
        std::size_t(std::upper_bound(pieces_.begin() + std::ptrdiff_t(front) + 1, pieces_.end(), oldEnd,
                                     [](std::size_t at, const Piece& p) { return at < p.start; }) -
                    pieces_.begin());
    // A piece laid out where it stood is laid out again right away; text not laid out stays so,
    // from the line start its unconfirmed lines follow from.
    const bool layOutNow = pieces_[front].exact();
    const std::size_t head = chainHead(front);
    // Laid out to where the last piece the change reaches was, a piece whose lines meet the
    // old ones again ends where that one did.
    std::size_t alignedEnd = 0;
    const Piece& last = pieces_[back - 1];
    if (layOutNow && last.continued && last.state != State::Estimated && last.start + last.laidOut > oldEnd)
        alignedEnd = moved(last.start + last.laidOut);
    bool fresh = true;
    for (std::size_t i = head; i < back; ++i) fresh = fresh && pieces_[i].state == State::Estimated && pieces_[i].fresh;
    if (anchor_ && anchor_->byte >= pieces_[head].start) {
        if (back < pieces_.size() && anchor_->byte >= pieces_[back].start) anchor_->byte = moved(anchor_->byte);
        else anchor_.reset();
    }

    text_.replace(prefix, oldEnd - prefix, text, prefix, newEnd - prefix);
    for (std::size_t i = back; i < pieces_.size(); ++i) pieces_[i].start = moved(pieces_[i].start);
    // The pieces after the change in its section start where the lines before them end,
    // which is no longer known.
    for (std::size_t i = back; i < pieces_.size() && !startsSection(text_, pieces_[i].start); ++i)
        if (pieces_[i].exact()) pieces_[i].state = State::Unconfirmed;
    const std::size_t end = back < pieces_.size() ? pieces_[back].start : text_.size();
    replacePieces(head, back, {estimatedPiece(pieces_[head].start, end, fresh)});
    if (!layOutNow) return;
    // A long text put in (a text set in place of another, a paste) is laid out where it is
    // looked at, as a text shown afresh is.
    if (changedEnd - prefix > kMostPutInLaidOut) relay(head, Goal{prefix + kMostPutInLaidOut});
    else relay(head, Goal{changedEnd, 0, kPiecesToMeetAgain, alignedEnd});
}

bool ParagraphLayout::movesStretches(const std::string& text, std::size_t prefix, std::size_t oldEnd, std::size_t newEnd) const {
    using paragraphstretches::kReach;
    std::vector<std::size_t> before = stretchStartsIn(text_, prefix, oldEnd + kReach + 1);
    const std::vector<std::size_t> after = stretchStartsIn(text, prefix, newEnd + kReach + 1);
    for (std::size_t& start : before) {
        // One inside the changed bytes is another one.
        if (start > prefix && start < oldEnd) return true;
        if (start >= oldEnd) start = start + newEnd - oldEnd;
    }
    return before != after;
}

// Laying out ----------------------------------------------------------------------------------

void ParagraphLayout::relay(std::size_t index, const Goal& goal) {
    PieceMeasurer measurer(text_, style_, width_);
    std::vector<Piece> made;
    PieceTry attempt = tryBefore(index);
    const bool fresh = pieces_[index].state == State::Estimated && pieces_[index].fresh;
    std::size_t at = pieces_[index].start, old = index, alignedEnd = goal.firstAlignedEnd, pastGoal = 0;
    std::size_t paragraphEnd = at, sectionEnd = at, replacedTo = pieces_.size();
    bool sectionKnown = false;
    std::int64_t height = 0;
    std::optional<Piece> rest;
    while (true) {
        if (!sectionKnown || sectionEnd <= at) {
            if (!sectionKnown || paragraphEnd < at) paragraphEnd = nextBreak(text_, at, text_.size());
            sectionEnd = nextStretchStart(text_, at, paragraphEnd);
            sectionKnown = true;
        }
        const std::size_t breakLength = sectionEnd == paragraphEnd && paragraphEnd < text_.size() ? breakAt(text_, paragraphEnd) : 0;
        made.push_back(measurer.measure(at, sectionEnd, breakLength, attempt, alignedEnd));
        const Piece& piece = made.back();
        height += piece.height;
        // The text's last paragraph: laid out to the end.
        if (!piece.continued && piece.breakLength == 0 && piece.end() == text_.size()) break;
        at = piece.end();
        attempt = piece.continued ? piece.next : PieceMeasurer::paragraphStart();
        while (old + 1 < pieces_.size() && pieces_[old + 1].start <= at) ++old;
        if (old > index && pieces_[old].start == at) {
            // A piece starts here as it did: its lines are the whole text's, and so are those
            // of the unconfirmed pieces its old lines lead to.
            for (std::size_t i = old; i < pieces_.size() && pieces_[i].state == State::Unconfirmed; ++i)
                pieces_[i].state = State::Exact;
            replacedTo = old;
            break;
        }
        // A section first reached is laid out to its end.
        const bool finishing = fresh && piece.continued;
        if (at > goal.byte && height >= goal.height && !finishing && pastGoal++ >= goal.extraPieces) {
            // The rest of the piece `at` lies in is left for later. The rest of text not laid
            // out is as tall as it was taken to be, less what was laid out: it need not be read
            // again to its end.
            const Piece& in = pieces_[old];
            const bool estimated = in.state == State::Estimated;
            if (estimated && at < text_.size() && startsSection(text_, at)) {
                rest = in;
                rest->start = at;
                rest->length = in.end() - at;
                rest->height = in.height - estimate_.of(text_, in.start, at);
            } else {
                rest = estimatedPiece(at, in.end(), false);
            }
            replacedTo = old + 1;
            break;
        }
        // Its old lines, laid out to the same end, show whether the next piece's meet them.
        alignedEnd = 0;
        for (std::size_t i = old; i < std::min(old + 2, pieces_.size()) && !alignedEnd; ++i) {
            const Piece& p = pieces_[i];
            if (p.state != State::Estimated && p.continued && p.start + p.laidOut >= at + attempt.bytes / 2)
                alignedEnd = p.start + p.laidOut;
        }
    }
    const std::size_t lastMade = index + made.size() - 1;
    if (rest) made.push_back(*rest);
    bytesMeasured_ += measurer.bytesLaidOut();
    const PieceMeasurer::Measured last = measurer.takeLastLayout();
    replacePieces(index, replacedTo, std::move(made));
    if (last.layout) keep(lastMade, last.layout, last.drawable);
}

void ParagraphLayout::layOut(CGRect rect) {
    const std::int64_t top = std::int64_t(std::max(0.0, rect.origin.y) * PANGO_SCALE);
    const std::int64_t bottom = std::max(top + 1, std::int64_t(CGRectGetMaxY(rect) * PANGO_SCALE));
    while (true) {
        std::size_t i = pieceAtY(top);
        while (i < pieces_.size() && pieces_[i].top < bottom && pieces_[i].exact()) ++i;
        if (i == pieces_.size() || pieces_[i].top >= bottom) return;
        layOutPiece(i, top, bottom);
    }
}

void ParagraphLayout::layOutWhole() {
    for (std::size_t i = 0; i < pieces_.size(); ++i)
        if (!pieces_[i].exact()) layOutPiece(i, pieces_[i].top, INT64_MAX / 2);
}

bool ParagraphLayout::laidOutWhole() const {
    return std::all_of(pieces_.begin(), pieces_.end(), [](const Piece& p) { return p.exact(); });
}

void ParagraphLayout::layOutPiece(std::size_t index, std::int64_t from, std::int64_t to) {
    const Piece& piece = pieces_[index];
    // Far into text not laid out: from the section `from` falls in.
    if (piece.state == State::Estimated && piece.top < from) {
        const std::size_t at = estimate_.sectionAt(text_, piece.start, piece.end(), from - piece.top);
        if (at > piece.start) index = splitEstimated(index, at);
    }
    const std::size_t head = chainHead(index);
    relay(head, Goal{pieces_[index].start, to - pieces_[head].top});
}

std::size_t ParagraphLayout::exactPieceAtByte(std::size_t byteOffset) {
    while (true) {
        std::size_t index = pieceAtByte(byteOffset);
        const Piece& piece = pieces_[index];
        if (piece.exact()) return index;
        if (piece.state == State::Estimated && !text_.empty()) {
            // From the section that holds the byte; at the very end, the one the last break
            // ends, which the empty paragraph after it follows.
            const std::size_t at = sectionStartBefore(text_, std::min(byteOffset, text_.size() - 1), piece.start);
            if (at > piece.start) index = splitEstimated(index, at);
        }
        relay(chainHead(index), Goal{byteOffset});
    }
}

std::size_t ParagraphLayout::exactPieceAtY(std::int64_t y) {
    while (true) {
        const std::size_t index = pieceAtY(y);
        if (pieces_[index].exact()) return index;
        layOutPiece(index, y, y + 1);
    }
}

std::size_t ParagraphLayout::splitEstimated(std::size_t index, std::size_t at) {
    Piece front = pieces_[index], back = pieces_[index];
    front.length = at - front.start;
    front.height = estimate_.of(text_, front.start, at);
    back.start = at;
    back.length -= front.length;
    back.height -= front.height;
    back.top = front.top + front.height;
    pieces_[index] = front;
    pieces_.insert(pieces_.begin() + std::ptrdiff_t(index) + 1, back);
    for (Kept::Entry& entry : kept_.entries)
        if (entry.layout && entry.piece > index) ++entry.piece;
    return index + 1;
}

void ParagraphLayout::replacePieces(std::size_t from, std::size_t to, std::vector<ParagraphPiece> pieces) {
    for (Kept::Entry& entry : kept_.entries) {
        if (!entry.layout || entry.piece < from) continue;
        if (entry.piece >= to) {
            entry.piece = entry.piece - to + from + pieces.size();
        } else {
            g_object_unref(entry.layout);
            entry = Kept::Entry{};
        }
    }
    if (from == 0 && to == pieces_.size()) {
        // The whole text laid out at once: its pieces are not held twice.
        pieces_ = std::move(pieces);
        placeFrom(0);
        return;
    }
    const auto first = pieces_.begin() + std::ptrdiff_t(from);
    const std::size_t common = std::min(to - from, pieces.size());
    std::copy(pieces.begin(), pieces.begin() + std::ptrdiff_t(common), first);
    if (pieces.size() > common) pieces_.insert(first + std::ptrdiff_t(common), pieces.begin() + std::ptrdiff_t(common), pieces.end());
    else pieces_.erase(first + std::ptrdiff_t(common), pieces_.begin() + std::ptrdiff_t(to));
    placeFrom(from);
}

void ParagraphLayout::placeFrom(std::size_t index) {
    std::int64_t top = index > 0 ? pieces_[index - 1].top + pieces_[index - 1].height : 0;
    for (std::size_t i = index; i < pieces_.size(); ++i) {
        pieces_[i].top = top;
        top += pieces_[i].height;
    }
}

std::size_t ParagraphLayout::chainHead(std::size_t index) const {
    while (index > 0 && !pieces_[index - 1].exact() && !startsSection(text_, pieces_[index].start)) --index;
    return index;
}

PieceTry ParagraphLayout::tryBefore(std::size_t index) const {
    if (index == 0) return PieceMeasurer::paragraphStart();
    const Piece& before = pieces_[index - 1];
    return before.exact() && before.continued ? before.next : PieceMeasurer::paragraphStart();
}

// Keeping the shown text in place -------------------------------------------------------------

void ParagraphLayout::setAnchor(double y) {
    anchor_.reset();
    if (pieces_.empty()) return;
    const Piece& piece = pieces_[pieceAtY(std::int64_t(std::max(0.0, y) * PANGO_SCALE))];
    if (piece.exact()) anchor_ = Anchor{piece.start, piece.top};
}

double ParagraphLayout::anchorMove() {
    if (!anchor_) return 0;
    const Piece& piece = pieces_[pieceAtByte(anchor_->byte)];
    if (piece.start != anchor_->byte) {
        anchor_.reset();
        return 0;
    }
    const std::int64_t move = piece.top - anchor_->top;
    anchor_->top = piece.top;
    return points(move);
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

void ParagraphLayout::Kept::clear() {
    for (Entry& entry : entries) {
        if (entry.layout) g_object_unref(entry.layout);
        entry = Entry{};
    }
}

void ParagraphLayout::keep(std::size_t index, PangoLayout* layout, bool drawable) {
    auto& entries = kept_.entries;
    if (entries.back().layout) g_object_unref(entries.back().layout);
    std::move_backward(entries.begin(), entries.end() - 1, entries.end());
    entries.front() = {index, layout, drawable};
}

void ParagraphLayout::keepDrawn(std::size_t index, PangoLayout* layout) {
    for (Kept::Entry& entry : kept_.entries) {
        if (!entry.layout || entry.piece != index) continue;
        g_object_unref(entry.layout);
        entry.layout = PANGO_LAYOUT(g_object_ref(layout));
        entry.drawable = true;
    }
}

PangoLayout* ParagraphLayout::keptLayout(std::size_t index, bool toDraw) const {
    for (const Kept::Entry& entry : kept_.entries)
        if (entry.layout && entry.piece == index && (entry.drawable || !toDraw)) return PANGO_LAYOUT(g_object_ref(entry.layout));
    return nullptr;
}

PangoLayout* ParagraphLayout::layoutAt(std::size_t index) {
    if (PangoLayout* kept = keptLayout(index)) return kept;
    PangoLayout* layout = PieceMeasurer::layoutOf(text_, style_, width_, pieces_[index]);
    keep(index, PANGO_LAYOUT(g_object_ref(layout)), true);
    return layout;
}

CGRect ParagraphLayout::caretRect(std::size_t byteOffset) {
    if (pieces_.empty()) return CGRectMake(0, 0, 2, TextLayout::lineHeight(style_.font));
    const std::size_t index = exactPieceAtByte(byteOffset);
    const Piece& p = pieces_[index];
    const std::size_t local = std::min(byteOffset - std::min(byteOffset, p.start), p.length);
    PangoLayout* layout = layoutAt(index);
    PangoRectangle strong;
    pango_layout_get_cursor_pos(layout, int(local), &strong, nullptr);
    g_object_unref(layout);
    return CGRectMake(points(strong.x), points(p.top + strong.y), 2, points(strong.height));
}

std::optional<std::size_t> ParagraphLayout::byteIndexAt(CGPoint point) {
    if (pieces_.empty() || point.y < 0) return std::nullopt;
    const std::int64_t y = std::int64_t(point.y * PANGO_SCALE);
    const std::size_t at = exactPieceAtY(y);
    const Piece& p = pieces_[at];
    if (y >= p.top + p.height) return std::nullopt;
    PangoLayout* layout = layoutAt(at);
    int index = 0, trailing = 0;
    pango_layout_xy_to_index(layout, int(point.x * PANGO_SCALE), int(y - p.top), &index, &trailing);
    g_object_unref(layout);
    return p.start + std::min(std::size_t(index), p.length);
}

void ParagraphLayout::draw(CGContext& context, CGPoint origin, CGRect visible) {
    if (pieces_.empty() || text_.empty()) return;
    layOut(visible);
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
        PangoLayout* layout = keptLayout(i, true);
        if (!layout && style_.runs.empty() && p.laidOut == p.length) {
            if (!shared) shared = TextLayout::newLayout("", style_, width_);
            pango_layout_set_text(shared, text_.data() + p.start, int(p.laidOut));
            layout = PANGO_LAYOUT(g_object_ref(shared));
        }
        if (!layout) {
            layout = PieceMeasurer::layoutOf(text_, style_, width_, p);
            keepDrawn(i, layout);
        }
        cairo_move_to(cr, origin.x, origin.y + points(p.top));
        // A piece laid out with the lines after it shows only its own.
        TextLayout::showLayout(cr, layout, p.continued ? std::optional<std::size_t>(p.length) : std::nullopt);
        g_object_unref(layout);
    }
    if (shared) g_object_unref(shared);
    cairo_restore(cr);
}
