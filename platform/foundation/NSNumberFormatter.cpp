/*
 * Formats and parses numbers through ICU's DecimalFormat. Setters only record choices in Settings;
 * the Engine constructor turns Settings into a configured ICU format, layering style, patterns,
 * symbols and single overrides in that order. Most getters ask the Engine, so they report the
 * value in effect even when nothing was set explicitly. If no ICU format could be made, getters
 * answer neutral values, formatting falls back to the number's own text and parsing gives nothing.
 */
#include "platform/foundation/NSNumberFormatter.h"
#include "platform/foundation/ICUConversion.h"

#include <algorithm>

#include <unicode/dcfmtsym.h>
#include <unicode/decimfmt.h>
#include <unicode/fmtable.h>

namespace {

icu::UnicodeString unicode(std::string_view text) {
    // The length is passed along because a string_view need not end in a null. It must fit in an
    // int32_t; numberFromString() caps its input well below that.
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
}

// Splits "positive;negative" at the separator that is not inside a quoted literal.
std::pair<std::string, std::string> splitPattern(const std::string& pattern) {
    // A doubled quote, ICU's way to write a literal one, flips this twice and so changes nothing.
    // "0.00;(0.00)" gives "0.00" and "(0.00)", while "0';'" has no separator and comes back whole
    // with an empty second part.
    bool quoted = false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '\'') quoted = !quoted;
        else if (pattern[i] == ';' && !quoted) return {pattern.substr(0, i), pattern.substr(i + 1)};
    }
    return {pattern, ""};
}

std::unique_ptr<icu::DecimalFormat> makeFormat(NSNumberFormatterStyle style, const icu::Locale& locale) {
    UErrorCode status = U_ZERO_ERROR;
    if (style == NSNumberFormatterStyle::NoStyle) {
        auto symbols = new icu::DecimalFormatSymbols(locale, status);
        // The format adopts the symbols, so they are not deleted here. The pattern "#" has no
        // grouping and no fraction digits: 1234.5 becomes "1234" under ICU's default half-even
        // rounding.
        auto format = std::make_unique<icu::DecimalFormat>(icu::UnicodeString(u"#"), symbols, status);
        return U_SUCCESS(status) ? std::move(format) : nullptr;
    }
    const UNumberFormatStyle icuStyle = style == NSNumberFormatterStyle::CurrencyStyle  ? UNUM_CURRENCY
                                        : style == NSNumberFormatterStyle::PercentStyle ? UNUM_PERCENT
                                                                                        : UNUM_DECIMAL;
    std::unique_ptr<icu::NumberFormat> made(icu::NumberFormat::createInstance(locale, icuStyle, status));
    // createInstance() promises only a NumberFormat, and the rest of the code needs
    // DecimalFormat's patterns and symbols. Ownership is released after the check, so a format of
    // another class is still freed by made.
    auto* decimal = dynamic_cast<icu::DecimalFormat*>(made.get());
    if (U_FAILURE(status) || !decimal) return nullptr;
    made.release();
    return std::unique_ptr<icu::DecimalFormat>(decimal);
}

// Tries the pattern on a throwaway format. The pattern setters use it to turn away bad input
// before it reaches Settings.
bool readablePattern(const std::string& pattern) {
    UErrorCode status = U_ZERO_ERROR;
    icu::DecimalFormat trial(unicode(pattern), status);
    return U_SUCCESS(status);
}

// Fraction digits beyond this say nothing a double holds.
constexpr int kMostFractionDigits = 340;

}  // namespace

struct NSNumberFormatter::Engine {
    explicit Engine(const Settings& settings);
    std::unique_ptr<icu::DecimalFormat> format;  // null only when ICU has no data at all
};

