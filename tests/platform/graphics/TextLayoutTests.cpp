#include <gtest/gtest.h>

#include <algorithm>
#include <latch>
#include <thread>
#include <vector>

#include <pango/pangocairo.h>

#include "platform/graphics/TextLayout.h"

namespace {

TEST(TextLayout, UsesOnlyThePinnedFonts) {
    auto families = TextLayout::families();
    EXPECT_NE(std::find(families.begin(), families.end(), "DejaVu Sans"), families.end());
    // Besides DejaVu only pango's generic aliases, which resolve to it.
    for (const auto& family : families) {
        bool generic = family == "Sans" || family == "Serif" || family == "Monospace" || family == "System-ui";
        EXPECT_TRUE(generic || family.rfind("DejaVu", 0) == 0) << family;
    }
}

TEST(TextLayout, MeasuresTheSameOnEveryMachine) {
    // Fixed font, resolution and unhinted metrics: these widths are properties of the
    // DejaVu files, not of the machine.
    TextStyle regular;
    regular.font = {"DejaVu Sans", false, 17};
    TextStyle bold = regular;
    bold.font.bold = true;
    CGSize a = TextLayout::size("Bridges", regular);
    CGSize b = TextLayout::size("Bridges", bold);
    EXPECT_EQ(a.width, 65);
    EXPECT_EQ(b.width, 74);
    EXPECT_EQ(a.height, 20);
    EXPECT_GT(TextLayout::size("Bridges and servers", regular).width, a.width);
}

TEST(TextLayout, EveryThreadLaysOutWithAFontMapOfItsOwnAndMeasuresAlike) {
    // A writer on a worker thread measures while the main thread does: neither shares the
    // other's pango context, and both get the widths the screens get.
    TextStyle style;
    style.font = {"DejaVu Sans", false, 17};
    struct Seen {
        PangoContext* context = nullptr;
        CGSize size;
        double lineHeight = 0;
    };
    std::vector<Seen> seen(3);
    // Every thread stays until all have measured, so no context is freed and its address
    // handed to the next.
    std::latch measured(3);
    auto measure = [&](Seen& into) {
        into.context = TextLayout::pangoContext();
        for (int i = 0; i < 50; ++i) {
            into.size = TextLayout::size("Bridges", style);
            into.lineHeight = TextLayout::lineHeight(style.font);
        }
        measured.arrive_and_wait();
    };
    std::thread first(measure, std::ref(seen[1])), second(measure, std::ref(seen[2]));
    measure(seen[0]);
    first.join();
    second.join();
    EXPECT_NE(seen[0].context, seen[1].context);
    EXPECT_NE(seen[1].context, seen[2].context);
    EXPECT_NE(seen[0].context, seen[2].context);
    for (const Seen& thread : seen) {
        EXPECT_EQ(thread.size.width, 65);
        EXPECT_EQ(thread.size.height, 20);
        EXPECT_EQ(thread.lineHeight, seen[0].lineHeight);
    }
}

TEST(TextLayout, WrapsAndCutsAtTheLineLimit) {
    TextStyle style;
    style.font.size = 14;
    style.lineBreak = LineBreakMode::WordWrap;
    style.numberOfLines = 0;
    const std::string text = "one two three four five six seven eight nine ten";
    CGSize oneLine = TextLayout::size(text, style);
    CGSize wrapped = TextLayout::size(text, style, 60);
    EXPECT_LE(wrapped.width, 60);
    EXPECT_GE(wrapped.height, oneLine.height * 4);
    style.numberOfLines = 2;
    CGSize twoLines = TextLayout::size(text, style, 60);
    EXPECT_NEAR(twoLines.height, oneLine.height * 2, 2);
    style.lineBreak = LineBreakMode::TruncateTail;
    EXPECT_NEAR(TextLayout::size(text, style, 60).height, oneLine.height * 2, 2);
    EXPECT_EQ(TextLayout::size("", style, 60), (CGSize{0, 0}));
}

// The columns of a bitmap that hold ink (any pixel of some opacity).
std::vector<int> inkedColumns(const Bitmap& bitmap) {
    std::vector<int> columns;
    for (int x = 0; x < bitmap.width(); ++x)
        for (int y = 0; y < bitmap.height(); ++y)
            if (bitmap.pixel(x, y).a > 100) {
                columns.push_back(x);
                break;
            }
    return columns;
}

// A clipped line is one line whatever its box: a host name too long for its box runs from the
// box's left edge to its right edge (not wrapped after its first hyphen), and a line that
// fits keeps its alignment.
TEST(TextLayout, AClippedLineStaysOnOneLineCutAtTheBoxsEdge) {
    struct Case {
        const char* what;
        std::string text;
        TextAlignment alignment;
        int firstInk;  // the first inked column at least, and the last at most
        int lastInk;
    };
    const std::string host = "build-bridge-server-01.engineering.example.com";
    TextStyle style;
    style.font = {"DejaVu Sans", false, 17};
    style.lineBreak = LineBreakMode::Clip;
    const int shortWidth = int(TextLayout::size("example", style).width);
    const Case cases[] = {
        {"too long, left", host, TextAlignment::Left, 0, 199},
        {"too long, right: its start shows", host, TextAlignment::Right, 0, 199},
        {"fits, right", "example", TextAlignment::Right, 200 - shortWidth - 1, 199},
        {"fits, centred", "example", TextAlignment::Center, (200 - shortWidth) / 2 - 1, (200 + shortWidth) / 2 + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        style.alignment = c.alignment;
        PangoLayout* layout = TextLayout::newLayout(c.text, style, 200);
        EXPECT_EQ(pango_layout_get_line_count(layout), 1);
        g_object_unref(layout);
        EXPECT_EQ(TextLayout::size(c.text, style, 200).height, 20);

        Bitmap bitmap(200, 30);
        CGContext context(bitmap);
        TextLayout::draw(context, c.text, CGRectMake(0, 5, 200, 20), style);
        std::vector<int> ink = inkedColumns(bitmap);
        ASSERT_FALSE(ink.empty());
        EXPECT_LE(c.firstInk, ink.front());
        EXPECT_LE(ink.front(), c.firstInk + 3);
        EXPECT_GE(ink.back(), c.lastInk - 3);
        EXPECT_LE(ink.back(), c.lastInk);
    }
}

TEST(TextLayout, DrawsAlignedTextInItsColourAndRuns) {
    Bitmap bitmap(200, 30);
    CGContext context(bitmap);
    TextStyle style;
    style.font.size = 20;
    style.color = {1, 0, 0, 1};
    style.alignment = TextAlignment::Right;
    const std::string text = "MMM WWW";
    TextRun blueRun;
    blueRun.start = 4;
    blueRun.length = 3;
    blueRun.color = CGColor{0, 0, 1, 1};
    style.runs.push_back(blueRun);
    const int textLeft = 200 - int(TextLayout::size(text, style).width);
    TextLayout::draw(context, text, CGRectMake(0, 0, 200, 30), style);
    // Right-aligned: nothing at the left; red glyph pixels, then blue ones.
    int red = 0, blue = 0, left = 0;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 200; ++x) {
            RGBA8 p = bitmap.pixel(x, y);
            if (p.a < 200) continue;
            if (x < textLeft - 1) ++left;
            if (p.r > 200 && p.b < 50) ++red;
            if (p.b > 200 && p.r < 50) ++blue;
        }
    }
    EXPECT_EQ(left, 0);
    EXPECT_GT(red, 30);
    EXPECT_GT(blue, 30);
}

