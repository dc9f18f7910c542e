#pragma once

// Fixed-decimal and currency texts of numbers in the current locale, with one shared
// formatter per style and digit count. The shared formatters belong to the main queue: asking
// for one on another thread raises.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/foundation/NSNumberFormatter.h"
#include "platform/foundation/Value.h"

// Formatters keyed by the text of their digit count ("2").
using NSNumberFormatterCache = std::unordered_map<std::string, std::shared_ptr<NSNumberFormatter>>;

// The number in the locale's decimal (currency) style with exactly `digits` fraction digits,
// grouped as the locale groups: 1234.5 with 2 gives "1,234.50" in en_US ("$1,234.50").
std::string getStringWithDecimal(const Value& number, unsigned long digits);
std::string getCurrencyWithDecimal(const Value& number, unsigned long digits);

// The current locale's currency symbol.
std::string getCurrencySymbol();

// The shared formatter for that digit count, made on first use in the locale of that moment.
std::shared_ptr<NSNumberFormatter> getNumberFormatterWithDecimal(unsigned long digits);
std::shared_ptr<NSNumberFormatter> getCurrencyFormatterWithDecimal(unsigned long digits);

// The cached formatter for the digit count, or a new one stored in the cache: the style, at
// most `digits` fraction digits, and its positive and negative patterns fixed by getFormat.
// The caller keeps the cache from being used by two threads at once.
std::shared_ptr<NSNumberFormatter> getFormatter(NSNumberFormatterCache& cache, unsigned long digits,
                                                NSNumberFormatterStyle style);

// The pattern with a fixed number of fraction digits: in its number, every "0" before the
// point becomes "#" but the last digit is "0" (one integer digit required), and every "#"
// after the point becomes "0" (every allowed fraction digit shown). Text around the number
// (a sign, a currency symbol) is kept. "#,##0.###" gives "#,##0.000".
std::string getFormat(std::string_view pattern);
