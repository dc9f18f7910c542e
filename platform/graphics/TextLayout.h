#pragma once

// Text measurement and drawing with pango, through font maps with fixed settings: only the
// DejaVu fonts, 72 points to the inch (a point is a pixel at scale 1), no hinting of metrics,
// so a text has the same width on every machine and every thread.
//
// pango's font maps and contexts belong to one thread at a time, so each thread lays out text
// through a font map and context of its own, made on its first use: the screens use the main
// thread's; a writer drawing on another queue (a PDF report, a chart picture) gets its own
// simply by measuring or drawing there, and never touches the screens'.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/CGContext.h"
#include "platform/graphics/CGGeometry.h"

typedef struct _PangoContext PangoContext;
typedef struct _PangoLayout PangoLayout;
typedef struct _cairo cairo_t;
typedef struct _cairo_scaled_font cairo_scaled_font_t;

struct FontDescription {
    std::string family = "DejaVu Sans";
    bool bold = false;
    double size = 17;
    friend bool operator==(const FontDescription&, const FontDescription&) = default;
};

enum class TextAlignment { Left, Center, Right, Justified, Natural };
// Clip with a limit of one line keeps the text on that line, cut at the box's edge; with more
// lines (or none) it wraps as WordWrap does.
enum class LineBreakMode { WordWrap, CharWrap, Clip, TruncateHead, TruncateTail, TruncateMiddle };

// Attributes over a range of the text, in bytes of its UTF-8.
struct TextRun {
    std::size_t start = 0;
    std::size_t length = 0;
    std::optional<CGColor> color;
    std::optional<FontDescription> font;
    bool underline = false;
    friend bool operator==(const TextRun&, const TextRun&) = default;
};

struct TextStyle {
    FontDescription font;
    CGColor color{0, 0, 0, 1};
    TextAlignment alignment = TextAlignment::Left;
    LineBreakMode lineBreak = LineBreakMode::TruncateTail;
    // 0: as many lines as it takes.
    int numberOfLines = 1;
    std::vector<TextRun> runs;
    friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

class TextLayout {
public:
    // size(), draw() and byteIndexAt() lay out a long text only as far as it shows
    // (VisibleText): a line no wider, and a text no taller, than VisibleText::kWidest and
    // kTallest points.

    // The size the text takes, wrapped at maxWidth (0 or less: no wrapping) and cut at the
    // style's number of lines. Widths are rounded up to whole points.
    static CGSize size(const std::string& text, const TextStyle& style, double maxWidth = 0);
    // Draws the text from the top of rect, aligned within its width, clipped to nothing.
    static void draw(CGContext& context, const std::string& text, CGRect rect, const TextStyle& style);
    // Line height and ascent of a font.
    static double lineHeight(const FontDescription& font);
    static double ascent(const FontDescription& font);
    // Byte index of the character under a point of text laid out as draw() would in a box of
    // the given width; std::nullopt outside the text.
    static std::optional<std::size_t> byteIndexAt(const std::string& text, const TextStyle& style, double width,
                                                  CGPoint point);
    // The font families the font map holds (for checks and error messages).
    static std::vector<std::string> families();

    // For a layout engine that keeps pango layouts of its own (the HTML renderer): the calling
    // thread's context. It and whatever is made from it stay on that thread.
    static PangoContext* pangoContext();
    // A pango layout of the text in the style, wrapped at the width (0 or less: no wrapping),
    // as size() and draw() make them, from the calling thread's context. Unref it when done.
    static PangoLayout* newLayout(const std::string& text, const TextStyle& style, double width);

    // Text laid out on one thread and drawn on another: the drawing thread draws the laid-out
    // glyphs with the cairo fonts the layout's thread shaped them with. cairo 1.16 shares a
    // font among the threads that ask for it and aborts when one thread frees it while another
    // takes it up, so such a font is never freed: keepScaledFont keeps it for the life of the
    // process, and setScaledFont sets it on a context, keeping too the font cairo derives from
    // it for the context's transform and target.
    static void keepScaledFont(cairo_scaled_font_t* font);
    static void setScaledFont(cairo_t* cairo, cairo_scaled_font_t* font);
    // Draws the layout at the current point as pango does, keeping the fonts it draws with:
    // every drawing of a pango layout goes through here. A layout of text laid out with what
    // follows it gives the end of its own: the layout hides the rest with a hidden run, and
    // into a PDF only the lines that start before the end are drawn.
    static void showLayout(cairo_t* cairo, PangoLayout* layout, std::optional<std::size_t> end = std::nullopt);
    // A run drawn in no ink that still takes its room, as the rest of the text would.
    static TextRun hiddenRun(std::size_t start, std::size_t length);
    // The context draws into something that keeps text as text (a PDF, or a recording that may
    // become one), where what a glyph stands for is kept with it.
    static bool keepsText(cairo_t* cairo);
};
