/*
 * Checks how numbers and other values become display text, and how texts are joined and numbers
 * cut. The outcome depends on the process-wide current locale, so the fixture sets it before a
 * test and clears it afterwards; tests about other locales switch it in their bodies. Formatters
 * for a digit count are kept in caches after their first use, so the locale has to be in place
 * before one is asked for.
 */
#include <gtest/gtest.h>

#include "foundation/Formatter.h"
#include "foundation/NSNumber+Extras.h"
#include "foundation/Strings.h"
#include "foundation/Util.h"
#include "platform/foundation/NSLocale.h"
#include "platform/foundation/NSTimeZone.h"

namespace {

// The shared formatters are made in the locale of their first use: every test pins the same.
class NumberTexts : public testing::Test {
protected:
    void SetUp() override {
        NSLocale::setCurrentLocale(NSLocale("en_US"));
        NSTimeZone::setDefaultTimeZone(NSTimeZone::timeZoneWithName("Europe/Berlin"));
    }
    // The settings are process-wide; nullopt takes them away again so that tests outside this
    // fixture do not run with them.
    void TearDown() override {
        NSLocale::setCurrentLocale(std::nullopt);
        NSTimeZone::setDefaultTimeZone(std::nullopt);
    }
};

TEST_F(NumberTexts, GetStringGivesTheDisplayTextOfAnyValue) {
    // Nil gives an empty text, but null is a value of its own and shows as "<null>". A boolean is
    // written as a number.
    const struct {
        Value value;
        std::string text;
    } cases[] = {
        {Value(), ""},
        {Value("text"), "text"},
        {Value(""), ""},
        {Value(12), "12"},
        {Value(-2.5), "-2.5"},
        {Value(true), "1"},
        {Value::null(), "<null>"},
    };
    for (const auto& c : cases) EXPECT_EQ(Strings::getString(c.value), c.text) << c.value.description();
}

TEST_F(NumberTexts, AppendJoinsTheStringsUpToTheFirstNil) {
    EXPECT_EQ(Util::append({"Stel", "va", "ne"}), "Stelvane");
    // The first nil ends the text instead of being skipped, so what stands after it is lost; a
    // leading nil gives an empty string.
    EXPECT_EQ(Util::append({"a", std::nullopt, "never"}), "a");
    EXPECT_EQ(Util::append({std::nullopt, "never"}), "");
    EXPECT_EQ(Util::append({}), "");
}

TEST_F(NumberTexts, RoundCutsTowardZeroInEveryLocale) {
    // Cutting is not rounding to the nearest: 2.99 to no digits is 2, and -1.239 to two is -1.23,
    // toward zero rather than down to -1.24. Asking for more digits than there are changes
    // nothing.
    const struct {
        float value;
        unsigned long digits;
        float rounded;
    } cases[] = {
        {1.239f, 2, 1.23f},
        {-1.239f, 2, -1.23f},
        {1.15f, 2, 1.15f},  // the digits as written, not the float's binary neighbour 1.1499...
        {2.99f, 0, 2.0f},
        {1234.5678f, 1, 1234.5f},
        {0.5f, 5, 0.5f},
    };
    // German writes the decimal sign as a comma and groups with a point, so a cut that went
    // through locale text would go wrong in one of the two.
    for (const char* locale : {"en_US", "de_DE"}) {
        NSLocale::setCurrentLocale(NSLocale(locale));
        for (const auto& c : cases)
            EXPECT_EQ(Util::Round(c.value, c.digits), c.rounded) << locale << ": " << c.value << " to " << c.digits;
    }
}

TEST_F(NumberTexts, GetFormatShowsEveryAllowedFractionDigitAndOneIntegerDigit) {
    // Each "#" after the point becomes "0", and the integer part ends with exactly one "0": "00.#"
    // becomes "#0.0", "#,###" becomes "#,##0", and ".##" gains a digit to become "0.00". Signs,
    // brackets and the currency placeholder keep their places, and an empty pattern stays empty.
    const struct {
        const char* pattern;
        const char* fixed;
    } cases[] = {
        {"#,##0.###", "#,##0.000"},
        {"#,##0.##", "#,##0.00"},
        {"#,##0", "#,##0"},
        {"#,###", "#,##0"},
        {"00.#", "#0.0"},
        {"-#,##0.##", "-#,##0.00"},
        {"¤#,##0.00", "¤#,##0.00"},
        {"#,##0.## ¤", "#,##0.00 ¤"},
        // Text after a number without a point stays text.
        {"#,##0 ¤", "#,##0 ¤"},
        {"(¤#,##0)", "(¤#,##0)"},
        {".##", "0.00"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(getFormat(c.pattern), c.fixed) << c.pattern;
}

TEST_F(NumberTexts, DecimalAndCurrencyTextsHaveExactlyTheDigitsAsked) {
    // 0.125 lies exactly between 0.12 and 0.13 and goes to the even digit, 0.12. With no digits
    // the point goes too. The last number is beyond 32 bits.
    const struct {
        Value number;
        unsigned long digits;
        const char* decimal;
        const char* currency;
    } cases[] = {
        {Value(3), 2, "3.00", "$3.00"},
        {Value(1234.5), 2, "1,234.50", "$1,234.50"},
        {Value(-1234.5), 1, "-1,234.5", "-$1,234.5"},
        {Value(0.125), 2, "0.12", "$0.12"},
        {Value(1234.4), 0, "1,234", "$1,234"},
        {Value(2.5), 3, "2.500", "$2.500"},
        {Value(12345678901LL), 2, "12,345,678,901.00", "$12,345,678,901.00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(getStringWithDecimal(c.number, c.digits), c.decimal) << c.number.description() << " " << c.digits;
        EXPECT_EQ(getCurrencyWithDecimal(c.number, c.digits), c.currency) << c.number.description() << " " << c.digits;
    }
}

TEST_F(NumberTexts, FixedDigitFormattersFollowTheLocalesOwnLayout) {
    const struct {
        const char* locale;
        NSNumberFormatterStyle style;
        unsigned long digits;
        const char* positive;  // 1234.4
        const char* negative;  // -1234.4
    } cases[] = {
        {"de_DE", NSNumberFormatterStyle::DecimalStyle, 2, "1.234,40", "-1.234,40"},
        {"de_DE", NSNumberFormatterStyle::CurrencyStyle, 2, "1.234,40\u00a0€", "-1.234,40\u00a0€"},
        // The currency sign after the number survives a pattern without a point.
        {"de_DE", NSNumberFormatterStyle::CurrencyStyle, 0, "1.234\u00a0€", "-1.234\u00a0€"},
        {"fr_FR", NSNumberFormatterStyle::DecimalStyle, 1, "1\u202f234,4", "-1\u202f234,4"},
        {"en_US", NSNumberFormatterStyle::CurrencyStyle, 3, "$1,234.400", "-$1,234.400"},
    };
    for (const auto& c : cases) {
        NSLocale::setCurrentLocale(NSLocale(c.locale));
        // A new cache for each case, made after the locale is set. The key is the digit count
        // alone, so with a shared cache the second row would get the first row's German decimal
        // formatter, also kept under "2".
        NSNumberFormatterCache cache;
        const auto formatter = getFormatter(cache, c.digits, c.style);
        EXPECT_EQ(formatter->stringFromNumber(Value(1234.4)), c.positive) << c.locale << " " << c.digits;
        EXPECT_EQ(formatter->stringFromNumber(Value(-1234.4)), c.negative) << c.locale << " " << c.digits;
    }
}

TEST_F(NumberTexts, FormattersAreMadeOncePerStyleAndDigitCount) {
    // What matters is which formatter comes back, not what it writes. Decimal and currency
    // formatters with two digits must differ, and as a cache key holds no style, the two styles
    // cannot share one cache.
    const auto two = getNumberFormatterWithDecimal(2);
    EXPECT_EQ(getNumberFormatterWithDecimal(2), two);
    EXPECT_NE(getNumberFormatterWithDecimal(3), two);
    EXPECT_NE(getCurrencyFormatterWithDecimal(2), two);
    EXPECT_EQ(getCurrencyFormatterWithDecimal(2), getCurrencyFormatterWithDecimal(2));

    // A cache answers what it holds under the digit count's text.
    NSNumberFormatterCache cache;
    // A plain formatter, not set up for four digits: getting it back shows that the cache is asked
    // before anything is made.
    auto kept = std::make_shared<NSNumberFormatter>();
    cache["4"] = kept;
    EXPECT_EQ(getFormatter(cache, 4, NSNumberFormatterStyle::DecimalStyle), kept);
    // Nothing is held under "1", so a formatter is made and stored there for the next call.
    const auto made = getFormatter(cache, 1, NSNumberFormatterStyle::DecimalStyle);
    EXPECT_EQ(cache.at("1"), made);
}

TEST_F(NumberTexts, CurrencySymbolIsTheCurrentLocales) {
    EXPECT_EQ(getCurrencySymbol(), "$");
    // The symbol follows the switch at once, so it is not kept from the first call as the
    // formatters are.
    NSLocale::setCurrentLocale(NSLocale("de_DE"));
    EXPECT_EQ(getCurrencySymbol(), "€");
}

TEST_F(NumberTexts, ScreenFormattersGroupWithABlankAndShowPercentToOneDigit) {
    // The blank between groups holds although en_US groups with a comma. Unlike Util::Round this
    // formatter goes to the nearest whole number: 1234.6 gives "1 235".
    const NSNumberFormatter whole = Formatter::NumberFormatter();
    EXPECT_EQ(whole.stringFromNumber(Value(1234567)), "1 234 567");
    EXPECT_EQ(whole.stringFromNumber(Value(-1234)), "-1 234");
    EXPECT_EQ(whole.stringFromNumber(Value(1234.6)), "1 235");
    EXPECT_EQ(whole.stringFromNumber(Value(999)), "999");

    // The number is a fraction of one: 0.12345 is 12.345 percent and shows as "12.3%". One digit
    // is the most, not the least, so 1 gives "100%" without ".0".
    const NSNumberFormatter percent = Formatter::NumberFormatterPercent();
    EXPECT_EQ(percent.stringFromNumber(Value(0.125)), "12.5%");
    EXPECT_EQ(percent.stringFromNumber(Value(0.12345)), "12.3%");
    EXPECT_EQ(percent.stringFromNumber(Value(1)), "100%");
}

}  // namespace
