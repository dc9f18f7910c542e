/*
 * Checks the exact text NSNumberFormatter writes for numbers, and the numbers it reads back from
 * text. A helper gives a test its own formatter with a locale and a style; the test then compares
 * one result per table row or changes properties step by step on one object. The step-by-step
 * parts depend on their order, since a later setter replaces what an earlier setter, pattern or
 * style left behind. Expected texts are UTF-8 and contain the no-break spaces some locales use.
 */
#include <string>

#include <gtest/gtest.h>

#include "platform/foundation/NSNumberFormatter.h"

namespace {

using Style = NSNumberFormatterStyle;

// Configures a new object on each call and returns it by value, so a test's later setters start
// from nothing but this locale and style.
NSNumberFormatter formatter(const char* locale, Style style) {
    NSNumberFormatter f;
    f.setLocale(NSLocale(locale));
    f.setNumberStyle(style);
    return f;
}

TEST(NumberFormatter, StylesFollowTheLocale) {
    // Rounding comes after scaling: 0.256 as a percentage is 25.6 and prints as 26%. The yen row
    // is a tie like the NoStyle row, so 1234.5 goes to the even 1,234.
    struct Case {
        const char* locale;
        Style style;
        // A Value keeps integers exact on their way to the formatter. 9007199254740993 is 2^53 +
        // 1, which a double would turn into ...992, and 18446744073709551615 is 2^64 - 1, above
        // the signed 64-bit range.
        Value number;
        const char* text;
    } cases[] = {
        {"en_US", Style::DecimalStyle, 1234567.891, "1,234,567.891"},
        {"en_US", Style::CurrencyStyle, -1234.5, "-$1,234.50"},
        {"en_US", Style::PercentStyle, 0.256, "26%"},
        {"en_US", Style::NoStyle, 1234.5, "1234"},  // halves to even
        {"en_US", Style::DecimalStyle, 9007199254740993LL, "9,007,199,254,740,993"},  // beyond a double's digits
        {"en_US", Style::DecimalStyle, Value(18446744073709551615ULL), "18,446,744,073,709,551,615"},
        {"de_DE", Style::DecimalStyle, 1234567.891, "1.234.567,891"},
        {"de_DE", Style::CurrencyStyle, 1234.5, "1.234,50\u00a0\u20ac"},
        {"de_DE", Style::PercentStyle, 0.256, "26\u00a0%"},
        {"fr_FR", Style::DecimalStyle, 1234567.891, "1\u202f234\u202f567,891"},
        {"ja_JP", Style::CurrencyStyle, 1234.5, "\uffe51,234"},  // no minor unit
        {"en_IN", Style::DecimalStyle, 1234567.891, "12,34,567.891"},
        {"en_US_POSIX", Style::DecimalStyle, 1234567.891, "1234567.891"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatter(c.locale, c.style).stringFromNumber(c.number), c.text)
            << c.locale << " style " << int(c.style) << " " << c.number.description();
    }
}

TEST(NumberFormatter, GroupingAndFractionDigits) {
    // Grouped by threes with a space and no fraction: the application's plain number texts.
    NSNumberFormatter plain = formatter("en_US", Style::DecimalStyle);
    plain.setUsesGroupingSeparator(true);
    plain.setGroupingSize(3);
    plain.setGroupingSeparator(" ");
    plain.setMaximumFractionDigits(0);
    // No fraction digits are allowed, so 1234567.89 is rounded up to 1234568 before the digits are
    // grouped.
    EXPECT_EQ(plain.stringFromNumber(1234567.89), "1 234 568");
    EXPECT_EQ(plain.groupingSeparator(), " ");
    plain.setGroupingSize(4);
    // Groups are counted from the right: four digits give 4568, and the remaining 123 stands alone
    // in front.
    EXPECT_EQ(plain.stringFromNumber(1234567.89), "123 4568");
    plain.setUsesGroupingSeparator(false);
    EXPECT_EQ(plain.stringFromNumber(1234567.89), "1234568");

    NSNumberFormatter percent = formatter("en_US", Style::PercentStyle);
    percent.setMaximumFractionDigits(1);
    EXPECT_EQ(percent.stringFromNumber(0.1234), "12.3%");
    // Only the maximum was raised, so the minimum stays at zero and 50 gets no trailing ".0",
    // while 12.34 above is cut to 12.3.
    EXPECT_EQ(percent.stringFromNumber(0.5), "50%");

    NSNumberFormatter fixed = formatter("de_DE", Style::DecimalStyle);
    fixed.setMinimumFractionDigits(2);
    fixed.setMaximumFractionDigits(2);
    EXPECT_EQ(fixed.stringFromNumber(3), "3,00");
    fixed.setMaximumFractionDigits(1);  // the minimum follows a smaller maximum
    EXPECT_EQ(fixed.minimumFractionDigits(), 1);
    EXPECT_EQ(fixed.stringFromNumber(3), "3,0");

    // Changing the style starts over from the style's defaults.
    fixed.setNumberStyle(Style::DecimalStyle);
    // Setting the style resets the digit limits even when it is the style already in use;
    // otherwise the limits of 1 would still give "3,0".
    EXPECT_EQ(fixed.stringFromNumber(3), "3");
}

TEST(NumberFormatter, RoundingModes) {
    using R = NSNumberFormatterRoundingMode;
    struct Case {
        R mode;
        const char* up;    // 0.125
        // The negative value tells rounding by sign from rounding by size: ceiling gives -0.12
        // where up gives -0.13, and floor gives -0.13 where down gives -0.12.
        const char* down;  // -0.125
        // Like 0.125, this is exact in binary and so a true tie. Its lower neighbour 0.37 ends in
        // an odd digit, which is what separates half-even (0.38) from half-down (0.37).
        const char* even;  // 0.375
    } cases[] = {
        {R::RoundCeiling, "0.13", "-0.12", "0.38"}, {R::RoundFloor, "0.12", "-0.13", "0.37"},
        {R::RoundDown, "0.12", "-0.12", "0.37"},    {R::RoundUp, "0.13", "-0.13", "0.38"},
        {R::RoundHalfEven, "0.12", "-0.12", "0.38"}, {R::RoundHalfDown, "0.12", "-0.12", "0.37"},
        {R::RoundHalfUp, "0.13", "-0.13", "0.38"},
    };
    for (const auto& c : cases) {
        NSNumberFormatter f = formatter("en_US", Style::DecimalStyle);
        f.setMaximumFractionDigits(2);
        f.setRoundingMode(c.mode);
        EXPECT_EQ(f.roundingMode(), c.mode);
        EXPECT_EQ(f.stringFromNumber(0.125), c.up) << "mode " << int(c.mode);
        EXPECT_EQ(f.stringFromNumber(-0.125), c.down) << "mode " << int(c.mode);
        EXPECT_EQ(f.stringFromNumber(0.375), c.even) << "mode " << int(c.mode);
    }
    EXPECT_EQ(NSNumberFormatter().roundingMode(), R::RoundHalfEven);
}

TEST(NumberFormatter, PatternsReadAndSet) {
    struct Case {
        const char* locale;
        Style style;
        const char* positive;
        // Not always a minus in front of the positive pattern: for de_CH the minus takes the place
        // of the no-break space after the currency sign.
        const char* negative;
    } cases[] = {
        {"en_US", Style::DecimalStyle, "#,##0.###", "-#,##0.###"},
        {"en_US", Style::CurrencyStyle, "\u00a4#,##0.00", "-\u00a4#,##0.00"},
        {"de_DE", Style::PercentStyle, "#,##0\u00a0%", "-#,##0\u00a0%"},
        {"de_CH", Style::CurrencyStyle, "\u00a4\u00a0#,##0.00", "\u00a4-#,##0.00"},
    };
    for (const auto& c : cases) {
        const NSNumberFormatter f = formatter(c.locale, c.style);
        EXPECT_EQ(f.positiveFormat(), c.positive) << c.locale;
        EXPECT_EQ(f.negativeFormat(), c.negative) << c.locale;
    }

    // A cached formatter of the application: at most two digits, then both patterns
    // rewritten to show every allowed digit.
    NSNumberFormatter f = formatter("en_US", Style::DecimalStyle);
    f.setMaximumFractionDigits(2);
    EXPECT_EQ(f.positiveFormat(), "#,##0.##");
    f.setPositiveFormat("#,##0.00");
    f.setNegativeFormat("-#,##0.00");
    EXPECT_EQ(f.stringFromNumber(3), "3.00");
    EXPECT_EQ(f.stringFromNumber(-1234.456), "-1,234.46");
    // The two zeros after the point in the pattern set the minimum as well as the maximum, so 3
    // printed as "3.00" above.
    EXPECT_EQ(f.minimumFractionDigits(), 2);

    f.setNegativeFormat("(#,##0.00)");
    EXPECT_EQ(f.negativeFormat(), "(#,##0.00)");
    // The parentheses of the negative pattern replace the minus sign, and the digits are those of
    // the absolute value, 3.456 rounded to 3.46.
    EXPECT_EQ(f.stringFromNumber(-3.456), "(3.46)");
    // A property set after the pattern wins over it.
    f.setMaximumFractionDigits(1);
    EXPECT_EQ(f.stringFromNumber(-3.456), "(3.5)");
    // A pattern ICU cannot read leaves the formatter as it was.
    f.setPositiveFormat("#,##0.00'");
    // The apostrophe opens a quoted part that never closes. Had the rest of the pattern been
    // applied, two digits would be back and the text would be "(3.46)".
    EXPECT_EQ(f.stringFromNumber(-3.456), "(3.5)");
}

TEST(NumberFormatter, ReadingTextAnswersNothingForJunk) {
    struct Case {
        const char* locale;
        Style style;
        const char* text;
        // Empty when the text as a whole is no number in that locale. "12abc" is not read as 12,
        // and "1,234.5" fails in German, where the comma is the decimal sign and a point cannot
        // follow it as a separator.
        std::optional<double> number;
    } cases[] = {
        {"en_US", Style::DecimalStyle, "1,234.5", 1234.5},
        {"en_US", Style::DecimalStyle, "-5", -5},
        {"en_US", Style::PercentStyle, "12.5%", 0.125},
        {"en_US", Style::CurrencyStyle, "$1,234.50", 1234.5},
        {"de_DE", Style::DecimalStyle, "1.234,5", 1234.5},
        {"en_US", Style::DecimalStyle, "", std::nullopt},
        {"en_US", Style::DecimalStyle, "abc", std::nullopt},
        {"en_US", Style::DecimalStyle, "12abc", std::nullopt},
        {"en_US", Style::DecimalStyle, "--1", std::nullopt},
        {"en_US", Style::DecimalStyle, "1,2,3", std::nullopt},
        {"en_US", Style::DecimalStyle, "\xff\xfe", std::nullopt},
        {"de_DE", Style::DecimalStyle, "1,234.5", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto number = formatter(c.locale, c.style).numberFromString(c.text);
        // Presence is compared first and stops the test on a mismatch, so both values exist when
        // they are dereferenced below.
        ASSERT_EQ(number.has_value(), c.number.has_value()) << c.locale << " '" << c.text << "'";
        if (number) {
            EXPECT_DOUBLE_EQ(number->doubleValue(), *c.number) << c.text;
        }
    }
    // Whole numbers come back as integers, with every digit.
    const auto big = formatter("en_US", Style::DecimalStyle).numberFromString("9,007,199,254,740,993");
    ASSERT_TRUE(big && big->isInteger());
    EXPECT_EQ(big->asInteger(), 9007199254740993LL);
}

TEST(NumberFormatter, CurrencySymbolOfTheLocale) {
    EXPECT_EQ(formatter("en_US", Style::CurrencyStyle).currencySymbol(), "$");
    EXPECT_EQ(formatter("de_DE", Style::CurrencyStyle).currencySymbol(), "\u20ac");
    NSNumberFormatter f = formatter("en_US", Style::CurrencyStyle);
    f.setCurrencySymbol("US$");
    // The new symbol replaces just the "$"; its place in front and the two digits still come from
    // the style.
    EXPECT_EQ(f.stringFromNumber(5), "US$5.00");
}

}  // namespace
