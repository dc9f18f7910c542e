#pragma once

// Dates to text and back, by pattern ("yyyy-MM-dd HH:mm:ss ZZZ") or by the locale's date and
// time styles. A new formatter takes the current locale and the default time zone; set both
// for wire formats (locale "en_US_POSIX", zone "GMT").
//
// Safe to share between threads: the ICU formatter inside is used under a lock.

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/FormatterState.h"
#include "platform/foundation/NSLocale.h"
#include "platform/foundation/NSTimeZone.h"
#include "platform/foundation/Value.h"

enum class NSDateFormatterStyle { NoStyle = 0, ShortStyle = 1, MediumStyle = 2, LongStyle = 3, FullStyle = 4 };

class NSDateFormatter {
public:
    NSDateFormatter();
    NSDateFormatter(const NSDateFormatter& other);
    NSDateFormatter& operator=(const NSDateFormatter& other);
    ~NSDateFormatter();

    // Setting a pattern replaces the styles; setting a style replaces the pattern. The
    // getter answers the pattern in use, the locale's one when styles are set.
    std::string dateFormat() const;
    void setDateFormat(std::string pattern);
    NSDateFormatterStyle dateStyle() const;
    void setDateStyle(NSDateFormatterStyle style);
    NSDateFormatterStyle timeStyle() const;
    void setTimeStyle(NSDateFormatterStyle style);

    NSLocale locale() const;
    void setLocale(NSLocale locale);
    NSTimeZone timeZone() const;
    void setTimeZone(NSTimeZone zone);

    // "" when there is neither a pattern nor a style.
    std::string stringFromDate(Date date) const;
    // The date the whole text names; std::nullopt when the text does not match the pattern
    // (extra text, missing fields, month 13 and the like).
    std::optional<Date> dateFromString(std::string_view text) const;

    // One-off text in the current locale and default zone.
    static std::string localizedStringFromDate(Date date, NSDateFormatterStyle dateStyle, NSDateFormatterStyle timeStyle);

private:
    struct Settings {
        std::string pattern;
        NSDateFormatterStyle dateStyle = NSDateFormatterStyle::NoStyle;
        NSDateFormatterStyle timeStyle = NSDateFormatterStyle::NoStyle;
        bool usesStyles = false;
        NSLocale locale;
        NSTimeZone timeZone;
    };
    // The ICU formatter the settings make.
    struct Engine;

    FormatterState<Settings, Engine> state_;
};
