#pragma once

// Long text laid out paragraph by paragraph, for views that show and edit it, and laid out only
// where it is looked at. Wrapping never crosses a paragraph break (LF, CR, CR LF or U+2029),
// nor the start of a stretch of a very long paragraph (ParagraphStretches.h), so each such
// section is laid out on its own, and a long one a piece of a few lines at a time
// (PieceMeasurer); what is laid out is kept as pieces, each only its size. Text nobody has
// looked at yet is kept as text, with a height estimated from its sections' lengths.
//
// What lays text out: drawing, layOut() of a rect, the caret and hit tests, each laying out the
// pieces they touch. A section first reached is laid out to its end, so that scrolling
// through it afterwards costs only drawing. An edit lays out again the pieces it changed, and a
// few after them, until their lines meet the old ones again (wrapped words usually do within a
// line or two); where they do not, the pieces after it keep their old lines unconfirmed and are
// laid out again when reached, from where the change left off, which is where a piece reached
// must start: it costs what lies between.
//
// Where everything asked about is laid out, sizes, positions and hits equal those of the whole
// text laid out at once by TextLayout, section by section (as many lines as it takes; the
// style's line limit does not apply). Colours alone do not move a line: text coloured again keeps its sizes. Text not
// laid out yet moves what follows it when it is: setAnchor() and anchorMove() let a view keep
// what it shows where it is.
//
// Offsets are bytes of the UTF-8 text, as TextLayout counts them. Not thread-safe: one owner.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/CGContext.h"
#include "platform/graphics/CGGeometry.h"
#include "platform/graphics/HeightEstimate.h"
#include "platform/graphics/ParagraphPiece.h"
#include "platform/graphics/TextLayout.h"

class ParagraphLayout {
public:
    // Takes the text, style and wrapping width (above 0): cheap when nothing changed; when
    // only the text did, it lays out again what the change touched (see above); otherwise
    // nothing until asked.
    void update(const std::string& text, const TextStyle& style, double width);

    const std::string& text() const { return text_; }
    // The size the whole text takes, widths rounded up to whole points and at most the width;
    // estimated where the text is not laid out yet (see laidOutWhole).
    CGSize size() const;
    // Whether every piece is laid out, and the size exact.
    bool laidOutWhole() const;
    void layOutWhole();
    // Lays out the text that reaches into the rect (layout coordinates).
    void layOut(CGRect rect);
    // The caret before the byte (top of its line, a line high, 2 wide); after a paragraph
    // break it starts the next line.
    CGRect caretRect(std::size_t byteOffset);
    // The byte of the character nearest the point, on the line under it; std::nullopt above
    // or below the text.
    std::optional<std::size_t> byteIndexAt(CGPoint point);
    // Draws the text that reaches into the visible rect (layout coordinates), laying it out
    // first, with the layout's top left at the origin.
    void draw(CGContext& context, CGPoint origin, CGRect visible);

    // The text at y is what a view shows at its top. When text before it is laid out (or
    // changed) and comes out taller or shorter than it was taken to be, it moves down or up:
    // anchorMove() answers how far it moved since the anchor was set or last asked (points),
    // for the view to scroll along and keep it where it was on screen.
    void setAnchor(double y);
    double anchorMove();

    // The bytes measuring has laid out since the layout was made: what the questions and edits
    // so far cost.
    std::size_t bytesMeasured() const { return bytesMeasured_; }

private:
    // How far a pass of laying out goes: past a byte, and as far below its first piece's top;
    // then some pieces more, in case their lines meet the old ones again.
    struct Goal {
        std::size_t byte = 0;
        std::int64_t height = 0;
        std::size_t extraPieces = 0;
        // Where the old layout of the first piece ended what it laid out: laid out to the
        // same end, a piece whose lines met the old ones ends where the old one did.
        std::size_t firstAlignedEnd = 0;
    };

    // A piece's pango layout kept for the next questions about it: an edit measures the
    // piece it changed, and the caret and the drawing that follow ask about that one.
    // A copy starts with none kept.
    struct Kept {
        struct Entry {
            std::size_t piece = 0;
            PangoLayout* layout = nullptr;  // one reference held
            // Draws as the piece: else only its lines are the piece's (PieceMeasurer::Measured).
            bool drawable = false;
        };
        std::array<Entry, 2> entries;  // the most recently kept first

        Kept() = default;
        Kept(const Kept&) {}
        Kept& operator=(const Kept&) {
            clear();
            return *this;
        }
        ~Kept() { clear(); }
        void clear();
    };

    // What the text view's anchor holds to: the piece that starts at `byte`, at `top`.
    struct Anchor {
        std::size_t byte = 0;
        std::int64_t top = 0;
    };

    // The whole text not laid out.
    void restart();
    // The text changed; the style and width did not.
    void edit(const std::string& text);
    // Whether changing text_[prefix, oldEnd) into text[prefix, newEnd) makes or takes away a
    // stretch start.
    bool movesStretches(const std::string& text, std::size_t prefix, std::size_t oldEnd, std::size_t newEnd) const;
    // Lays out from pieces_[index], an Estimated piece, on, replacing the pieces it passes,
    // until the goal is met and then its lines meet those of a piece after it; or as far as
    // the text goes.
    void relay(std::size_t index, const Goal& goal);
    // Lays out the piece that holds the byte, or that y falls in, and what it takes to get
    // there; answers its index.
    std::size_t exactPieceAtByte(std::size_t byteOffset);
    std::size_t exactPieceAtY(std::int64_t y);
    // Lays out the piece at index, not laid out, from the section `from` falls in (y in
    // layout units) to `to`, and what it takes to get there.
    void layOutPiece(std::size_t index, std::int64_t from, std::int64_t to);
    // Makes the Estimated piece two, the second from `at`, the start of one of its lines;
    // answers the second's index.
    std::size_t splitEstimated(std::size_t index, std::size_t at);
    // Puts the pieces in place of pieces_[from, to).
    void replacePieces(std::size_t from, std::size_t to, std::vector<ParagraphPiece> pieces);
    // The tops from pieces_[index] on.
    void placeFrom(std::size_t index);
    // The piece the lines of the piece at index follow from: itself when its start is known to
    // start a line (a section starts there, or a piece laid out ends there), else the first
    // piece after the last laid out, an Estimated one.
    std::size_t chainHead(std::size_t index) const;
    // How the piece at index is first laid out, from the piece before it.
    PieceTry tryBefore(std::size_t index) const;
    ParagraphPiece estimatedPiece(std::size_t start, std::size_t end, bool fresh) const;

    std::size_t pieceAtByte(std::size_t byteOffset) const;
    std::size_t pieceAtY(std::int64_t y) const;
    // The kept layout of the piece (`toDraw`: one that draws as the piece), else null. The
    // caller unrefs it.
    PangoLayout* keptLayout(std::size_t index, bool toDraw = false) const;
    // The kept layout of the piece, else a new one, kept in place of the one kept longest
    // ago. The caller unrefs it.
    PangoLayout* layoutAt(std::size_t index);
    void keep(std::size_t index, PangoLayout* layout, bool drawable);
    // The layout drawing made for a piece whose kept one does not draw as it takes its place.
    void keepDrawn(std::size_t index, PangoLayout* layout);

    std::string text_;
    TextStyle style_;
    double width_ = 0;
    bool started_ = false;
    HeightEstimate estimate_;
    // From the start of the text to its end, each starting where the one before ends.
    std::vector<ParagraphPiece> pieces_;
    Kept kept_;
    std::optional<Anchor> anchor_;
    std::size_t bytesMeasured_ = 0;
};
