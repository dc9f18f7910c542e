#pragma once

// One font of a web page (family, size in CSS pixels, weight, slant, decorations) measured
// and drawn with pango through the pinned DejaVu font map of TextLayout. Words are remembered
// laid out: a page measures the same words over and over, then draws the words it measured.

#include <string>
#include <unordered_map>

#include "platform/graphics/CGContext.h"

typedef struct _PangoLayout PangoLayout;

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
    Metrics metrics_;
    unsigned decoration_ = 0;
    double baseline_ = 0;
    double underlinePosition_ = 0;
    double underlineThickness_ = 1;
    double strikethroughPosition_ = 0;
    struct Word {
        PangoLayout* layout = nullptr;  // owned
        int width = 0;
    };
    // The word's width, and its own layout while there is room for one, remembered when short
    // and while there is room; nullptr otherwise.
    const Word* word(const std::string& text);

    PangoLayout* layout_ = nullptr;
    std::unordered_map<std::string, Word> words_;
    std::size_t laidOut_ = 0;
};
