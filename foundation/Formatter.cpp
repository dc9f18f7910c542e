/*
 * Sets up a new formatter on each call, so a caller can alter the one it gets without affecting
 * others. The two date methods use different patterns: FormatDate's text has no time part and is
 * not meant to be read back by DateForString.
 */
#include "foundation/Formatter.h"

#include "platform/foundation/NSDateFormatter.h"

NSNumberFormatter Formatter::NumberFormatter() {
    NSNumberFormatter formatter;
    formatter.setUsesGroupingSeparator(true);
    formatter.setGroupingSize(3);
    formatter.setGroupingSeparator(" ");
    // Fractions are rounded away, not cut: 1234.6 shows as "1 235".
    formatter.setMaximumFractionDigits(0);
    return formatter;
}

NSNumberFormatter Formatter::NumberFormatterPercent() {
    NSNumberFormatter formatter;
    formatter.setNumberStyle(NSNumberFormatterStyle::PercentStyle);
    formatter.setMaximumFractionDigits(1);
    return formatter;
}

std::optional<Date> Formatter::DateForString(std::string_view text) {
    NSDateFormatter formatter;
    formatter.setDateFormat("yyyy-MM-dd HH:mm:ss");
    return formatter.dateFromString(text);
}

std::string Formatter::FormatDate(Date date) {
    NSDateFormatter formatter;
    formatter.setDateFormat("yyyy-MM-dd");
    return formatter.stringFromDate(date);
}

Value Formatter::NumberWithDouble(double value) { return Value(value); }
