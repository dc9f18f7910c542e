#pragma once

// Numbers to text and back in a locale's decimal, currency or percent style, with the
// grouping, fraction digits, rounding and positive/negative patterns adjustable. A property
// set last wins over a pattern set earlier, and the reverse: setting a pattern takes the
// fraction digits and grouping from it.
//
// Safe to share between threads: the ICU formatter inside is used under a lock.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/FormatterState.h"
#include "platform/foundation/NSLocale.h"
#include "platform/foundation/Value.h"

enum class NSNumberFormatterStyle { NoStyle = 0, DecimalStyle = 1, CurrencyStyle = 2, PercentStyle = 3 };

enum class NSNumberFormatterRoundingMode {
    RoundCeiling = 0,
    RoundFloor = 1,
    RoundDown = 2,  // toward zero
    RoundUp = 3,    // away from zero
    RoundHalfEven = 4,
    RoundHalfDown = 5,
    RoundHalfUp = 6,
};

class NSNumberFormatter {
public:
    // No style (whole numbers, no grouping) in the current locale.
    NSNumberFormatter();
    NSNumberFormatter(const NSNumberFormatter& other);
    NSNumberFormatter& operator=(const NSNumberFormatter& other);
    ~NSNumberFormatter();

    NSNumberFormatterStyle numberStyle() const;
    // Puts every property back to the style's defaults for the locale.
    void setNumberStyle(NSNumberFormatterStyle style);
    NSLocale locale() const;
    void setLocale(NSLocale locale);

    bool usesGroupingSeparator() const;
    void setUsesGroupingSeparator(bool uses);
    std::string groupingSeparator() const;
    void setGroupingSeparator(std::string separator);
    int groupingSize() const;
    void setGroupingSize(int size);
    std::string decimalSeparator() const;
    int minimumFractionDigits() const;
    void setMinimumFractionDigits(int digits);
    int maximumFractionDigits() const;
    void setMaximumFractionDigits(int digits);
    NSNumberFormatterRoundingMode roundingMode() const;
    void setRoundingMode(NSNumberFormatterRoundingMode mode);
    // The locale's currency symbol unless one was set.
    std::string currencySymbol() const;
    void setCurrencySymbol(std::string symbol);

    // Patterns in the usual notation: "#,##0.###", "¤#,##0.00", "#,##0%"; the negative one
    // carries its sign ("-#,##0.###", "(¤#,##0.00)"). Only the prefix and suffix of the
    // negative pattern count; its digits follow the positive one. A pattern that cannot be
    // read is ignored.
    std::string positiveFormat() const;
    void setPositiveFormat(std::string pattern);
    std::string negativeFormat() const;
    void setNegativeFormat(std::string pattern);

    // A number's text: integers keep every digit, anything else is read as a double
    // (Value::doubleValue).
    std::string stringFromNumber(const Value& number) const;
    // The number the whole text names (an integer when it has no fraction, else a double);
    // std::nullopt for empty text, junk, or text with anything after the number.
    std::optional<Value> numberFromString(std::string_view text) const;

    static std::string localizedStringFromNumber(const Value& number, NSNumberFormatterStyle style);

private:
    // What the caller set; everything not set comes from the locale and style.
    struct Settings {
        Settings(NSNumberFormatterStyle style, NSLocale locale) : style(style), locale(std::move(locale)) {}
        NSNumberFormatterStyle style;
        NSLocale locale;
        std::optional<bool> usesGrouping;
        std::optional<std::string> groupingSeparator;
        std::optional<int> groupingSize;
        std::optional<int> minimumFractionDigits;
        std::optional<int> maximumFractionDigits;
        std::optional<NSNumberFormatterRoundingMode> roundingMode;
        std::optional<std::string> currencySymbol;
        std::optional<std::string> positivePattern;
        std::optional<std::string> negativePattern;
    };
    // The ICU formatter the settings make.
    struct Engine;

    FormatterState<Settings, Engine> state_;
};
