// Colouring a source tab: which UTF-16 ranges of a text end up blue (keywords) and green
// (comments), and the line ranges a tab selects.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Controller/VisualStudio/SourceContentViewController.h"
#include "Controller/VisualStudio/SyntaxHighlight.h"
#include "foundation/ColorPalette.h"
#include "foundation/UIColor+Palette.h"

namespace {

// Checks syntax colouring by comparing colours unit by unit: inks reads an attributed string back
// into one Ink for each UTF-16 unit, expectedInks paints the same kind of vector from hand-written
// ranges, and the golden table goes through both. The other tests call colourRanges and lineRange
// directly, for a comment pattern's line breaks, a pass that runs out of time, and line ends.
// Plain also covers a unit whose colour is neither of the two palette colours.
enum class Ink { Plain, Blue, Green };

// The colour of every UTF-16 unit of the coloured text.
std::vector<Ink> inks(const NSAttributedString& text) {
    const UIColor blue = colorFromComponents(ColorPalette::blue());
    const UIColor green = colorFromComponents(ColorPalette::officeGreen());
    std::vector<Ink> out;
    for (std::size_t i = 0; i < text.length(); ++i) {
        const std::optional<UIColor> colour = text.attributesAtIndex(i).foregroundColor;
        out.push_back(!colour ? Ink::Plain : *colour == blue ? Ink::Blue : *colour == green ? Ink::Green : Ink::Plain);
    }
    return out;
}

// Green is painted after blue, so a unit in both lists ends up green, just as a comment beats a
// keyword. Ranges are location and length: {7, 3} paints units 7, 8 and 9. They must lie within
// the given length, since the writes are not bounds-checked.
std::vector<Ink> expectedInks(std::size_t length, const std::vector<NSRange>& blue, const std::vector<NSRange>& green) {
    std::vector<Ink> out(length, Ink::Plain);
    for (const NSRange& range : blue)
        for (std::size_t i = range.location; i < NSMaxRange(range); ++i) out[i] = Ink::Blue;
    for (const NSRange& range : green)
        for (std::size_t i = range.location; i < NSMaxRange(range); ++i) out[i] = Ink::Green;
    return out;
}

// The text is UTF-8, but the ranges count UTF-16 units. In the non-ASCII case the accented letter
// is one unit and the emoji two, so "for" starts at unit 9, although it starts at byte 12.
struct Golden {
    const char* name;
    std::string text;
    std::vector<std::string> keywords;
    std::string comments;  // as the bridge writes it
    std::vector<NSRange> blue;
    std::vector<NSRange> green;
};

TEST(Highlighting, GoldenRanges) {
    const std::vector<Golden> cases = {
        {"whole words, case-sensitive", "int i; for (;;) print(Int); format interior", {"int", "for"}, "",
         {{0, 3}, {7, 3}}, {}},
        {"a comment pattern with CR LF written as text", "int a; // note\r\nint b;", {"int"}, "//[^\\r\\n]*\\r\\n",
         {{0, 3}, {16, 3}}, {{7, 9}}},
        {"comments win over keywords", "/* int */ for", {"int", "for"}, "/\\*.*?\\*/", {{10, 3}}, {{0, 9}}},
        {"offsets after non-ASCII text", "\xC3\xA9 int \xF0\x9F\x98\x80 for", {"int", "for"}, "", {{2, 3}, {9, 3}}, {}},
        {"a keyword that does not compile alone is literal", "x(y) int z", {"x(", "int"}, "", {{0, 2}, {5, 3}}, {}},
        // Each compiles alone, but quotes the rest of the pattern, or names a group again.
        {"a keyword that would spoil the others is literal", "int \\Qx for", {"\\Qx", "int", "for"}, "", {{0, 3}, {8, 3}}, {}},
        {"a group name used twice", "a b int", {"(?<n>a)", "(?<n>b)", "int"}, "", {{0, 1}, {4, 3}}, {}},
        {"a keyword may be a pattern", "int32 int64 intx", {"int[0-9]+"}, "", {{0, 5}, {6, 5}}, {}},
        {"empty entries are left out", "a int b", {"", "int", ""}, "", {{2, 3}}, {}},
        {"a pattern that does not compile colours nothing", "int // x", {"int"}, "(unclosed", {{0, 3}}, {}},
        {"nothing to colour", "int for", {}, "", {}, {}},
    };
    for (const Golden& golden : cases) {
        SCOPED_TRACE(golden.name);
        SyntaxHighlight syntax;
        syntax.setKeywords(golden.keywords);
        syntax.setComments(golden.comments);
        const NSAttributedString coloured = syntax.createAttributedString(golden.text);
        // Colouring may only add attributes; a changed text would shift the ranges behind the
        // change.
        EXPECT_EQ(coloured.string(), golden.text);
        EXPECT_EQ(inks(coloured), expectedInks(utf16Length(golden.text), golden.blue, golden.green));
    }
}

TEST(Highlighting, TheCommentPatternKeepsRealLineBreaksAndColoursTheSameTwice) {
    SyntaxHighlight syntax;
    // The pattern arrives with a backslash and a letter for each line break, not with the control
    // characters themselves.
    syntax.setComments("--[^\\r\\n]*\\r\\n");
    const std::string text = "x -- one\r\ny";
    const SyntaxHighlight::Ranges first = syntax.colourRanges(text);
    // Read between the two passes, so the second pass is known to start from a pattern that
    // already holds real line breaks.
    EXPECT_EQ(syntax.comments(), "--[^\r\n]*\r\n");
    const SyntaxHighlight::Ranges second = syntax.colourRanges(text);
    // "-- one" is six units from unit 2, and CR LF adds two: length 8, which ends just before "y"
    // at unit 10.
    EXPECT_EQ(first.comments, (std::vector<NSRange>{{2, 8}}));
    EXPECT_EQ(second.comments, first.comments);
}

TEST(Highlighting, APassThatGivesUpColoursNothingAndIsLoggedOnce) {
    SyntaxHighlight syntax;
    syntax.setKeywords({"int"});
    // Backtracks for ever on a long run of "a" without a "b".
    syntax.setComments("(a+)+b");
    // The nested pluses can split sixty letters in about 2^59 ways, and no "b" ever ends the
    // search, so only the time limit stops it. The second "int" starts at 4 + 60 + 1 = 65.
    const std::string text = "int " + std::string(60, 'a') + " int";
    // Capture spans both passes; otherwise a repeated message from the second one would go
    // unnoticed.
    testing::internal::CaptureStderr();
    const SyntaxHighlight::Ranges first = syntax.colourRanges(text);
    const SyntaxHighlight::Ranges second = syntax.colourRanges(text);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(first.comments.empty());
    EXPECT_TRUE(second.comments.empty());
    // The keywords were coloured all the same.
    EXPECT_EQ(first.keywords, (std::vector<NSRange>{{0, 3}, {65, 3}}));
    EXPECT_NE(log.find("comment pattern gave up (U_REGEX_TIME_OUT)"), std::string::npos) << log;
    // The first and the last match are at the same position only if there is one match or none,
    // and the check before this rules out none.
    EXPECT_EQ(log.find("gave up"), log.rfind("gave up")) << "logged once: " << log;
}

// A line's range leaves out its line feed but keeps a carriage return, hence length 3 for
// "ab\r\n". An index past the last line gives an empty range at the end of the text: {5, 0} for
// both 2 and 9 in "ab\ncd".
TEST(Highlighting, LineRangesCountUTF16UnitsAndEndAtLineFeeds) {
    struct Case {
        std::string text;
        std::uint64_t index;
        NSRange range;
    } cases[] = {
        {"ab\ncd", 0, {0, 2}},
        {"ab\ncd", 1, {3, 2}},
        {"ab\ncd", 2, {5, 0}},
        {"ab\ncd", 9, {5, 0}},
        {"ab\r\ncd", 0, {0, 3}},
        {"\xF0\x9F\x98\x80\nx", 1, {3, 1}},
        {"", 0, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " line " + std::to_string(c.index));
        EXPECT_EQ(SourceContentViewController::lineRange(c.text, c.index), c.range);
    }
}

}  // namespace
