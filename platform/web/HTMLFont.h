#pragma once

// One font of a web page (family, size in CSS pixels, weight, slant, decorations) measured
// and drawn with pango through the pinned DejaVu font map of TextLayout. Words are remembered
// laid out: a page measures the same words over and over, then draws the words it measured.
//
// A font is made and measured on one thread (its layouts belong to that thread's font map)
// and may be drawn on another once that one is done with it: a page laid out on a worker and
// drawn into the document on the main thread. The other thread draws the remembered words'
// glyphs as they were shaped, and lays out any other word with a font of its own.

#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/graphics/CGContext.h"
#include "platform/graphics/ShapedText.h"

typedef struct _PangoLayout PangoLayout;
typedef struct _PangoFontDescription PangoFontDescription;
typedef struct _PangoFont PangoFont;

class HTMLFont {
public:
    enum Decoration : unsigned { Underline = 1, LineThrough = 2, Overline = 4 };

    struct Metrics {
        int height = 0;
        int ascent = 0;
        int descent = 0;
        int xHeight = 0;
    };

    // Any family list: monospace, serif and sans-serif faces each map to their DejaVu face.
    HTMLFont(const std::string& families, int size, int weight, bool italic, unsigned decoration);
    ~HTMLFont();
    HTMLFont(const HTMLFont&) = delete;
    HTMLFont& operator=(const HTMLFont&) = delete;

    const Metrics& metrics() const { return metrics_; }
    unsigned decoration() const { return decoration_; }
    // The advance of the text, in whole pixels.
    int width(const std::string& text);
    // The text on one line whose box (metrics().height high) starts at (x, top).
    void draw(cairo_t* cairo, const std::string& text, double x, double top, const CGColor& color);
    // The font's decorations along a line of text `width` long whose box starts at (x, top),
    // in the context's source.
    void decorate(cairo_t* cairo, double x, double top, double width) const;
    // A layout of the text in this font from the calling thread's context, for a paragraph
    // laid out by the caller; unref it.
    PangoLayout* newLayout(const std::string& text) const;
    // The font itself in the calling thread's font map, kept for the thread's life.
    PangoFont* pangoFont() const;

    // The DejaVu face for a CSS family list.
    static std::string family(const std::string& families);

private:
    std::thread::id owner_ = std::this_thread::get_id();
    std::string family_;
    int size_ = 0;
    int weight_ = 0;
    bool italic_ = false;
    Metrics metrics_;
    unsigned decoration_ = 0;
    double baseline_ = 0;
    double underlinePosition_ = 0;
    double underlineThickness_ = 1;
    double strikethroughPosition_ = 0;
    struct Word {
        int width = 0;
        // Its glyphs, while there is room for them.
        std::unique_ptr<const ShapedText> shaped;
    };
    // The word's width, and its glyphs while there is room for them, remembered when short
    // and while there is room; nullptr otherwise. On the font's own thread only.
    const Word* word(const std::string& text);
    // Draws the glyphs where they may stand for the word: always where text is kept (a PDF),
    // whose text layer takes the characters themselves; elsewhere unless a character is
    // missing from every font, which pango draws in its own way.
    static bool drawsGlyphs(cairo_t* cairo, const Word& word);
    // The calling thread's font like this one, for another thread's drawing.
    HTMLFont& standIn() const;

    PangoLayout* layout_ = nullptr;
    PangoFontDescription* description_ = nullptr;
    std::unordered_map<std::string, Word> words_;
    std::size_t laidOut_ = 0;
};
