/*
 * Turns dates into text and text into dates through ICU. A Settings record describes the
 * formatter, and an Engine holds the ICU object made from such a record. Setters edit the record
 * through state_.change, simple getters look at it through state_.read, and formatting, parsing
 * and the pattern lookup run inside state_.use, which hands them the Engine. When the settings
 * give ICU nothing to work with, the Engine's pointer stays null, and text comes back empty and
 * dates as std::nullopt.
 */
#include "platform/foundation/NSDateFormatter.h"
#include "platform/foundation/ICUConversion.h"

#include <cmath>

#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

namespace {

// NoStyle lands in the default case; kNone makes ICU leave that half out, so a date style with no
// time style gives the date alone.
icu::DateFormat::EStyle icuStyle(NSDateFormatterStyle style) {
    switch (style) {
    case NSDateFormatterStyle::ShortStyle: return icu::DateFormat::kShort;
    case NSDateFormatterStyle::MediumStyle: return icu::DateFormat::kMedium;
    case NSDateFormatterStyle::LongStyle: return icu::DateFormat::kLong;
    case NSDateFormatterStyle::FullStyle: return icu::DateFormat::kFull;
    default: return icu::DateFormat::kNone;
    }
}

}  // namespace

// The pointer stays null when both styles are NoStyle, when the pattern is empty, or when ICU
// cannot build the format, so users of an Engine test it first.
struct NSDateFormatter::Engine {
    explicit Engine(const Settings& settings);
    std::unique_ptr<icu::SimpleDateFormat> format;  // null: nothing to format with
};

NSDateFormatter::Engine::Engine(const Settings& settings) {
    const icu::Locale locale(settings.locale.localeIdentifier().c_str());
    UErrorCode status = U_ZERO_ERROR;
    if (settings.usesStyles) {
        // Setting a style to NoStyle on a fresh formatter also turns usesStyles on and ends here,
        // without asking ICU for a format that would show neither date nor time.
        if (settings.dateStyle == NSDateFormatterStyle::NoStyle && settings.timeStyle == NSDateFormatterStyle::NoStyle) return;
        std::unique_ptr<icu::DateFormat> made(
            icu::DateFormat::createDateTimeInstance(icuStyle(settings.dateStyle), icuStyle(settings.timeStyle), locale));
        // ICU answers with the base class, but toPattern and the member need a SimpleDateFormat.
        // The release comes before the reset so that a single pointer owns the object; a null or
        // another class leaves format null.
        if (auto* simple = dynamic_cast<icu::SimpleDateFormat*>(made.get())) {
            made.release();
            format.reset(simple);
        }
    } else {
        if (settings.pattern.empty()) return;
        format = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString::fromUTF8(settings.pattern), locale, status);
        // A constructor cannot answer null, so a failed status is turned into the null that the
        // other methods test for.
        if (U_FAILURE(status)) format.reset();
    }
    if (!format) return;
    // The format takes ownership of the new zone. ICU answers a name it does not know with a zone
    // that behaves as GMT, not with null.
    format->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(settings.timeZone.name())));
    // The text must name a real date (no 30 February); the digits of a field may be fewer than
    // the pattern shows ("2024-3-5" for "yyyy-MM-dd").
    format->setCalendarLenient(false);
}

// It starts with usesStyles off and an empty pattern, so there is nothing to format with until a
// pattern or a style is set.
NSDateFormatter::NSDateFormatter()
    : state_(Settings{std::string(), NSDateFormatterStyle::NoStyle, NSDateFormatterStyle::NoStyle, false,
                      NSLocale::currentLocale(), NSTimeZone::defaultTimeZone()}) {}

NSDateFormatter::NSDateFormatter(const NSDateFormatter& other) = default;

NSDateFormatter& NSDateFormatter::operator=(const NSDateFormatter& other) = default;

NSDateFormatter::~NSDateFormatter() = default;

