/*
 * Formats numbers with a fixed count of fraction digits through cached formatters. A request goes
 * from the text functions to the shared helper, which picks the cache of the style on the main
 * thread, and on to getFormatter, which builds a formatter on the first request for a digit count.
 * getFormat rewrites that formatter's patterns so that optional fraction digits become required
 * ones.
 */
#include "foundation/NSNumber+Extras.h"

#include <algorithm>
#include <climits>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/NSAssert.h"
#include "platform/foundation/NSLocale.h"
#include "platform/foundation/StringFormat.h"

namespace {

// Grouping commas and the decimal point aren't placeholders; getFormat takes them in because they
// lie between the first and the last one.
bool isDigitPlaceholder(char c) { return c == '#' || c == '@' || (c >= '0' && c <= '9'); }

// The two shared caches are the main queue's.
std::shared_ptr<NSNumberFormatter> shared(NSNumberFormatterStyle style, unsigned long digits) {
    NSAssert(DispatchQueue::isMainThread(), "The shared number formatters belong to the main queue.");
    static NSNumberFormatterCache decimal;
    static NSNumberFormatterCache currency;
    // The cache key holds the digit count alone, so each style needs its own cache; in a common
    // one, a currency request for 2 digits could get the decimal formatter.
    return getFormatter(style == NSNumberFormatterStyle::CurrencyStyle ? currency : decimal, digits, style);
}

}  // namespace

std::string getStringWithDecimal(const Value& number, unsigned long digits) {
    return getNumberFormatterWithDecimal(digits)->stringFromNumber(number);
}

std::string getCurrencyWithDecimal(const Value& number, unsigned long digits) {
    return getCurrencyFormatterWithDecimal(digits)->stringFromNumber(number);
}

std::string getCurrencySymbol() { return NSLocale::currentLocale().currencySymbol(); }

std::shared_ptr<NSNumberFormatter> getNumberFormatterWithDecimal(unsigned long digits) {
    return shared(NSNumberFormatterStyle::DecimalStyle, digits);
}

std::shared_ptr<NSNumberFormatter> getCurrencyFormatterWithDecimal(unsigned long digits) {
    return shared(NSNumberFormatterStyle::CurrencyStyle, digits);
}

std::shared_ptr<NSNumberFormatter> getFormatter(NSNumberFormatterCache& cache, unsigned long digits,
                                                NSNumberFormatterStyle style) {
    const std::string key = stringWithFormat("%lu", digits);
    if (auto found = cache.find(key); found != cache.end()) return found->second;
    auto formatter = std::make_shared<NSNumberFormatter>();
    formatter->setNumberStyle(style);
    // The limit must be set before the patterns are read back below, since getFormat pads to the
    // digits it finds there. The clamp keeps a huge count from overflowing int.
    formatter->setMaximumFractionDigits(int(std::min<unsigned long>(digits, INT_MAX)));
    formatter->setPositiveFormat(getFormat(formatter->positiveFormat()));
    formatter->setNegativeFormat(getFormat(formatter->negativeFormat()));
    cache.emplace(key, formatter);
    return formatter;
}

std::string getFormat(std::string_view pattern) {
    // The number is the run from the first digit placeholder to the last one; quoted text and
    // the prefix and suffix around it (sign, currency symbol, percent) stay as they are.
    std::size_t first = std::string_view::npos, last = std::string_view::npos;
    bool quoted = false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '\'') quoted = !quoted;
        else if (!quoted && isDigitPlaceholder(pattern[i])) {
            if (first == std::string_view::npos) first = i;
            last = i;
        }
    }
    if (first == std::string_view::npos) return std::string(pattern);
    if (first > 0 && pattern[first - 1] == '.') --first;  // ".##": no integer digit yet

    const std::string_view number = pattern.substr(first, last + 1 - first);
    const std::size_t point = number.find('.');
    std::string integer(number.substr(0, point));
    std::replace(integer.begin(), integer.end(), '0', '#');
    // The last integer digit is dropped and put back as "0": "00" becomes "##", then "#", then
    // "#0". An empty integer part gains its "0" here, so ".##" ends as "0.00".
    if (!integer.empty()) integer.pop_back();
    integer += '0';
    std::string result(pattern.substr(0, first));
    result += integer;
    if (point != std::string_view::npos) {
        std::string fraction(number.substr(point + 1));
        std::replace(fraction.begin(), fraction.end(), '#', '0');
        result += '.';
        result += fraction;
    }
    result += pattern.substr(last + 1);
    return result;
}
