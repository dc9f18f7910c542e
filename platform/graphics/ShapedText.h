#pragma once

// Text that pango laid out, kept as glyphs that any thread may draw: each line's runs in
// visual order with the cairo font that shaped them (kept for the life of the process, see
// TextLayout), their glyphs, and the clusters that tie the glyphs to the text. Drawn, the
// glyphs carry their text, so a PDF's text layer holds the text itself: right-to-left runs in
// their visual order, and a character no installed font has, which is drawn as a box showing
// its code (as pango draws it), stands for itself rather than for the code's digits (a PDF
// gives those glyphs the character as their actual text).
//
// Made from a layout on the thread whose font map made the layout; afterwards it reads
// nothing of pango, and does not change.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/CGContext.h"

typedef struct _PangoLayout PangoLayout;
typedef struct _PangoLayoutLine PangoLayoutLine;
typedef struct _PangoFont PangoFont;
typedef struct _cairo cairo_t;
typedef struct _cairo_scaled_font cairo_scaled_font_t;

class ShapedText {
public:
    struct Line {
        double top = 0;  // of its logical box, from the layout's top, in points
        double height = 0;
        double ascent = 0;  // its baseline below its top
        double left = 0;    // where it starts, from the layout's left (alignment moves it)
        double width = 0;
    };

    ShapedText() = default;
    explicit ShapedText(PangoLayout* layout);
    // Printable ASCII text (a grid's usual cell) on one line in one font, shaped directly as
    // pango shapes it without laying out a paragraph around it; none when the text is not
    // such text or is wider than `maxWidth` (0 or less: any width). The line's box is the
    // font's ascent and descent high. On the thread whose font map made the font.
    static std::optional<ShapedText> simpleLine(PangoFont* font, std::string_view text, double maxWidth);

    const std::vector<Line>& lines() const { return lines_; }
    // Some character of the text is missing from every font.
    bool hasMissingGlyphs() const { return missing_; }

    // Draws line i with its start at x and its baseline at y, in the context's source (a run
    // that the layout's attributes give a colour of its own takes that).
    void drawLine(cairo_t* cairo, std::size_t index, double x, double baseline) const;
    // Draws every line (or the first `lines`), the layout's top left at (x, y).
    void draw(cairo_t* cairo, double x, double y, std::size_t lines = SIZE_MAX) const;

private:
    // Positions in pango units, summed as pango sums them when it draws: a run's start from its
    // line's start, a glyph's from its run's start, its rise from the baseline.
    struct Glyph {
        unsigned long index = 0;
        int x = 0, y = 0;
    };
    struct Cluster {
        int bytes = 0, glyphs = 0;
    };
    struct Run {
        cairo_scaled_font_t* font = nullptr;
        int x = 0;
        std::string text;  // the bytes its clusters cover, in logical order
        std::vector<Glyph> glyphs;
        std::vector<Cluster> clusters;
        bool backward = false;  // right to left: the clusters take the glyphs from the end
        std::optional<CGColor> color;
    };
    // Characters no font has, of adjacent clusters: a box for each, the white square of the
    // run's font, showing the character's code in outlines of the digits' glyphs (which as
    // glyphs would stand for digits), and the squares carrying the characters' text. In
    // points from the line's start and its baseline.
    struct Missing {
        cairo_scaled_font_t* font = nullptr;  // the run's
        std::string text;
        struct Placed {
            unsigned long index;
            double x, y;
        };
        std::vector<Placed> squares;
        cairo_scaled_font_t* digitsFont = nullptr;
        std::vector<Placed> digits;
        std::optional<CGColor> color;
    };
    struct ShapedLine {
        std::vector<Run> runs;
        std::vector<Missing> missing;
    };

    void shapeLine(PangoLayoutLine* line, const char* text);
    // The character's code in two rows of digits inside the square (points from the line's
    // start and its baseline).
    static void placeDigits(Missing& box, unsigned code, CGRect square);

    std::vector<Line> lines_;
    std::vector<ShapedLine> shaped_;
    bool missing_ = false;
};
