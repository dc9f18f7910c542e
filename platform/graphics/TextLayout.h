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

struct FontDescription {
    std::string family = "DejaVu Sans";
    bool bold = false;
    double size = 17;
    friend bool operator==(const FontDescription&, const FontDescription&) = default;
};

enum class TextAlignment { Left, Center, Right, Justified, Natural };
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
};
