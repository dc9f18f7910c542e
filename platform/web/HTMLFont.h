#pragma once

// One font of a web page (family, size in CSS pixels, weight, slant, decorations) measured
// and drawn with pango through the pinned DejaVu font map of TextLayout. Words are remembered
// laid out: a page measures the same words over and over, then draws the words it measured.
//
// A font is made and measured on one thread (its layouts belong to that thread's font map)
// and may be drawn on another once that one is done with it: a page laid out on a worker and
// drawn into the document on the main thread. The other thread draws the remembered words'
// glyphs as they were shaped, and lays out any other word with a font of its own.

#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/graphics/CGContext.h"

typedef struct _PangoLayout PangoLayout;
typedef struct _PangoLayoutLine PangoLayoutLine;
typedef struct _cairo_scaled_font cairo_scaled_font_t;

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
        PangoLayout* layout = nullptr;  // owned
        int width = 0;
        // The cairo font of each run of the layout's one line, in order, and where the line's
        // baseline lies below the layout's top. No fonts when its glyphs cannot be drawn by
        // themselves (more lines, right-to-left runs, characters the fonts lack): pango draws
        // the layout then.
        std::vector<cairo_scaled_font_t*> fonts;
        PangoLayoutLine* line = nullptr;  // the layout's
        int baseline = 0;                 // in pango units
    };
    // The word's width, and its own layout while there is room for one, remembered when short
    // and while there is room; nullptr otherwise. On the font's own thread only.
    const Word* word(const std::string& text);
    static Word laidOutWord(PangoLayout* layout);
    // The word's glyphs, the layout's top left at (x, y).
    static void drawGlyphs(cairo_t* cairo, const Word& word, double x, double y);
    // The calling thread's font like this one, for another thread's drawing.
    HTMLFont& standIn() const;

    PangoLayout* layout_ = nullptr;
    std::unordered_map<std::string, Word> words_;
    std::size_t laidOut_ = 0;
};