std::string NSDateFormatter::dateFormat() const {
    return state_.use([](const Engine& e, const Settings& s) -> std::string {
        if (!s.usesStyles) return s.pattern;
        if (!e.format) return "";
        icu::UnicodeString pattern;
        e.format->toPattern(pattern);
        return utf8(pattern);
    });
}

// Both styles are cleared, so a style set later starts from NoStyle for the other half: a pattern
// followed by setDateStyle(ShortStyle) shows a date and no time.
void NSDateFormatter::setDateFormat(std::string pattern) {
    state_.change([&](Settings& s) {
        s.pattern = std::move(pattern);
        s.usesStyles = false;
        s.dateStyle = s.timeStyle = NSDateFormatterStyle::NoStyle;
    });
}

NSDateFormatterStyle NSDateFormatter::dateStyle() const {
    return state_.read([](const Settings& s) { return s.dateStyle; });
}

// The old pattern stays in the settings but is ignored while usesStyles is on.
void NSDateFormatter::setDateStyle(NSDateFormatterStyle style) {
    state_.change([&](Settings& s) {
        s.dateStyle = style;
        s.usesStyles = true;
    });
}

NSDateFormatterStyle NSDateFormatter::timeStyle() const {
    return state_.read([](const Settings& s) { return s.timeStyle; });
}

void NSDateFormatter::setTimeStyle(NSDateFormatterStyle style) {
    state_.change([&](Settings& s) {
        s.timeStyle = style;
        s.usesStyles = true;
    });
}

NSLocale NSDateFormatter::locale() const {
    return state_.read([](const Settings& s) { return s.locale; });
}

void NSDateFormatter::setLocale(NSLocale locale) {
    state_.change([&](Settings& s) { s.locale = std::move(locale); });
}

NSTimeZone NSDateFormatter::timeZone() const {
    return state_.read([](const Settings& s) { return s.timeZone; });
}

void NSDateFormatter::setTimeZone(NSTimeZone zone) {
    state_.change([&](Settings& s) { s.timeZone = std::move(zone); });
}

std::string NSDateFormatter::stringFromDate(Date date) const {
    return state_.use([&](const Engine& e) -> std::string {
        // NaN and the infinities name no moment, so they give empty text as a missing format does.
        if (!e.format || !std::isfinite(date.secondsSince1970)) return "";
        icu::UnicodeString text;
        // ICU counts milliseconds where Date counts seconds: 1.5 goes in as 1500.0.
        e.format->format(date.secondsSince1970 * 1000.0, text);
        return utf8(text);
    });
}

std::optional<Date> NSDateFormatter::dateFromString(std::string_view text) const {
    return state_.use([&](const Engine& e) -> std::optional<Date> {
        // No date text is anywhere near a megabyte; longer input is refused before ICU sees it.
        if (!e.format || text.empty() || text.size() > (1u << 20)) return std::nullopt;
        // The length is passed along because a string_view need not end in NUL; the size limit
        // above keeps the cast to int32_t in range.
        const icu::UnicodeString input = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
        icu::ParsePosition position(0);
        const UDate ms = e.format->parse(input, position);
        // The parse must use up the whole input. With "yyyy-MM-dd", the text "2024-03-05x" stops
        // at index 10 of 11 and is refused. The index counts UTF-16 units, so it is compared with
        // input.length() and not with text.size().
        if (position.getErrorIndex() >= 0 || position.getIndex() != input.length()) return std::nullopt;
        return Date{ms / 1000.0};
    });
}

std::string NSDateFormatter::localizedStringFromDate(Date date, NSDateFormatterStyle dateStyle,
                                                     NSDateFormatterStyle timeStyle) {
    // Both setters turn the styles on, so passing NoStyle twice gives "".
    NSDateFormatter formatter;
    formatter.setDateStyle(dateStyle);
    formatter.setTimeStyle(timeStyle);
    return formatter.stringFromDate(date);
}
