// Text laid out paragraph by paragraph measures and draws as the whole text laid out at once,
// and after any edit it answers as a layout made afresh for the new text; laid out only where
// it is looked at, edited, and scrolled to its end, it answers there, and then everywhere, as
// the whole text laid out afresh.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include <pango/pangocairo.h>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/ParagraphLayout.h"
#include "platform/graphics/ParagraphStretches.h"
#include "tests/support/LongWords.h"

namespace {

const double kWidth = 180;

TextStyle wrapping() {
    TextStyle style;
    style.font = {"DejaVu Sans", false, 14};
    style.lineBreak = LineBreakMode::WordWrap;
    style.numberOfLines = 0;
    return style;
}

// Every character as wide as the next: a letter typed into a long word moves every line after
// it, and two typed into words of one length push a word down on every line.
TextStyle fixedWidth() {
    TextStyle style = wrapping();
    style.font = {"DejaVu Sans Mono", false, 14};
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

// The carets first, which lay the text out from its start to its end as they go.
Answers answersOf(ParagraphLayout& layout) {
    Answers a;
    for (std::size_t b = 0; b <= layout.text().size(); ++b) a.carets.push_back(layout.caretRect(b));
    a.size = layout.size();
    for (double y = -5; y < a.size.height + 10; y += 7)
        for (double x = 0; x < kWidth; x += 23) a.hits.push_back(layout.byteIndexAt({x, y}));
    return a;
}

std::string words(std::size_t bytes, unsigned seed = 1) { return fiveLetterWords(bytes, seed); }

// A picture of the whole layout: every pixel of every line.
Bitmap drawnWhole(ParagraphLayout& layout) {
    layout.layOutWhole();
    const int height = int(std::ceil(layout.size().height)) + 4;
    Bitmap bitmap(int(kWidth) + 20, height);
    CGContext context(bitmap);
    layout.draw(context, {10, 2}, CGRectMake(0, 0, kWidth, height));
    return bitmap;
}

int differingPixels(const Bitmap& a, const Bitmap& b) {
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) differing += !(a.pixel(x, y) == b.pixel(x, y));
    return differing;
}

// A layout of `before` updated to `after` answers and draws as one laid out afresh: drawn
// right after the edit, as a view draws it, and again once everything was asked about. With
// `laidOutFirst`, its paragraphs were laid out before the edit, as a caret and taps would.
void expectEditedAsFresh(const std::string& before, const std::string& after, bool laidOutFirst) {
    ParagraphLayout edited;
    edited.update(before, wrapping(), kWidth);
    if (laidOutFirst) answersOf(edited);
    edited.update(after, wrapping(), kWidth);
    ParagraphLayout fresh;
    fresh.update(after, wrapping(), kWidth);
    EXPECT_EQ(differingPixels(drawnWhole(edited), drawnWhole(fresh)), 0) << "drawn after the edit";
    EXPECT_EQ(answersOf(edited), answersOf(fresh));
    EXPECT_EQ(differingPixels(drawnWhole(edited), drawnWhole(fresh)), 0) << "drawn";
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
        layout.layOutWhole();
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

// A long paragraph is laid out a piece at a time; that must not show: the size, the character
// under each point and every pixel are those of pango laying the text out at once.
TEST(ParagraphLayout, ALongParagraphMeasuresHitsAndDrawsAsTheWholeParagraph) {
    TextRun bold;
    bold.start = 400;
    bold.length = 3000;
    bold.font = FontDescription{"DejaVu Sans", true, 16};
    TextRun red;
    red.start = 1000;
    red.length = 1500;
    red.color = CGColor{1, 0, 0, 1};
    std::string wide;
    while (wide.size() < 3000) wide += "\xC3\xA9\xD0\xB6\xF0\x9F\x98\x80k";
    struct Case {
        const char* name;
        std::string text;
        TextAlignment alignment = TextAlignment::Left;
        std::vector<TextRun> runs = {};
    };
    const std::vector<Case> cases = {
        {"one long word", oneWord(3000)},
        {"words", words(9000)},
        {"words, a long word, words", words(1500) + oneWord(2000) + " " + words(1500)},
        {"a word of wide and multi-byte characters", wide},
        {"words centred", words(5000), TextAlignment::Center},
        {"words justified", words(5000), TextAlignment::Justified},
        {"a long word to the right", oneWord(2500), TextAlignment::Right},
        {"a bigger bold run across pieces", words(5000), TextAlignment::Left, {bold}},
        {"a coloured run across pieces", oneWord(3000), TextAlignment::Left, {red}},
        {"paragraphs around a long word", words(600) + "\n" + oneWord(2000) + "\r\n" + words(700) + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextStyle style = wrapping();
        style.alignment = c.alignment;
        style.runs = c.runs;
        ParagraphLayout layout;
        layout.update(c.text, style, kWidth);
        layout.layOutWhole();
        const CGSize size = layout.size();
        ASSERT_EQ(size, TextLayout::size(c.text, style, kWidth));

        PangoLayout* whole = TextLayout::newLayout(c.text, style, kWidth);
        for (double y = 1; y < size.height; y += 13)
            for (double x = 1; x < kWidth; x += 17) {
                int index = 0, trailing = 0;
                if (!pango_layout_xy_to_index(whole, int(x * PANGO_SCALE), int(y * PANGO_SCALE), &index, &trailing)) continue;
                ASSERT_EQ(layout.byteIndexAt({x, y}), std::size_t(index)) << "at " << x << ", " << y;
            }
        g_object_unref(whole);

        Bitmap pieces = drawnWhole(layout);
        Bitmap drawn(pieces.width(), pieces.height());
        {
            CGContext context(drawn);
            TextLayout::draw(context, c.text, CGRectMake(10, 2, kWidth, pieces.height()), style);
        }
        EXPECT_EQ(differingPixels(pieces, drawn), 0);
    }
}

// Past some hundred thousand characters one line of pango is wider than its units hold: such a
// word was left on one line, cut at the edge. In pieces it wraps at the edge to its end.
TEST(ParagraphLayout, AWordOfHundredsOfKilobytesWrapsAtTheEdgeToItsEnd) {
    const std::string word = oneWord(300 << 10);
    ParagraphLayout layout;
    layout.update(word, wrapping(), kWidth);
    layout.layOutWhole();
    const double line = TextLayout::lineHeight(wrapping().font);
    const CGSize size = layout.size();
    EXPECT_LE(size.width, kWidth);
    // No letter is narrower than an "i", which is over 3 points wide.
    EXPECT_GT(size.height, double(word.size()) * 3 / kWidth * line);
    const CGRect end = layout.caretRect(word.size());
    EXPECT_NEAR(CGRectGetMaxY(end), size.height, 1);
    EXPECT_LE(end.origin.x, kWidth);
    // The last line holds the word's last characters.
    const auto last = layout.byteIndexAt({1, size.height - line / 2});
    ASSERT_TRUE(last);
    EXPECT_GT(*last, word.size() - 40);
    EXPECT_EQ(layout.byteIndexAt({1, line / 2}), 0u);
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
        std::string text = edit.before;
        expectEditedAsFresh(edit.before, text.replace(edit.at, edit.remove, edit.insert), true);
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

// Edits in and around long paragraphs, laid out in pieces, answer as a layout made afresh: the
// pieces before the edit are kept only when the edit cannot move their lines, and those after
// it only where their lines meet those laid out again.
TEST(ParagraphLayout, AfterAnEditOfALongParagraphItAnswersAsALayoutMadeAfresh) {
    const std::string word = oneWord(2500), spaced = words(1500, 5);
    const std::string text = spaced + "\n" + word + "\n" + spaced;
    const std::size_t wordStart = spaced.size() + 1, wordEnd = wordStart + word.size();
    struct Edit {
        const char* what;
        std::size_t at, remove;
        std::string insert;
    };
    const std::vector<Edit> edits = {
        {"a letter at the start of the word", wordStart, 0, "Q"},
        {"a letter in the middle of the word", wordStart + 1200, 0, "Q"},
        {"a letter at the end of the word", wordEnd, 0, "Q"},
        {"the last letter of the word taken", wordEnd - 1, 1, ""},
        {"a blank into the word", wordStart + 1800, 0, " "},
        {"a break into the word", wordStart + 2000, 0, "\n"},
        {"the break after the word taken", wordEnd, 1, ""},
        {"the break before the word taken", wordStart - 1, 1, ""},
        {"two of the words made one", 1301, 1, "Z"},
        {"most of the word taken", wordStart + 10, 2400, ""},
        {"a long word put at the end", text.size(), 0, oneWord(2000, 9)},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.what);
        std::string changed = text;
        expectEditedAsFresh(text, changed.replace(edit.at, edit.remove, edit.insert), true);
    }

    // Random edits of a long paragraph of short words and long ones.
    std::mt19937 random(11);
    ParagraphLayout edited;
    std::string changing = words(400) + oneWord(1200, 3) + words(400, 4);
    edited.update(changing, wrapping(), kWidth);
    for (int round = 0; round < 30; ++round) {
        const std::size_t at = random() % (changing.size() + 1);
        const std::size_t remove = std::min<std::size_t>(random() % 300, changing.size() - at);
        const std::string inserts[] = {"", " ", "\n", "ab", oneWord(random() % 700, unsigned(round))};
        changing.replace(at, remove, inserts[random() % 5]);
        edited.update(changing, wrapping(), kWidth);
        ParagraphLayout fresh;
        fresh.update(changing, wrapping(), kWidth);
        ASSERT_EQ(answersOf(edited), answersOf(fresh)) << "round " << round;
    }
}

// A view onto the layout, as tall as a few lines, from y.
CGRect viewAt(double y) { return CGRectMake(0, std::max(0.0, y), kWidth, 120); }

// Scrolled as a view scrolls to the end of its text: again while what came into view moved it.
void scrollToTheEnd(ParagraphLayout& layout) {
    for (double end = -1; layout.size().height != end;) {
        end = layout.size().height;
        layout.layOut(viewAt(end - viewAt(0).size.height));
    }
}

// Typed at a byte, as a view takes it: the caret brought into view, and the view laid out.
void typeAt(ParagraphLayout& layout, std::string& text, const TextStyle& style, std::size_t at, std::size_t remove,
            const std::string& insert) {
    text.replace(at, remove, insert);
    layout.update(text, style, kWidth);
    layout.layOut(viewAt(layout.caretRect(at + insert.size()).origin.y - 60));
}

// The carets of the text's last bytes, from the end's line: its last lines as a view at the end
// shows them.
std::vector<CGRect> lastLines(ParagraphLayout& layout, std::size_t bytes) {
    const std::size_t size = layout.text().size();
    const double end = layout.caretRect(size).origin.y;
    std::vector<CGRect> carets;
    for (std::size_t b = size - std::min(size, bytes); b <= size; ++b) carets.push_back(CGRectOffset(layout.caretRect(b), 0, -end));
    return carets;
}

TEST(ParagraphLayout, LaidOutWhereLookedAtEditedAndScrolledToTheEndItAnswersAsTheWholeText) {
    std::string log;
    for (int line = 0; log.size() < 6000; ++line)
        log += "12:" + std::to_string(10 + line % 50) + " served " + (line % 7 ? "" : words(200, unsigned(line))) + "\n";
    struct Case {
        const char* name;
        std::string text;
        TextStyle style;
    };
    const std::vector<Case> cases = {
        {"one long word", oneWord(5000), wrapping()},
        {"words", words(6000), wrapping()},
        {"one long word of fixed width", oneWord(5000), fixedWidth()},
        {"words of one length and fixed width", words(6000), fixedWidth()},
        {"short lines and some long", log, wrapping()},
        {"paragraphs around a long word", words(1500) + "\n" + oneWord(2500) + "\r\n" + words(1500, 3), wrapping()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = c.text;
        ParagraphLayout lazy;
        lazy.update(text, c.style, kWidth);
        lazy.layOut(viewAt(0));
        // Typed at the start, then in the middle where the view was scrolled first, then at the
        // end, never shown.
        typeAt(lazy, text, c.style, 3, 0, "xy");
        lazy.layOut(viewAt(lazy.caretRect(text.size() / 2).origin.y));
        typeAt(lazy, text, c.style, text.size() / 2, 0, "Q");
        typeAt(lazy, text, c.style, text.size() / 2 + 40, 7, "");
        typeAt(lazy, text, c.style, text.size(), 0, "end");
        lazy.layOut(viewAt(0));
        scrollToTheEnd(lazy);

        ParagraphLayout whole;
        whole.update(text, c.style, kWidth);
        whole.layOutWhole();
        EXPECT_EQ(lastLines(lazy, 150), lastLines(whole, 150)) << "the lines at the end";
        EXPECT_EQ(answersOf(lazy), answersOf(whole));
        EXPECT_TRUE(lazy.laidOutWhole());
        EXPECT_EQ(differingPixels(drawnWhole(lazy), drawnWhole(whole)), 0) << "drawn";
    }
}

// The last lines of the text as a view at its end shows them, placed from the end's line, as
// heights estimated above it may differ.
Bitmap drawnAtTheEnd(ParagraphLayout& layout) {
    const double end = layout.caretRect(layout.text().size()).origin.y;
    const CGRect view = viewAt(end - 100);
    Bitmap bitmap(int(kWidth) + 20, int(view.size.height) + 4);
    CGContext context(bitmap);
    layout.draw(context, {10, 2 - view.origin.y}, view);
    return bitmap;
}

// Too long to be laid out at each look, a paragraph is laid out in stretches that start lines of
// their own: letters typed near its start lay out again only what they moved in their stretch,
// and a view scrolled to its end then lays out only the stretches it shows, where the text
// answers and draws as the same text laid out afresh; a key typed near the start while the end
// is shown lays out little again.
TEST(ParagraphLayout, ALongParagraphTypedIntoNearItsStartIsLaidOutAtItsEndOnlyWhereShown) {
    const std::string phrase = "caf\xC3\xA9\tna\xC3\xAFve e\xCC\x81t\xC3\xA9 \xE6\xBC\xA2\xE5\xAD\x97 \xF0\x9F\x98\x80 code; ";
    std::string mixed;
    while (mixed.size() < (300 << 10)) mixed += phrase + oneWord(200, unsigned(mixed.size())) + " ";
    struct Case {
        const char* name;
        std::string text;
        TextStyle style;
    };
    const std::vector<Case> cases = {
        {"words", words(600 << 10), wrapping()},
        {"one long word", oneWord(600 << 10), wrapping()},
        {"words of one length and fixed width", words(600 << 10), fixedWidth()},
        {"one long word of fixed width", oneWord(600 << 10), fixedWidth()},
        {"tabs, accents, wide characters, an emoji and long words", mixed, wrapping()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = c.text;
        ParagraphLayout lazy;
        lazy.update(text, c.style, kWidth);
        lazy.layOut(viewAt(0));
        for (std::size_t letter = 0; letter < 10; ++letter) typeAt(lazy, text, c.style, 100 + letter, 0, "x");
        const std::size_t beforeScroll = lazy.bytesMeasured();
        scrollToTheEnd(lazy);
        const std::size_t scrolled = lazy.bytesMeasured() - beforeScroll;
        EXPECT_LT(scrolled, text.size() / 8) << "laid out to show the end";

        ParagraphLayout fresh;
        fresh.update(text, c.style, kWidth);
        scrollToTheEnd(fresh);
        EXPECT_EQ(lastLines(lazy, 3000), lastLines(fresh, 3000)) << "the lines at the end";
        EXPECT_EQ(differingPixels(drawnAtTheEnd(lazy), drawnAtTheEnd(fresh)), 0) << "drawn at the end";

        const std::size_t beforeKey = lazy.bytesMeasured();
        typeAt(lazy, text, c.style, 110, 0, "y");
        EXPECT_LT(lazy.bytesMeasured() - beforeKey, 8192u) << "laid out for a key typed near the start";
        // The stretches at the end keep their lines.
        const std::size_t beforeReturn = lazy.bytesMeasured();
        scrollToTheEnd(lazy);
        EXPECT_LT(lazy.bytesMeasured() - beforeReturn, 1024u) << "laid out to show the end again";
        EXPECT_FALSE(lazy.laidOutWhole());
    }
}

// The carets of text[from, to] (of every fifth byte), from the line of `from`, and those lines
// drawn.
struct Stretch {
    std::vector<CGRect> carets;
    Bitmap drawn;
};
Stretch stretchOf(ParagraphLayout& layout, std::size_t from, std::size_t to) {
    Stretch stretch;
    const double top = layout.caretRect(from).origin.y;
    for (std::size_t b = from; b <= to; b += 5) stretch.carets.push_back(CGRectOffset(layout.caretRect(b), 0, -top));
    const double height = CGRectGetMaxY(stretch.carets.back());
    stretch.drawn = Bitmap(int(kWidth) + 20, int(height) + 4);
    CGContext context(stretch.drawn);
    layout.draw(context, {10, 2 - top}, CGRectMake(0, top, kWidth, height));
    return stretch;
}

// An edit that makes a stretch start or takes one away moves the lines around it: there the
// text answers and draws as the same text laid out afresh.
TEST(ParagraphLayout, AnEditThatMakesOrTakesAwayAStretchStartAnswersThereAsALayoutMadeAfresh) {
    for (const std::string& text : {words(200 << 10), oneWord(200 << 10)}) {
        const std::vector<std::size_t> starts = stretchStartsIn(text, 0, text.size());
        ASSERT_GE(starts.size(), 3u);
        const std::size_t start = starts[1];
        // A letter just before it that keeps it from starting a stretch.
        std::string letterChanged = text;
        for (char letter = 'A'; startsStretch(letterChanged, start) && letter <= 'Z'; ++letter) letterChanged[start - 10] = letter;
        ASSERT_FALSE(startsStretch(letterChanged, start));
        std::string broken = text;
        broken.insert(start - 20000, "\n");
        ASSERT_FALSE(startsStretch(broken, start + 1));
        struct Edit {
            const char* what;
            const std::string& before;
            const std::string& after;
        };
        const std::vector<Edit> edits = {
            {"a letter changed before a stretch start", text, letterChanged},
            {"that letter changed back", letterChanged, text},
            {"a break put in before a stretch start", text, broken},
            {"that break taken out", broken, text},
        };
        for (const Edit& edit : edits) {
            SCOPED_TRACE(std::string(edit.what) + (text[5] == ' ' ? " of words" : " of a word"));
            ParagraphLayout edited;
            edited.update(edit.before, wrapping(), kWidth);
            // Laid out around it, as the caret and the views there would.
            edited.caretRect(start - 8000);
            edited.caretRect(start + 8000);
            edited.update(edit.after, wrapping(), kWidth);
            ParagraphLayout fresh;
            fresh.update(edit.after, wrapping(), kWidth);
            const Stretch a = stretchOf(edited, start - 3000, start + 3000), b = stretchOf(fresh, start - 3000, start + 3000);
            EXPECT_EQ(a.carets, b.carets);
            EXPECT_EQ(differingPixels(a.drawn, b.drawn), 0) << "drawn";
        }
    }
}

// An edit lays out what it changed and the lines after it until they meet the old ones, and no
// further; where they never do (every line one letter on in a word of fixed width), what
// follows is left to be laid out when it is reached. Lines broken between words meet the old
// ones at the end of the piece the letter fell in, a few dozen lines: laid out to where it
// ended before, it ends there again.
TEST(ParagraphLayout, AnEditLaysOutAgainUntilItsLinesMeetTheOldOnes) {
    struct Case {
        const char* name;
        std::string text;
        TextStyle style;
        bool met;
        // The most bytes each letter may have laid out again.
        std::size_t mostBytes;
    };
    const std::vector<Case> cases = {
        {"letters into words", words(6000), wrapping(), true, 4200},
        {"letters into words of fixed width", words(6000), fixedWidth(), true, 4200},
        {"letters into a word of fixed width", oneWord(5000), fixedWidth(), false, 800},
    };
    for (const Case& c : cases) {
        for (const std::size_t at : {40, 3000}) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(at));
            std::string text = c.text;
            ParagraphLayout layout;
            layout.update(text, c.style, kWidth);
            layout.layOutWhole();
            for (const char* letter : {"x", "y"}) {
                text.insert(at + (*letter == 'y'), letter);
                const std::size_t before = layout.bytesMeasured();
                layout.update(text, c.style, kWidth);
                EXPECT_LE(layout.bytesMeasured() - before, c.mostBytes) << "laid out again after \"" << letter << "\"";
                EXPECT_EQ(layout.laidOutWhole(), c.met);
            }
        }
    }
}

// Colouring moves no line: a text coloured again keeps its sizes and draws in the new colours,
// as a layout made afresh with them.
TEST(ParagraphLayout, ColouredAgainItDrawsTheNewColoursAtTheSameSizes) {
    const std::string text = words(2000) + "\n" + oneWord(1500);
    ParagraphLayout layout;
    layout.update(text, wrapping(), kWidth);
    const Answers plain = answersOf(layout);
    TextStyle coloured = wrapping();
    for (std::size_t at = 0; at < text.size(); at += 97) {
        TextRun run;
        run.start = at;
        run.length = 40;
        run.color = CGColor{0, 0, 1, 1};
        coloured.runs.push_back(run);
    }
    layout.update(text, coloured, kWidth);
    EXPECT_EQ(answersOf(layout), plain);
    ParagraphLayout fresh;
    fresh.update(text, coloured, kWidth);
    const Bitmap drawn = drawnWhole(layout);
    EXPECT_EQ(differingPixels(drawn, drawnWhole(fresh)), 0);
    int blue = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) blue += drawn.pixel(x, y).b > 100 && drawn.pixel(x, y).r < 50;
    EXPECT_GT(blue, 1000);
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
