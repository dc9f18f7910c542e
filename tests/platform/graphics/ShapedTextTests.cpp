// Text shaped by pango and kept as glyphs draws as pango draws it; a plain line shaped alone
// draws as the same line laid out as a paragraph.

#include <gtest/gtest.h>

#include <cairo.h>
#include <pango/pangocairo.h>

#include <string>
#include <vector>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/ShapedText.h"
#include "platform/graphics/TextLayout.h"

namespace {

// The caller owns the returned description and frees it. The size is absolute, so no screen
// resolution scales it: 12 is stored as 12 * 1024 = 12288 pango units.
PangoFontDescription* font(double size) {
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, "DejaVu Sans");
    pango_font_description_set_absolute_size(description, size * PANGO_SCALE);
    return description;
}

// The caller owns the layout and must unref it. No width is set, so only a line break in the text
// itself starts a new line.
PangoLayout* paragraph(const std::string& text, double size) {
    PangoLayout* layout = pango_layout_new(TextLayout::pangoContext());
    PangoFontDescription* description = font(size);
    pango_layout_set_font_description(layout, description);
    // The layout keeps its own copy of the description, so this one can go at once.
    pango_font_description_free(description);
    pango_layout_set_text(layout, text.data(), int(text.size()));
    return layout;
}

// Draws only the first line, black on opaque white, so two texts give equal bytes only if every
// pixel agrees.
std::vector<std::uint8_t> drawn(const ShapedText& text) {
    Bitmap bitmap(240, 30);
    CGContext context(bitmap);
    context.setFillColor({1, 1, 1, 1});
    context.fillRect(CGRectMake(0, 0, 240, 30));
    cairo_set_source_rgba(context.cairo(), 0, 0, 0, 1);
    // Fractions of a pixel, where positions round.
    text.drawLine(context.cairo(), 0, 3.3, 20.6);
    return bitmap.rgbaBytes();
}

TEST(ShapedText, APlainLineShapedAloneIsTheLineOfItsParagraph) {
    PangoFontDescription* description = font(12);
    PangoFont* pangoFont = pango_context_load_font(TextLayout::pangoContext(), description);
    pango_font_description_free(description);
    ASSERT_TRUE(pangoFont);
    // Kerning pairs, letters that may join into ligatures, blanks at either end and markup
    // characters, which must stay literal.
    for (const std::string text : {"Item 12345-6", "AVATAR To WAVE Yo", "office affluent fi", "   leading", "trailing   ",
                                   "a\"b'c<d>&e", "0.30000000000000004", "~`!@#$%^&*()_+{}|:?"}) {
        PangoLayout* layout = paragraph(text, 12);
        const ShapedText laidOut(layout);
        // The layout goes before anything is drawn: the shaped text has to live on without it.
        g_object_unref(layout);
        // A last argument of 0 sets no width limit, while the 50 further down turns the longer
        // line away.
        const std::optional<ShapedText> alone = ShapedText::simpleLine(pangoFont, text, 0);
        ASSERT_TRUE(alone) << text;
        ASSERT_EQ(alone->lines().size(), 1u);
        EXPECT_NEAR(alone->lines()[0].width, laidOut.lines()[0].width, 1e-9) << text;
        EXPECT_TRUE(drawn(*alone) == drawn(laidOut)) << text;
    }
    // Not plain, or too wide: a paragraph's work.
    for (const std::string text : {"caf\xC3\xA9", "tab\there", "line\nend", ""}) EXPECT_FALSE(ShapedText::simpleLine(pangoFont, text, 0)) << text;
    EXPECT_FALSE(ShapedText::simpleLine(pangoFont, "a rather long line of words", 50));
    EXPECT_TRUE(ShapedText::simpleLine(pangoFont, "short", 50));
    // Loading the font gave this test a reference, held until the last line is shaped.
    g_object_unref(pangoFont);
}

}  // namespace