// The order of the steps matters: applying a pattern resets digits and grouping, so the single
// overrides have to follow it. Settings left unset keep what the style or the pattern gave.
NSNumberFormatter::Engine::Engine(const Settings& s) {
    const icu::Locale locale(s.locale.localeIdentifier().c_str());
    auto made = makeFormat(s.style, locale);
    if (!made) return;

    if (s.positivePattern || s.negativePattern) {
        icu::UnicodeString current;
        made->toPattern(current);
        // With only a negative pattern set, the positive half comes from the style. For
        // "#,##0.###" and a negative "(0)" the combined pattern is "#,##0.###;(0)".
        const std::string positive = s.positivePattern ? *s.positivePattern : splitPattern(utf8(current)).first;
        const std::string pattern = s.negativePattern ? positive + ";" + *s.negativePattern : positive;
        // A pattern ICU cannot read leaves the style's own in place.
        UErrorCode patternStatus = U_ZERO_ERROR;
        // The pattern goes to a clone, so a failure halfway through cannot leave made partly
        // changed.
        auto trial = std::unique_ptr<icu::DecimalFormat>(made->clone());
        trial->applyPattern(unicode(pattern), patternStatus);
        if (U_SUCCESS(patternStatus)) made = std::move(trial);
    }
    if (s.groupingSeparator || s.currencySymbol) {
        icu::DecimalFormatSymbols symbols(*made->getDecimalFormatSymbols());
        if (s.groupingSeparator) {
            symbols.setSymbol(icu::DecimalFormatSymbols::kGroupingSeparatorSymbol, unicode(*s.groupingSeparator));
            // Currency formats group with the monetary separator instead of the ordinary one, so
            // both are set to make the override show in every style.
            symbols.setSymbol(icu::DecimalFormatSymbols::kMonetaryGroupingSeparatorSymbol, unicode(*s.groupingSeparator));
        }
        if (s.currencySymbol) symbols.setSymbol(icu::DecimalFormatSymbols::kCurrencySymbol, unicode(*s.currencySymbol));
        made->setDecimalFormatSymbols(symbols);
    }
    if (s.usesGrouping) made->setGroupingUsed(*s.usesGrouping);
    if (s.groupingSize) made->setGroupingSize(*s.groupingSize);
    if (s.minimumFractionDigits) made->setMinimumFractionDigits(*s.minimumFractionDigits);
    if (s.maximumFractionDigits) made->setMaximumFractionDigits(*s.maximumFractionDigits);
    // The mode is cast through int here and back in roundingMode(), so the values of
    // NSNumberFormatterRoundingMode must stay equal to ICU's.
    if (s.roundingMode) made->setRoundingMode(icu::DecimalFormat::ERoundingMode(int(*s.roundingMode)));
    format = std::move(made);
}

// The current locale is read once, at construction; pinning another one later does not reach this
// formatter.
NSNumberFormatter::NSNumberFormatter() : state_(Settings(NSNumberFormatterStyle::NoStyle, NSLocale::currentLocale())) {}

NSNumberFormatter::NSNumberFormatter(const NSNumberFormatter& other) = default;

NSNumberFormatter& NSNumberFormatter::operator=(const NSNumberFormatter& other) = default;

NSNumberFormatter::~NSNumberFormatter() = default;

NSNumberFormatterStyle NSNumberFormatter::numberStyle() const {
    return state_.read([](const Settings& s) { return s.style; });
}

void NSNumberFormatter::setNumberStyle(NSNumberFormatterStyle style) {
    // Starts over from fresh Settings with only the locale carried across. Patterns, symbols and
    // digit limits set earlier are lost, so choose the style first and adjust it afterwards.
    state_.change([&](Settings& s) { s = Settings(style, s.locale); });
}

NSLocale NSNumberFormatter::locale() const {
    return state_.read([](const Settings& s) { return s.locale; });
}

void NSNumberFormatter::setLocale(NSLocale locale) {
    // Unlike a change of style, this keeps the overrides: a currency symbol set by hand survives a
    // new locale.
    state_.change([&](Settings& s) { s.locale = std::move(locale); });
}

bool NSNumberFormatter::usesGroupingSeparator() const {
    return state_.use([&](const Engine& e) -> bool {
        return e.format && e.format->isGroupingUsed();
    });
}

