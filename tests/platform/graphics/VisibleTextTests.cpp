#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <pango/pangocairo.h>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/TextLayout.h"
#include "platform/graphics/VisibleText.h"

namespace {

std::string repeated(const std::string& piece, std::size_t bytes) {
    std::string text;
    while (text.size() < bytes) text += piece;
    return text;
}

// Texts longer than a short one, each of another kind; none taller or wider than the box shows
// when it wraps, so that the whole of it is what the box would show.
struct Kind {
    const char* name;
    std::string text;
};

const std::vector<Kind>& kinds() {
    static const std::vector<Kind> all = {
        {"words", repeated("the same words again, ", 9000)},
        {"one word", repeated("Mw", 4000) + repeated("il", 3000)},
        {"scripts and marks", repeated("Cafe\xCC\x81 \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D 123 \xE6\xBC\xA2\xE5\xAD\x97 na\xC3\xAFve ", 8000)},
        {"short paragraphs", repeated("a line of its own\n", 9000)},
        {"spaces between words", repeated("gap" + std::string(40, ' '), 9000)},
    };
    return all;
}

struct Box {
    const char* name;
    LineBreakMode mode;
    int lines;
    TextAlignment alignment;
};

const Box kBoxes[] = {
    {"one line cut at its end", LineBreakMode::TruncateTail, 1, TextAlignment::Left},
    {"one line cut at its start", LineBreakMode::TruncateHead, 1, TextAlignment::Left},
    {"one line cut in its middle", LineBreakMode::TruncateMiddle, 1, TextAlignment::Center},
    {"two lines cut at their end", LineBreakMode::TruncateTail, 2, TextAlignment::Right},
    {"three lines, the last cut at its start", LineBreakMode::TruncateHead, 3, TextAlignment::Left},
    {"three lines wrapped", LineBreakMode::WordWrap, 3, TextAlignment::Left},
    {"three lines broken anywhere", LineBreakMode::CharWrap, 3, TextAlignment::Justified},
    {"one line clipped, aligned right", LineBreakMode::Clip, 1, TextAlignment::Right},
};

TextStyle styleOf(const Box& box) {
    TextStyle style;
    style.font = {"DejaVu Sans", false, 17};
    style.lineBreak = box.mode;
    style.numberOfLines = box.lines;
    style.alignment = box.alignment;
    return style;
}

// The whole text drawn as it always was: laid out whole, clipped to its box.
Bitmap drawnWhole(const std::string& text, const TextStyle& style, CGRect rect, int width, int height) {
    Bitmap bitmap(width, height);
    CGContext context(bitmap);
    cairo_t* cairo = context.cairo();
    PangoLayout* layout = TextLayout::newLayout(text, style, rect.size.width);
    cairo_rectangle(cairo, rect.origin.x - 2, rect.origin.y, rect.size.width + 4, rect.size.height);
    cairo_clip(cairo);
    cairo_move_to(cairo, rect.origin.x, rect.origin.y);
    cairo_set_source_rgba(cairo, 0, 0, 0, 1);
    TextLayout::showLayout(cairo, layout);
    g_object_unref(layout);
    return bitmap;
}

std::size_t differentPixels(const Bitmap& a, const Bitmap& b) {
    std::size_t count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) count += a.pixel(x, y) == b.pixel(x, y) ? 0 : 1;
    return count;
}

Bitmap drawn(const std::string& text, const TextStyle& style, CGRect rect, int width, int height) {
    Bitmap bitmap(width, height);
    CGContext context(bitmap);
    TextLayout::draw(context, text, rect, style);
    return bitmap;
}

