#pragma once

// Lays out a paragraph a piece at a time with pango, each piece some of its lines (one, inside
// a long word), so that no layout holds more than a few thousand bytes: pango's work to break a
// word that does not fit grows with the text laid out after it, and a line of some hundred
// thousand characters is wider than its units hold. A piece is laid out with some of what
// follows it, so that its lines end where they do in the whole paragraph; drawing shows only its
// own. Runs that only colour text are left out of measuring: they move no line.
//
// One measurer serves one pass over the text, on the thread of the text's owner.

#include <cstddef>
#include <string>
#include <vector>

#include "platform/graphics/ParagraphPiece.h"
#include "platform/graphics/TextLayout.h"

class PieceMeasurer {
public:
    // The most bytes a piece is laid out in, its own and what follows them.
    static constexpr std::size_t kMostLaidOut = 32768;

    // How the first piece of a paragraph is tried: a paragraph of at most this many bytes is
    // laid out whole.
    static PieceTry paragraphStart();

    // Measures text laid out in the style (its line limit aside) at the width.
    PieceMeasurer(const std::string& text, const TextStyle& style, double width);
    ~PieceMeasurer();
    PieceMeasurer(const PieceMeasurer&) = delete;
    PieceMeasurer& operator=(const PieceMeasurer&) = delete;

    // The piece that starts at `at`, the start of a line of the section text[at, end) with its
    // break of `breakLength` bytes after it: the rest of the section, or whole lines of it,
    // tried as `attempt` says. Where `alignedEnd` lies about that far on, a piece broken between
    // words is laid out to it instead, so that where its lines are those a layout of the same
    // text to the same end had, it ends where that one did. Exact; its top is left at 0.
    ParagraphPiece measure(std::size_t at, std::size_t end, std::size_t breakLength, PieceTry attempt,
                           std::size_t alignedEnd = 0);
    // The layout the last piece was measured with, else null: its lines are drawing's, for the
    // caret and hits. `drawable` when it also draws as drawing's would: it was measured with
    // the style's colours and lays out nothing past the piece's own lines, or hides it. The
    // caller unrefs it.
    struct Measured {
        PangoLayout* layout = nullptr;
        bool drawable = false;
    };
    Measured takeLastLayout();

    // The bytes laid out so far, every try counted.
    std::size_t bytesLaidOut() const { return bytesLaidOut_; }

    // The layout a piece is drawn from, from the calling thread's context. The caller unrefs it.
    static PangoLayout* layoutOf(const std::string& text, const TextStyle& style, double width, const ParagraphPiece& piece);
    // Runs that change a font or underline, which move lines; colours alone move none.
    static bool shapes(const TextRun& run);

private:
    PangoLayout* laidOut(const ParagraphPiece& piece, bool insideWord);
    void setLast(PangoLayout* layout, const ParagraphPiece& piece);

    const std::string& text_;
    const TextStyle& style_;
    double width_;
    // No run of the style shapes text: each piece's text goes into one plain layout.
    bool plainShapes_;
    PangoLayout* shared_ = nullptr;
    // The layout the last piece was measured with, one reference.
    PangoLayout* last_ = nullptr;
    bool lastDrawable_ = false;
    std::size_t bytesLaidOut_ = 0;
};