TEST(TextLayout, FindsTheCharacterUnderAPoint) {
    TextStyle style;
    style.font.size = 20;
    double width = TextLayout::size("abcdef", style).width;
    auto first = TextLayout::byteIndexAt("abcdef", style, 0, {1, 10});
    auto last = TextLayout::byteIndexAt("abcdef", style, 0, {width - 2, 10});
    ASSERT_TRUE(first && last);
    EXPECT_EQ(*first, 0u);
    EXPECT_EQ(*last, 5u);
    EXPECT_FALSE(TextLayout::byteIndexAt("abcdef", style, 0, {width + 30, 10}));
}

// A word wider than its box breaks anywhere, and each line shows only the word's own
// characters: a line is exactly as wide as its characters laid out alone, with no hyphen (or
// anything else) added at the break.
TEST(TextLayout, AWordBrokenForWantOfRoomShowsOnlyItsOwnCharacters) {
    struct Case {
        const char* what;
        std::string text;
        LineBreakMode mode;
    };
    const Case cases[] = {
        {"wide letters", std::string(300, 'M'), LineBreakMode::WordWrap},
        {"a token", "c2Vzc2lvbi10b2tlbjpkNDFkOGNkOThmMDBiMjA0ZTk4MDA5OThlY2Y4NDI3ZQ3f6b2e1d8c474a90b1d57e2a9c0f4b68",
         LineBreakMode::WordWrap},
        {"an address", "https://bridge.example.org:8443/api/v2/InvokeMethodWithAVeryLongNameThatNeverEnds?session=3f6b2e1d8c474a90",
         LineBreakMode::WordWrap},
        {"a token with hyphens of its own", "3f6b2e1d-8c47-4a90-b1d5-7e2a9c0f4b68-3f6b2e1d8c474a90b1d57e2a9c0f4b68", LineBreakMode::WordWrap},
        {"wide letters, broken by character", std::string(300, 'W'), LineBreakMode::CharWrap},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextStyle style;
        style.font = {"DejaVu Sans", false, 17};
        style.lineBreak = c.mode;
        style.numberOfLines = 0;
        PangoLayout* layout = TextLayout::newLayout(c.text, style, 120);
        ASSERT_GT(pango_layout_get_line_count(layout), 2);
        std::size_t shown = 0;
        for (GSList* item = pango_layout_get_lines_readonly(layout); item; item = item->next) {
            auto* line = static_cast<PangoLayoutLine*>(item->data);
            const std::string own = c.text.substr(std::size_t(line->start_index), std::size_t(line->length));
            shown += own.size();
            PangoRectangle logical;
            pango_layout_line_get_extents(line, nullptr, &logical);
            // Measured unrounded, as the line is.
            PangoLayout* alone = TextLayout::newLayout(own, style, 0);
            PangoRectangle aloneLogical;
            pango_layout_get_extents(alone, nullptr, &aloneLogical);
            g_object_unref(alone);
            EXPECT_NEAR(double(logical.width) / PANGO_SCALE, double(aloneLogical.width) / PANGO_SCALE, 0.01) << "the line \"" << own << "\"";
            EXPECT_LE(double(logical.width) / PANGO_SCALE, 120.01) << "the line \"" << own << "\"";
        }
        g_object_unref(layout);
        EXPECT_EQ(shown, c.text.size());
    }
}

}  // namespace
