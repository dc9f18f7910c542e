// Where a long paragraph is cut into stretches laid out on their own: only in long paragraphs,
// at places a person does not mind a line ending early, chosen by the bytes before them alone.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graphics/ParagraphStretches.h"
#include "tests/support/LongWords.h"

namespace {

using paragraphstretches::kParagraphBytes;
using paragraphstretches::kReach;
using paragraphstretches::kShortest;

bool graphic(char c) { return c > ' ' && c < '\x7F'; }

// Tabs, accented letters, a combining accent, wide characters and an emoji among long words.
std::string mixed(std::size_t bytes) {
    const std::string phrase = "caf\xC3\xA9\tna\xC3\xAFve e\xCC\x81t\xC3\xA9 \xE6\xBC\xA2\xE5\xAD\x97 \xF0\x9F\x98\x80 ";
    std::string text;
    for (unsigned i = 0; text.size() < bytes; ++i) text += phrase + oneWord(150, i) + " ";
    return text;
}

TEST(ParagraphStretches, ALongParagraphIsCutWhereItsOwnBytesSay) {
    std::string shortLines, shortParagraphs, repeated;
    for (unsigned i = 0; shortLines.size() < (1 << 20); ++i) shortLines += fiveLetterWords(80, i) + "\n";
    for (unsigned i = 0; shortParagraphs.size() < (1 << 20); ++i) shortParagraphs += fiveLetterWords(kParagraphBytes - 10, i) + "\r\n";
    while (repeated.size() < (1 << 20)) repeated += "word ";
    struct Case {
        const char* name;
        std::string text;
        bool cut;
        // Each stretch starts a word.
        bool atWords;
    };
    const std::vector<Case> cases = {
        {"one long word", oneWord(1 << 20), true, false},
        {"words", fiveLetterWords(1 << 20), true, true},
        {"long words among tabs, accents, wide characters and an emoji", mixed(1 << 20), true, false},
        {"short lines", shortLines, false, false},
        {"paragraphs a little shorter than a stretch may start in", shortParagraphs, false, false},
        {"a text that repeats itself every few bytes", repeated, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string& text = c.text;
        const std::vector<std::size_t> starts = stretchStartsIn(text, 0, text.size());
        if (!c.cut) {
            EXPECT_TRUE(starts.empty());
            continue;
        }
        // Stretches of some kilobytes: a line ends early a few times in a hundred kilobytes.
        EXPECT_GT(starts.size(), text.size() / (48 << 10));
        EXPECT_LT(starts.size(), text.size() / (8 << 10));
        std::size_t before = 0;
        for (const std::size_t start : starts) {
            SCOPED_TRACE("at " + std::to_string(start));
            EXPECT_GE(start - before, before == 0 ? kParagraphBytes : kShortest);
            before = start;
            // Between two characters of ASCII that no accent combines with, or after a blank.
            EXPECT_TRUE(graphic(text[start]));
            EXPECT_TRUE(c.atWords ? text[start - 1] == ' ' : graphic(text[start - 1]) || text[start - 1] == ' ');
            EXPECT_TRUE(startsStretch(text, start));
            EXPECT_EQ(lastStretchStart(text, 0, start + 1000), start);
            EXPECT_EQ(sectionStartBefore(text, start + 1000, start - 1000), start);
        }
        EXPECT_FALSE(startsStretch(text, starts[0] - 1));
        EXPECT_EQ(nextStretchStart(text, starts[0] - 1, text.size()), starts[0]);
    }
}

// The same places are found in a text edited into shape and in the same text shown afresh: an
// edit moves no stretch start before it nor beyond its reach after it.
TEST(ParagraphStretches, AnEditMovesStretchStartsOnlyWithinItsReach) {
    struct Edit {
        const char* what;
        std::size_t at, remove;
        std::string insert;
    };
    const std::vector<Edit> edits = {
        {"ten letters near the start", 100, 0, "xxxxxxxxxx"},
        {"a kilobyte taken out in the middle", 300 << 10, 1024, ""},
        {"a paragraph break put in", 500 << 10, 0, "\n"},
        {"a blank put into a long word", 600 << 10, 0, " "},
    };
    for (const std::string& text : {oneWord(1 << 20), fiveLetterWords(1 << 20)}) {
        const std::vector<std::size_t> starts = stretchStartsIn(text, 0, text.size());
        for (const Edit& edit : edits) {
            SCOPED_TRACE(std::string(edit.what) + (text[5] == ' ' ? " of words" : " of a word"));
            std::string edited = text;
            edited.replace(edit.at, edit.remove, edit.insert);
            const std::size_t end = edit.at + edit.insert.size();
            std::vector<std::size_t> expected;
            for (const std::size_t start : starts) {
                if (start < edit.at) expected.push_back(start);
                else if (start >= edit.at + edit.remove + kReach) expected.push_back(start - edit.remove + edit.insert.size());
            }
            std::vector<std::size_t> found;
            for (const std::size_t start : stretchStartsIn(edited, 0, edited.size()))
                if (start < edit.at || start >= end + kReach) found.push_back(start);
            EXPECT_EQ(found, expected);
        }
    }
}

}  // namespace
