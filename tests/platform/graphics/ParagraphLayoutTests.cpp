// Text laid out paragraph by paragraph measures and draws as the whole text laid out at once,
// and after any edit it answers as a layout made afresh for the new text.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/ParagraphLayout.h"

namespace {

const double kWidth = 180;

TextStyle wrapping() {
    TextStyle style;
    style.font = {"DejaVu Sans", false, 14};
    style.lineBreak = LineBreakMode::WordWrap;
    style.numberOfLines = 0;
    return style;
}

// Breaks of every kind, empty paragraphs, one that wraps, wide characters, a final break.
const std::string kText = "SELECT *\nFROM orders\r\n\r\nWHERE a note that is long enough to wrap over several lines "
                          "of the box\rcafé 😀 x\xE2\x80\xA9last\n";

// Everything a layout answers, sampled at every byte and on a grid of points.
struct Answers {
    CGSize size;
    std::vector<CGRect> carets;
    std::vector<std::optional<std::size_t>> hits;
    friend bool operator==(const Answers&, const Answers&) = default;
};

Answers answersOf(const ParagraphLayout& layout) {
    Answers a;
    a.size = layout.size();
    for (std::size_t b = 0; b <= layout.text().size(); ++b) a.carets.push_back(layout.caretRect(b));
    for (double y = -5; y < a.size.height + 10; y += 7)
        for (double x = 0; x < kWidth; x += 23) a.hits.push_back(layout.byteIndexAt({x, y}));
    return a;
}

// The layout drawn into a picture of the box, its pixels as bytes.
std::vector<unsigned char> pixelsOf(const ParagraphLayout& layout) {
    Bitmap bitmap(200, 300);
    {
        CGContext context(bitmap);
        layout.draw(context, {10, 5}, CGRectMake(0, 0, kWidth, 300));
    }
    std::vector<unsigned char> pixels;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 200; ++x) {
            const RGBA8 p = bitmap.pixel(x, y);
            pixels.insert(pixels.end(), {p.r, p.g, p.b, p.a});
        }
    return pixels;
}

TEST(ParagraphLayout, MeasuresAndDrawsAsTheWholeTextLaidOutAtOnce) {
    TextStyle style = wrapping();
    TextRun big;
    big.start = kText.find("FROM");
    big.length = 4;
    big.font = FontDescription{"DejaVu Sans", true, 24};
    big.color = CGColor{1, 0, 0, 1};
    for (const TextStyle& s : {wrapping(), [&] { style.runs = {big}; return style; }()}) {
        SCOPED_TRACE(s.runs.empty() ? "plain" : "with a run");
        ParagraphLayout layout;
        layout.update(kText, s, kWidth);
        EXPECT_EQ(layout.size(), TextLayout::size(kText, s, kWidth));

        Bitmap whole(200, 400), paragraphs(200, 400);
        CGContext a(whole), b(paragraphs);
        TextLayout::draw(a, kText, CGRectMake(10, 5, kWidth, 400), s);
        layout.draw(b, {10, 5}, CGRectMake(0, 0, kWidth, 400));
        int differing = 0, inked = 0;
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < 200; ++x) {
                RGBA8 p = whole.pixel(x, y), q = paragraphs.pixel(x, y);
                differing += p.r != q.r || p.g != q.g || p.b != q.b || p.a != q.a;
                inked += p.a > 0;
            }
        EXPECT_GT(inked, 500);
        EXPECT_EQ(differing, 0);
    }
}

// A long unbroken token drawn by the editor's layout and by TextLayout: each line's ink ends
// where its own characters end, with no hyphen drawn after a break inside the word.
TEST(ParagraphLayout, AWordBrokenForWantOfRoomIsDrawnWithNothingAddedAtTheBreaks) {
    const std::string token = "3f6b2e1d8c474a90b1d57e2a9c0f4b68" + std::string(60, 'M') + "c2Vzc2lvbi10b2tlbjpkNDFkOGNk";
    const TextStyle style = wrapping();
    ParagraphLayout layout;
    layout.update(token, style, kWidth);
    // Where each line starts: the bytes where the caret moves down.
    std::vector<std::size_t> starts{0};
    for (std::size_t b = 1; b < token.size(); ++b)
        if (layout.caretRect(b).origin.y > layout.caretRect(b - 1).origin.y) starts.push_back(b);
    starts.push_back(token.size());
    ASSERT_GT(starts.size(), 4u);
    const int height = int(std::ceil(layout.size().height)) + 4;
    Bitmap drawn(220, height), whole(220, height);
    CGContext a(drawn), b(whole);
    layout.draw(a, {0, 0}, CGRectMake(0, 0, kWidth, height));
    TextLayout::draw(b, token, CGRectMake(0, 0, kWidth, height), style);
    for (const Bitmap* bitmap : {&drawn, &whole}) {
        SCOPED_TRACE(bitmap == &drawn ? "ParagraphLayout" : "TextLayout");
        for (std::size_t line = 0; line + 1 < starts.size(); ++line) {
            const std::string own = token.substr(starts[line], starts[line + 1] - starts[line]);
            const double end = TextLayout::size(own, style).width;
            const CGRect caret = layout.caretRect(starts[line]);
            int rightmost = -1;
            for (int y = int(caret.origin.y) + 1; y < int(CGRectGetMaxY(caret)) - 1; ++y)
                for (int x = 0; x < 220; ++x)
                    if (bitmap->pixel(x, y).a > 40) rightmost = std::max(rightmost, x);
            EXPECT_GE(rightmost, 0) << "line " << line << " \"" << own << "\"";
            EXPECT_LE(rightmost, end + 1) << "line " << line << " \"" << own << "\" ends at " << end;
        }
    }
}