void NSNumberFormatter::setUsesGroupingSeparator(bool uses) {
    state_.change([&](Settings& s) { s.usesGrouping = uses; });
}

std::string NSNumberFormatter::groupingSeparator() const {
    return state_.use([&](const Engine& e) -> std::string {
        if (!e.format) return "";
        return utf8(e.format->getDecimalFormatSymbols()->getSymbol(icu::DecimalFormatSymbols::kGroupingSeparatorSymbol));
    });
}

void NSNumberFormatter::setGroupingSeparator(std::string separator) {
    state_.change([&](Settings& s) { s.groupingSeparator = std::move(separator); });
}

int NSNumberFormatter::groupingSize() const {
    return state_.use([&](const Engine& e) -> int {
        return e.format ? e.format->getGroupingSize() : 0;
    });
}

void NSNumberFormatter::setGroupingSize(int size) {
    // Out-of-range sizes are pulled in rather than refused: -3 becomes 0 and 250 becomes 100.
    state_.change([&](Settings& s) { s.groupingSize = std::clamp(size, 0, 100); });
}

std::string NSNumberFormatter::decimalSeparator() const {
    return state_.use([&](const Engine& e) -> std::string {
        if (!e.format) return "";
        return utf8(e.format->getDecimalFormatSymbols()->getSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol));
    });
}

int NSNumberFormatter::minimumFractionDigits() const {
    return state_.use([&](const Engine& e) -> int {
        return e.format ? e.format->getMinimumFractionDigits() : 0;
    });
}

void NSNumberFormatter::setMinimumFractionDigits(int digits) {
    state_.change([&](Settings& s) {
        s.minimumFractionDigits = std::clamp(digits, 0, kMostFractionDigits);
        // Keeps the two limits consistent by letting the latest call win: with a maximum of 2,
        // asking for a minimum of 4 raises the maximum to 4. A maximum that was never set is left
        // for ICU to adjust.
        if (s.maximumFractionDigits && *s.maximumFractionDigits < *s.minimumFractionDigits)
            s.maximumFractionDigits = s.minimumFractionDigits;
    });
}

int NSNumberFormatter::maximumFractionDigits() const {
    return state_.use([&](const Engine& e) -> int {
        return e.format ? e.format->getMaximumFractionDigits() : 0;
    });
}

void NSNumberFormatter::setMaximumFractionDigits(int digits) {
    state_.change([&](Settings& s) {
        s.maximumFractionDigits = std::clamp(digits, 0, kMostFractionDigits);
        // The mirror case: with a minimum of 2, a maximum of 0 lowers the minimum to 0.
        if (s.minimumFractionDigits && *s.minimumFractionDigits > *s.maximumFractionDigits)
            s.minimumFractionDigits = s.maximumFractionDigits;
    });
}

NSNumberFormatterRoundingMode NSNumberFormatter::roundingMode() const {
    return state_.use([&](const Engine& e) -> NSNumberFormatterRoundingMode {
        return e.format ? NSNumberFormatterRoundingMode(int(e.format->getRoundingMode()))
                        : NSNumberFormatterRoundingMode::RoundHalfEven;
    });
}

void NSNumberFormatter::setRoundingMode(NSNumberFormatterRoundingMode mode) {
    state_.change([&](Settings& s) { s.roundingMode = mode; });
}

std::string NSNumberFormatter::currencySymbol() const {
    return state_.use([&](const Engine& e) -> std::string {
        if (!e.format) return "";
        return utf8(e.format->getDecimalFormatSymbols()->getSymbol(icu::DecimalFormatSymbols::kCurrencySymbol));
    });
}

void NSNumberFormatter::setCurrencySymbol(std::string symbol) {
    state_.change([&](Settings& s) { s.currencySymbol = std::move(symbol); });
}

std::string NSNumberFormatter::positiveFormat() const {
    return state_.use([&](const Engine& e) -> std::string {
        if (!e.format) return "";
        icu::UnicodeString pattern;
        e.format->toPattern(pattern);
        return splitPattern(utf8(pattern)).first;
    });
}

