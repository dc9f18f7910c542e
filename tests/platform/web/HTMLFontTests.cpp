#include <gtest/gtest.h>

#include <cairo.h>
#include <pango/pangocairo.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/TextLayout.h"
#include "platform/web/HTMLFont.h"

namespace {

constexpr int kWidth = 160, kHeight = 40;
// Fractions of a pixel, where cairo's fixed point and pango's units round.
constexpr double kX = 7.7, kTop = 5.3;

Bitmap blank() {
    Bitmap bitmap(kWidth, kHeight);
    CGContext context(bitmap);
    context.setFillColor({1, 1, 1, 1});
    context.fillRect(CGRectMake(0, 0, kWidth, kHeight));
    return bitmap;
}

PangoLayout* layoutOf(const std::string& text, int weight) {
    PangoLayout* layout = pango_layout_new(TextLayout::pangoContext());
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, "DejaVu Sans");
    pango_font_description_set_weight(description, PangoWeight(weight));
    pango_font_description_set_absolute_size(description, 13 * double(PANGO_SCALE));
    pango_layout_set_font_description(layout, description);
    pango_font_description_free(description);
    pango_layout_set_text(layout, text.data(), int(text.size()));
    return layout;
}

// The word as pango draws its layout, placed as the font places a word: its line's box at the
// top, the baseline of an "x" at the font's ascent.
std::vector<std::uint8_t> drawnByPango(const HTMLFont& font, const std::string& word, int weight) {
    Bitmap bitmap = blank();
    CGContext context(bitmap);
    PangoLayout* x = layoutOf("x", weight);
    const double baseline = double(pango_layout_get_baseline(x)) / PANGO_SCALE;
    g_object_unref(x);
    PangoLayout* layout = layoutOf(word, weight);
    cairo_t* cairo = context.cairo();
    cairo_set_source_rgba(cairo, 0.1, 0.2, 0.3, 1);
    cairo_move_to(cairo, kX, kTop + font.metrics().ascent - baseline);
    pango_cairo_show_layout(cairo, layout);
    g_object_unref(layout);
    return bitmap.rgbaBytes();
}

std::vector<std::uint8_t> drawnByFont(HTMLFont& font, const std::string& word) {
    Bitmap bitmap = blank();
    CGContext context(bitmap);
    font.draw(context.cairo(), word, kX, kTop, {0.1, 0.2, 0.3, 1});
    return bitmap.rgbaBytes();
}

// A word the font laid out is drawn from its glyphs, on the font's thread and on another one
// once the font's thread is done with it, exactly as pango draws the word's layout: ligatures,
// combining marks, characters from another face, and words it draws through pango (right to
// left, missing from every face, too long to keep) alike.
TEST(HTMLFont, DrawsWordsOnAnyThreadAsPangoDrawsThem) {
    const std::vector<std::string> words = {
        "Item",
        "12.50",
        "office",
        "caf\xC3\xA9,",
        "a\xCC\x81o\xCC\x88\xCC\xA3",       // combining marks, one stacked on another
        "\xE2\x86\x92\xE2\x88\x91x",        // arrows and operators
        "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D",  // right to left
        "\xE6\xBC\xA2\xE5\xAD\x97",          // no face has it
        std::string(80, 'w'),
    };
    for (int weight : {400, 700}) {
        HTMLFont here("Helvetica, sans-serif", 13, weight, false, 0);
        std::unique_ptr<HTMLFont> elsewhere;
        std::thread([&] {
            elsewhere = std::make_unique<HTMLFont>("Helvetica, sans-serif", 13, weight, false, 0);
            for (const std::string& word : words) elsewhere->width(word);
        }).join();
        for (const std::string& word : words) {
            const std::vector<std::uint8_t> expected = drawnByPango(here, word, weight);
            EXPECT_TRUE(drawnByFont(here, word) == expected) << word << " weight " << weight;
            EXPECT_TRUE(drawnByFont(*elsewhere, word) == expected) << word << " weight " << weight << ", laid out elsewhere";
        }
    }
}

}  // namespace
