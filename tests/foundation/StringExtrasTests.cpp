/*
 * Checks that text is cut by UTF-16 units without splitting a character, that a search for empty
 * text finds nothing, and that settings are returned as text. The cutting and searching cases are
 * tables of plain calls that share no state. The settings case works on the process-wide home
 * directory and standard defaults, so its fixture points them at a temporary directory first and
 * lets go of it afterwards.
 */
#include <cstdint>

#include <gtest/gtest.h>

#include "foundation/NSString+Extras.h"
#include "foundation/Settings.h"
#include "platform/foundation/NSPathUtilities.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/UTF16.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

// "a", an emoji of two UTF-16 units, "é" (one unit, two bytes), "b": five units.
const std::string kMixed = "a\U0001F600\u00e9b";

TEST(StringExtras, PiecesAreCutInUTF16UnitsAndClampedToTheText) {
    // The pieces are computed while the table is built; the loop below compares them. In kMixed
    // the emoji holds units 1 and 2, so Right(kMixed, 3) would start at unit 2, its second half,
    // and the start moves back to 1. For "Sub to the largest end" a plain 2 + SIZE_MAX wraps round
    // to 1, an end before the start, so the length has to be clamped without that sum.
    const struct {
        const char* operation;
        std::string piece;
        std::string expected;
    } cases[] = {
        {"Left 3", Left("Stelvane", 3), "Ste"},
        {"Left 0", Left("Stelvane", 0), ""},
        {"Left past the end", Left("abc", 10), "abc"},
        {"Left of nothing", Left("", 2), ""},
        {"Right 4", Right("Stelvane", 4), "vane"},
        {"Right 0", Right("Stelvane", 0), ""},
        {"Right past the start", Right("abc", 10), "abc"},
        {"Right of nothing", Right("", 1), ""},
        {"Sub 2 3", ExtSubStringStartFrom("Stelvane", 2, 3), "elv"},
        {"Sub past the end", ExtSubStringStartFrom("Stelvane", 5, 100), "ane"},
        {"Sub from past the end", ExtSubStringStartFrom("Stelvane", 100, 2), ""},
        {"Sub of the largest range", ExtSubStringStartFrom("Stelvane", SIZE_MAX, SIZE_MAX), ""},
        {"Sub to the largest end", ExtSubStringStartFrom("Stelvane", 2, SIZE_MAX), "elvane"},
        {"Sub empty", ExtSubStringStartFrom("Stelvane", 3, 0), ""},
        // Counting units, not bytes.
        {"Left across the accent", Left(kMixed, 4), "a\U0001F600\u00e9"},
        {"Right across the accent", Right(kMixed, 2), "\u00e9b"},
        {"Sub of the accent", ExtSubStringStartFrom(kMixed, 3, 1), "\u00e9"},
        // A cut inside the emoji takes all of it, never half.
        {"Left into the emoji", Left(kMixed, 2), "a\U0001F600"},
        {"Right into the emoji", Right(kMixed, 3), "\U0001F600\u00e9b"},
        {"Sub inside the emoji", ExtSubStringStartFrom(kMixed, 2, 1), "\U0001F600"},
        {"Sub from inside the emoji", ExtSubStringStartFrom(kMixed, 2, 2), "\U0001F600\u00e9"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.piece, c.expected) << c.operation;
        // Going to UTF-16 and back must change nothing, a second check that does not lean on the
        // expected text.
        EXPECT_EQ(utf8FromUTF16(utf16FromUTF8(c.piece)), c.piece) << c.operation << ": not whole characters";
    }
}

// An empty part gives false even when the text is empty as well, unlike std::string::find, which
// reports it at position 0.
TEST(StringExtras, ContainsIsCaseSensitiveAndNeverFindsTheEmptyText) {
    const struct {
        const char* text;
        const char* part;
        bool contained;
    } cases[] = {
        {"Stelvane", "elv", true},   {"Stelvane", "Stelvane", true}, {"Stelvane", "ELV", false},
        {"Stelvane", "vanes", false}, {"Stelvane", "", false},        {"", "", false},
        {"", "a", false},             {"Straße", "ß", true},
    };
    for (const auto& c : cases) EXPECT_EQ(ExtContains(c.text, c.part), c.contained) << c.text << " / " << c.part;
}

// googletest builds a new fixture object for each test, so each test gets its own directory, and
// home_ is destroyed after TearDown has run.
class SettingsInFreshHome : public testing::Test {
protected:
    void SetUp() override {
        // The home is set before the reset, so that defaults created afterwards belong to the
        // temporary directory.
        setHomeDirectory(home_.string());
        NSUserDefaults::resetStandardUserDefaults();
    }
    void TearDown() override {
        // The defaults are reset while the home still names the temporary directory, and the path
        // is cleared after that.
        NSUserDefaults::resetStandardUserDefaults();
        setHomeDirectory("");
    }

private:
    TemporaryDirectory home_;
};

TEST_F(SettingsInFreshHome, GetSettingsReadsTextsAndNumbersOnly) {
    NSUserDefaults& defaults = NSUserDefaults::standardUserDefaults();
    // Registered values answer for keys that nothing has set, which is why "style" is found below
    // without a setObject call.
    defaults.registerDefaults({{"style", "Light"}, {"listenerPort", 12345}});
    defaults.setObject(Value("Dark"), "theme");
    defaults.setObject(Value(2.5), "scale");
    defaults.setObject(Value::array({"a"}), "list");
    defaults.setObject(Value::dictionary({{"k", "v"}}), "map");

    EXPECT_EQ(Settings::GetSettings("theme"), "Dark");
    EXPECT_EQ(Settings::GetSettings("style"), "Light") << "registered defaults count";
    EXPECT_EQ(Settings::GetSettings("listenerPort"), "12345");
    EXPECT_EQ(Settings::GetSettings("scale"), "2.5");
    // A list or a dictionary gives the same nullopt as a missing key, so a caller cannot tell
    // these cases apart.
    EXPECT_EQ(Settings::GetSettings("list"), std::nullopt);
    EXPECT_EQ(Settings::GetSettings("map"), std::nullopt);
    EXPECT_EQ(Settings::GetSettings("missing"), std::nullopt);
}

}  // namespace
