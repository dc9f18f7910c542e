#pragma once

// Long text laid out paragraph by paragraph, for views that edit it. Wrapping never crosses a
// paragraph break (LF, CR, CR LF or U+2029), so each paragraph is measured on its own and
// only its size is kept; an update re-measures just the paragraphs an edit touched, found by
// comparing the new text with the last one. Positions, hit tests and drawing then look up the
// one paragraph they need, and drawing lays out only the paragraphs in view. Sizes and
// positions equal those of the whole text laid out at once by TextLayout (as many lines as it
// takes; the style's line limit does not apply).
//
// A long paragraph (a minified script, a blob of base64 on one line) is laid out a piece at a
// time, each piece some of its lines (one, inside a long word), so that no layout holds more
// than a few thousand bytes and an edit near its end lays out only the pieces from there on:
// pango's work to break a word that does not fit grows with the text laid out after it, and
// a line of some hundred thousand characters is wider than its units hold. A piece is laid
// out with some of what follows it, so that its lines end where they do in the whole
// paragraph; drawing shows only its own. Colours alone do not move a line: text coloured
// again keeps its sizes.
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
#include "platform/graphics/TextLayout.h"

class ParagraphLayout {
public:

    // Takes the text, style and wrapping width (above 0); cheap when nothing changed, and in
    // proportion to the changed paragraphs when only the text did.
    void update(const std::string& text, const TextStyle& style, double width);

    const std::string& text() const { return text_; }
    // The size the whole text takes, widths rounded up to whole points and at most the width.
    CGSize size() const;
    // The caret before the byte (top of its line, a line high, 2 wide); after a paragraph
    // break it starts the next line.
    CGRect caretRect(std::size_t byteOffset) const;
    // The byte of the character nearest the point, on the line under it; std::nullopt above
    // or below the text.
    std::optional<std::size_t> byteIndexAt(CGPoint point) const;
    // Draws the paragraphs that reach into the visible rect (layout coordinates), with the
    // layout's top left at the origin.
    void draw(CGContext& context, CGPoint origin, CGRect visible) const;

private:
    // How a piece after another of its paragraph is first laid out: in how many bytes, whether
    // the line before it broke inside a word (which likely goes on), and whether such lines
    // have held different numbers of bytes (letters of different widths).
    struct Try {
        std::size_t bytes = 0;
        bool insideWord = false;
        bool uneven = false;
    };

    // A paragraph, or a piece of a long one: whole lines of it.
    struct Piece {
        std::size_t start = 0;        // byte of its first character
        std::size_t length = 0;       // bytes, without the break
        std::size_t breakLength = 0;  // bytes of the paragraph break after it; 0 for the text's last
                                      // and for a piece its paragraph goes on from
        bool continued = false;       // the next piece goes on with its paragraph
        // Bytes laid out to make it, from its start: its own and, when continued, what follows
        // them, which decided where its last line ends. Drawing lays out the same and shows
        // only its own lines.
        std::size_t laidOut = 0;
        Try next = {};                // continued: how the next piece is first laid out
        std::int64_t top = 0;         // pango units from the top of the text
        int height = 0;               // pango units
        int right = 0;                // right end of its widest line, pango units
    };

    // A piece's pango layout kept for the next questions about it: an edit measures the
    // piece it changed, and the caret and the drawing that follow ask about that one.
    // A copy starts with none kept.
    struct Kept {
        struct Entry {
            std::size_t piece = 0;
            PangoLayout* layout = nullptr;  // one reference held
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

    // What measuring a stretch of text needs besides its pieces: one layout that plain text
    // takes each piece's text into, and the layout of the last piece, to keep.
    struct Measuring;

    std::size_t pieceAtByte(std::size_t byteOffset) const;
    std::size_t pieceAtY(std::int64_t y) const;
    // The style's runs that fall in text_[start, start + length), counted from start.
    std::vector<TextRun> runsOf(std::size_t start, std::size_t length) const;
    // The layout a piece was measured with and is drawn from, from the calling thread's
    // context; the caller unrefs it.
    PangoLayout* layoutOf(const Piece& piece) const;
    // The kept layout of the piece, else null. The caller unrefs it.
    PangoLayout* keptLayout(std::size_t index) const;
    // The kept layout of the piece, else a new one, kept in place of the one kept longest
    // ago. The caller unrefs it.
    PangoLayout* layoutAt(std::size_t index) const;
    void keep(std::size_t index, PangoLayout* layout) const;
    // Lays out text_[from, to): the paragraphs there, the first of which may start at a line
    // of a long one, tried first as `first` says; `last` when the text ends there. Answers the
    // layout of the last piece (the caller unrefs it), or null when it is not the one drawing
    // would make.
    PangoLayout* layOut(std::size_t from, std::size_t to, bool last, Try first, std::vector<Piece>& into) const;
    // Lays out the paragraph text_[start, end) (or its lines from start on) in pieces.
    void layOutParagraph(std::size_t start, std::size_t end, std::size_t breakLength, Try first, Measuring& measuring,
                         std::vector<Piece>& into) const;
    // How the piece after pieces_[index] is first laid out.
    Try tryAfter(std::size_t index) const;

    std::string text_;
    TextStyle style_;
    // No run of the style changes a font or underlines: only colours, which move no line.
    bool plainShapes_ = true;
    double width_ = 0;
    bool laidOut_ = false;
    std::vector<Piece> pieces_;
    mutable Kept kept_;
};
