#include "platform/foundation/NSDateFormatter.h"
#include "platform/foundation/ICUConversion.h"

#include <cmath>

#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

namespace {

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

struct NSDateFormatter::Engine {
    std::unique_ptr<icu::SimpleDateFormat> format;  // null: nothing to format with
};

NSDateFormatter::NSDateFormatter()
    : settings_{std::string(), NSDateFormatterStyle::NoStyle, NSDateFormatterStyle::NoStyle, false,
                NSLocale::currentLocale(), NSTimeZone::defaultTimeZone()} {}

NSDateFormatter::NSDateFormatter(const NSDateFormatter& other) : settings_(other.settingsCopy()) {}

NSDateFormatter& NSDateFormatter::operator=(const NSDateFormatter& other) {
    if (this == &other) return *this;
    Settings copy = other.settingsCopy();
    std::lock_guard lock(mutex_);
    settings_ = std::move(copy);
    engine_.reset();
    return *this;
}

NSDateFormatter::~NSDateFormatter() = default;

NSDateFormatter::Settings NSDateFormatter::settingsCopy() const {
    std::lock_guard lock(mutex_);
    return settings_;
}

NSDateFormatter::Engine* NSDateFormatter::engine() const {
    if (engine_) return engine_.get();
    engine_ = std::make_unique<Engine>();
    const icu::Locale locale(settings_.locale.localeIdentifier().c_str());
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::SimpleDateFormat> format;
    if (settings_.usesStyles) {
        if (settings_.dateStyle == NSDateFormatterStyle::NoStyle && settings_.timeStyle == NSDateFormatterStyle::NoStyle)
            return engine_.get();
        std::unique_ptr<icu::DateFormat> made(
            icu::DateFormat::createDateTimeInstance(icuStyle(settings_.dateStyle), icuStyle(settings_.timeStyle), locale));
        if (auto* simple = dynamic_cast<icu::SimpleDateFormat*>(made.get())) {
            made.release();
            format.reset(simple);
        }
    } else {
        if (settings_.pattern.empty()) return engine_.get();
        format = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString::fromUTF8(settings_.pattern), locale, status);
        if (U_FAILURE(status)) format.reset();
    }
    if (!format) return engine_.get();
    format->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(settings_.timeZone.name())));
    // The text must name a real date (no 30 February); the digits of a field may be fewer than
    // the pattern shows ("2024-3-5" for "yyyy-MM-dd").
    format->setCalendarLenient(false);
    engine_->format = std::move(format);
    return engine_.get();
}

std::string NSDateFormatter::dateFormat() const {
    std::lock_guard lock(mutex_);
    if (!settings_.usesStyles) return settings_.pattern;
    Engine* e = engine();
    if (!e->format) return "";
    icu::UnicodeString pattern;
    e->format->toPattern(pattern);
    return utf8(pattern);
}

void NSDateFormatter::setDateFormat(std::string pattern) {
    std::lock_guard lock(mutex_);
    settings_.pattern = std::move(pattern);
    settings_.usesStyles = false;
    settings_.dateStyle = settings_.timeStyle = NSDateFormatterStyle::NoStyle;
    engine_.reset();
}

NSDateFormatterStyle NSDateFormatter::dateStyle() const {
    std::lock_guard lock(mutex_);
    return settings_.dateStyle;
}

void NSDateFormatter::setDateStyle(NSDateFormatterStyle style) {
    std::lock_guard lock(mutex_);
    settings_.dateStyle = style;
    settings_.usesStyles = true;
    engine_.reset();
}

NSDateFormatterStyle NSDateFormatter::timeStyle() const {
    std::lock_guard lock(mutex_);
    return settings_.timeStyle;
}

void NSDateFormatter::setTimeStyle(NSDateFormatterStyle style) {
    std::lock_guard lock(mutex_);
    settings_.timeStyle = style;
    settings_.usesStyles = true;
    engine_.reset();
}

NSLocale NSDateFormatter::locale() const {
    std::lock_guard lock(mutex_);
    return settings_.locale;
}

void NSDateFormatter::setLocale(NSLocale locale) {
    std::lock_guard lock(mutex_);
    settings_.locale = std::move(locale);
    engine_.reset();
}

NSTimeZone NSDateFormatter::timeZone() const {
    std::lock_guard lock(mutex_);
    return settings_.timeZone;
}

void NSDateFormatter::setTimeZone(NSTimeZone zone) {
    std::lock_guard lock(mutex_);
    settings_.timeZone = std::move(zone);
    engine_.reset();
}

std::string NSDateFormatter::stringFromDate(Date date) const {
    std::lock_guard lock(mutex_);
    Engine* e = engine();
    if (!e->format || !std::isfinite(date.secondsSince1970)) return "";
    icu::UnicodeString text;
    e->format->format(date.secondsSince1970 * 1000.0, text);
    return utf8(text);
}

std::optional<Date> NSDateFormatter::dateFromString(std::string_view text) const {
    std::lock_guard lock(mutex_);
    Engine* e = engine();
    // No date text is anywhere near a megabyte; longer input is refused before ICU sees it.
    if (!e->format || text.empty() || text.size() > (1u << 20)) return std::nullopt;
    const icu::UnicodeString input = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
    icu::ParsePosition position(0);
    const UDate ms = e->format->parse(input, position);
    if (position.getErrorIndex() >= 0 || position.getIndex() != input.length()) return std::nullopt;
    return Date{ms / 1000.0};
}

std::string NSDateFormatter::localizedStringFromDate(Date date, NSDateFormatterStyle dateStyle,
                                                     NSDateFormatterStyle timeStyle) {
    NSDateFormatter formatter;
    formatter.setDateStyle(dateStyle);
    formatter.setTimeStyle(timeStyle);
    return formatter.stringFromDate(date);
}