void NSNumberFormatter::setPositiveFormat(std::string pattern) {
    // An unreadable pattern is ignored without notice and the previous one stays. After a readable
    // one, digit and grouping setters must be called again if they are to override it.
    if (!readablePattern(pattern)) return;
    state_.change([&](Settings& s) {
        s.positivePattern = std::move(pattern);
        // The pattern says how many digits and how they group.
        s.minimumFractionDigits.reset();
        s.maximumFractionDigits.reset();
        s.groupingSize.reset();
        s.usesGrouping.reset();
    });
}

std::string NSNumberFormatter::negativeFormat() const {
    return state_.use([&](const Engine& e) -> std::string {
        if (!e.format) return "";
        icu::UnicodeString pattern;
        e.format->toPattern(pattern);
        auto [positive, negative] = splitPattern(utf8(pattern));
        // A pattern without a negative half means a minus sign before the positive one, so "0.00"
        // is reported as "-0.00".
        return negative.empty() ? "-" + positive : negative;
    });
}

void NSNumberFormatter::setNegativeFormat(std::string pattern) {
    if (!readablePattern(pattern)) return;
    // The digit and grouping overrides stay, because ICU takes only the prefix and suffix from the
    // negative half.
    state_.change([&](Settings& s) { s.negativePattern = std::move(pattern); });
}

std::string NSNumberFormatter::stringFromNumber(const Value& number) const {
    return state_.use([&](const Engine& e) -> std::string {
        if (!e.format) return number.stringValue();
        icu::UnicodeString text;
        UErrorCode status = U_ZERO_ERROR;
        if (number.isInteger()) {
            e.format->format(icu::Formattable(int64_t(number.asInteger())), text, status);
        } else if (number.isUnsigned()) {
            // Large unsigned values do not fit in int64_t, and a double would round them:
            // 18446744073709551615 would turn into 18446744073709551616. Decimal text carries
            // every digit to ICU.
            const std::string digits = std::to_string(number.asUnsigned());
            e.format->format(icu::Formattable(icu::StringPiece(digits), status), text, status);
        } else {
            e.format->format(number.doubleValue(), text);
        }
        return U_FAILURE(status) ? std::string() : utf8(text);
    });
}

std::optional<Value> NSNumberFormatter::numberFromString(std::string_view text) const {
    // No number's text is anywhere near a megabyte; longer input is refused before ICU sees it.
    if (text.empty() || text.size() > (1u << 20)) return std::nullopt;
    return state_.use([&](const Engine& e) -> std::optional<Value> {
        if (!e.format) return std::nullopt;
        const icu::UnicodeString input = unicode(text);
        icu::Formattable result;
        icu::ParsePosition position(0);
        e.format->parse(input, result, position);
        // The whole text must be consumed. "12abc" stops at index 2 of 5 and gives nothing instead
        // of 12. Both numbers count UTF-16 units, not the bytes of text.
        if (position.getErrorIndex() >= 0 || position.getIndex() != input.length()) return std::nullopt;
        UErrorCode status = U_ZERO_ERROR;
        switch (result.getType()) {
        case icu::Formattable::kLong: return Value(std::int64_t(result.getLong()));
        case icu::Formattable::kInt64: return Value(std::int64_t(result.getInt64()));
        // Fractions and whole numbers beyond int64_t arrive here, so "1.5" gives a double while
        // "42" stays an integer. Large unsigned values formatted above therefore do not come back
        // exactly.
        default: {
            const double value = result.getDouble(status);
            if (U_FAILURE(status)) return std::nullopt;
            return Value(value);
        }
        }
    });
}

std::string NSNumberFormatter::localizedStringFromNumber(const Value& number, NSNumberFormatterStyle style) {
    // A new formatter for each call picks up the locale current at that moment and no one else's
    // overrides. In en_US, 1234.5 in the decimal style gives "1,234.5".
    NSNumberFormatter formatter;
    formatter.setNumberStyle(style);
    return formatter.stringFromNumber(number);
}
