#pragma once

// Number and date formatters set up the way the screens show values. Each call makes a new
// formatter in the current locale and the default time zone.

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/NSNumberFormatter.h"
#include "platform/foundation/Value.h"

class Formatter {
public:
    // Whole numbers grouped by three with a blank: 1234567 gives "1 234 567".
    static NSNumberFormatter NumberFormatter();
    // Percent style with at most one fraction digit: 0.125 gives "12.5%" in en_US.
    static NSNumberFormatter NumberFormatterPercent();
    // The date named by "yyyy-MM-dd HH:mm:ss"; nothing when the text does not match.
    static std::optional<Date> DateForString(std::string_view text);
    // The date as "yyyy-MM-dd".
    static std::string FormatDate(Date date);
    // The double as a decimal number (Value is the one number type, so the double itself).
    static Value NumberWithDouble(double value);
};