// The size of the whole text's first lines, as the box shows them.
CGSize wholeSize(const std::string& text, const TextStyle& style, double width) {
    PangoLayout* layout = TextLayout::newLayout(text, style, width);
    double right = 0, bottom = 0;
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    int line = 0;
    do {
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        right = std::max(right, double(logical.x + logical.width) / PANGO_SCALE);
        bottom = double(logical.y + logical.height) / PANGO_SCALE;
    } while (++line < style.numberOfLines && pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    g_object_unref(layout);
    return {std::min(std::ceil(right), std::ceil(width)), std::ceil(bottom)};
}

// A long text in a box of some lines looks exactly as the whole of it would: the same lines,
// truncation marks and alignment, pixel for pixel, and the same size.
TEST(VisibleText, ALongTextInABoxLooksAsTheWholeOfItWould) {
    for (const Kind& kind : kinds())
        for (const Box& box : kBoxes) {
            SCOPED_TRACE(std::string(kind.name) + ", " + box.name);
            ASSERT_GT(kind.text.size(), VisibleText::kShortText);
            const TextStyle style = styleOf(box);
            const CGRect rect = CGRectMake(10, 4, 230, 20 * box.lines);
            const Bitmap expected = drawnWhole(kind.text, style, rect, 250, 8 + 20 * box.lines);
            const Bitmap actual = drawn(kind.text, style, rect, 250, 8 + 20 * box.lines);
            EXPECT_EQ(differentPixels(actual, expected), 0u);
            EXPECT_EQ(TextLayout::size(kind.text, style, rect.size.width), wholeSize(kind.text, style, rect.size.width));
            // Only what shows is laid out.
            EXPECT_LT(VisibleText::of(kind.text, style, rect.size.width)->laidOutBytes(), kind.text.size());
        }
}

// A text of 2 MB in a one-line label is shaped only as far as its line reaches, measured
// unwrapped no wider than any view shows, and wrapped in as many lines as it takes no taller:
// there it is cut, its last line ending in an ellipsis.
TEST(VisibleText, AHugeTextIsLaidOutOnlyAsFarAsAnyViewShows) {
    const std::string word(2 << 20, 'M');
    TextStyle style;
    style.font = {"DejaVu Sans", false, 17};

    EXPECT_LT(VisibleText::of(word, style, 300)->laidOutBytes(), 256u);
    const CGSize unwrapped = TextLayout::size(word, style);
    EXPECT_GE(unwrapped.width, VisibleText::kWidest);
    EXPECT_LE(unwrapped.width, 3 * VisibleText::kWidest);

    style.numberOfLines = 0;
    style.lineBreak = LineBreakMode::WordWrap;
    const CGSize wrapped = TextLayout::size(word, style, 300);
    const double line = TextLayout::lineHeight(style.font);
    EXPECT_LE(wrapped.height, VisibleText::kTallest);
    EXPECT_GT(wrapped.height, VisibleText::kTallest - 2 * line);
    const auto shown = VisibleText::of(word, style, 300);
    PangoLayoutLine* last = pango_layout_get_line_readonly(shown->layout(), pango_layout_get_line_count(shown->layout()) - 1);
    bool ellipsis = false;
    for (GSList* run = last->runs; run; run = run->next)
        ellipsis = ellipsis || (static_cast<PangoGlyphItem*>(run->data)->item->analysis.flags & PANGO_ANALYSIS_FLAG_IS_ELLIPSIS);
    EXPECT_TRUE(ellipsis);
    EXPECT_EQ(pango_layout_get_line_count(shown->layout()), shown->numberOfLines());

    // Many short lines unwrapped: as many as fill the tallest text.
    const std::string lines = repeated("row\n", 2 << 20);
    const CGSize rows = TextLayout::size(lines, style);
    EXPECT_LE(rows.height, VisibleText::kTallest);
    EXPECT_GT(rows.height, VisibleText::kTallest - 2 * line);
}

// Wrapped in as many lines as it takes, a text taller than any view shows has the whole text's
// lines down to where it is cut, broken as the whole text's are.
TEST(VisibleText, ATextTallerThanAnyViewHasTheWholeTextsLinesDownToTheCut) {
    const std::string text = repeated("the same words again, ", 40000);
    for (const LineBreakMode mode : {LineBreakMode::WordWrap, LineBreakMode::CharWrap}) {
        SCOPED_TRACE(mode == LineBreakMode::WordWrap ? "between words" : "anywhere");
        TextStyle style;
        style.font = {"DejaVu Sans", false, 17};
        style.lineBreak = mode;
        style.numberOfLines = 0;
        const CGSize size = TextLayout::size(text, style, 230);
        ASSERT_LE(size.height, VisibleText::kTallest);
        const CGRect rect = CGRectMake(10, 0, 230, size.height);
        const int height = int(size.height - TextLayout::lineHeight(style.font));
        EXPECT_EQ(differentPixels(drawn(text, style, rect, 250, height), drawnWhole(text, style, rect, 250, height)), 0u);
    }
}

// A point on a text cut short finds the character of the whole text that shows there.
TEST(VisibleText, APointFindsTheCharacterOfTheWholeText) {
    const std::string text = "start " + std::string(100000, 'x') + " the end";
    TextStyle style;
    style.font = {"DejaVu Sans", false, 17};
    style.lineBreak = LineBreakMode::TruncateHead;
    const double width = 200;
    const auto last = TextLayout::byteIndexAt(text, style, width, {width - 3, 10});
    ASSERT_TRUE(last);
    EXPECT_EQ(*last, text.size() - 1);
    style.lineBreak = LineBreakMode::TruncateTail;
    const auto first = TextLayout::byteIndexAt(text, style, width, {2, 10});
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, 0u);
}

// A long text is laid out once for what asks about it next, whatever its colour; a text that
// differs anywhere, even past what shows, is laid out again.
TEST(VisibleText, ALongTextIsLaidOutAgainOnlyWhenItChanges) {
    std::string text = repeated("MMMMMMMMMMMMMMMM", 64 << 10);
    TextStyle style;
    style.numberOfLines = 0;
    const auto first = VisibleText::of(text, style, 300);
    style.color = {1, 0, 0, 1};
    EXPECT_EQ(VisibleText::of(text, style, 300), first);
    text.back() = 'W';
    EXPECT_NE(VisibleText::of(text, style, 300), first);
    EXPECT_NE(VisibleText::of(text, style, 301), first);
}

}  // namespace