TEST(ParagraphLayout, PlacesTheCaretAndFindsTheCharacterUnderAPoint) {
    ParagraphLayout layout;
    const std::string text = "one\n\ntwo words\n";
    layout.update(text, wrapping(), kWidth);
    const double line = TextLayout::lineHeight(wrapping().font);
    EXPECT_EQ(layout.caretRect(0), CGRectMake(0, 0, 2, line));
    // The empty second paragraph, the start of the third, after the final break.
    EXPECT_EQ(layout.caretRect(4).origin, (CGPoint{0, line}));
    EXPECT_EQ(layout.caretRect(5).origin, (CGPoint{0, 2 * line}));
    EXPECT_EQ(layout.caretRect(text.size()).origin, (CGPoint{0, 3 * line}));
    const double three = TextLayout::size("one", wrapping()).width;
    EXPECT_NEAR(layout.caretRect(3).origin.x, three, 1);

    EXPECT_EQ(layout.byteIndexAt({1, line * 2.5}), 5u);
    EXPECT_EQ(layout.byteIndexAt({kWidth - 1, 0.5 * line}), 2u) << "right of a short line: its last character";
    EXPECT_FALSE(layout.byteIndexAt({5, -1}));
    EXPECT_FALSE(layout.byteIndexAt({5, 4 * line + 1}));
}

TEST(ParagraphLayout, AfterAnyEditItAnswersAsALayoutMadeAfresh) {
    struct Edit {
        const char* what;
        std::size_t at, remove;
        std::string insert;
        std::string before = kText;
    };
    const std::vector<Edit> edits = {
        {"a word inside a paragraph", 9, 0, "DISTINCT "},
        {"a break joined away", 8, 1, ""},
        {"a paragraph split", 3, 0, "\n"},
        {"a CR made a CR LF", kText.find('\r', 30), 1, "\r\n"},
        {"the start of a CR LF", kText.find("\r\n"), 1, ""},
        {"appended at the end", kText.size(), 0, "SELECT "},
        {"the final break taken", kText.size() - 1, 1, ""},
        {"everything", 0, kText.size(), ""},
        {"into an empty text", 0, 0, "\n\nx", ""},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.what);
        ParagraphLayout edited;
        std::string text = edit.before;
        edited.update(text, wrapping(), kWidth);
        answersOf(edited);  // paragraphs laid out before the edit, as a caret and taps would
        text.replace(edit.at, edit.remove, edit.insert);
        edited.update(text, wrapping(), kWidth);
        ParagraphLayout fresh;
        fresh.update(text, wrapping(), kWidth);
        EXPECT_EQ(answersOf(edited), answersOf(fresh));
        EXPECT_TRUE(pixelsOf(edited) == pixelsOf(fresh)) << "drawn";
    }

    // Random edits of random bytes from an alphabet rich in breaks, each checked the same way.
    std::mt19937 random(7);
    const std::string alphabet = "ab \n\r\n\r";
    ParagraphLayout edited;
    std::string text = "ab\r\ncd\n\nef gh\r";
    edited.update(text, wrapping(), kWidth);
    for (int round = 0; round < 300; ++round) {
        const std::size_t at = random() % (text.size() + 1);
        const std::size_t remove = std::min<std::size_t>(random() % 4, text.size() - at);
        std::string insert;
        for (std::size_t n = random() % 4; n > 0; --n) insert += alphabet[random() % alphabet.size()];
        text.replace(at, remove, insert);
        edited.update(text, wrapping(), kWidth);
        ParagraphLayout fresh;
        fresh.update(text, wrapping(), kWidth);
        ASSERT_EQ(answersOf(edited), answersOf(fresh)) << "round " << round;
    }
}

TEST(ParagraphLayout, TakesTextThatIsNotUTF8WithoutFailing) {
    // Stray bytes, a cut U+2029 before a break and at the very end.
    const std::string text = "ab\xFF\xFE" "cd\n\xE2\x80\nx\xE2";
    ParagraphLayout layout;
    layout.update(text, wrapping(), kWidth);
    Answers answers = answersOf(layout);
    EXPECT_NEAR(answers.size.height, 3 * TextLayout::lineHeight(wrapping().font), 1);
    Bitmap bitmap(200, 100);
    CGContext context(bitmap);
    layout.draw(context, {0, 0}, CGRectMake(0, 0, kWidth, 100));
}

}  // namespace
