#pragma once

// The Gregorian calendar in a time zone: splitting a date into its components, building a
// date from components, adding calendar units and finding the start of a day.

#include <climits>
#include <cstdint>
#include <optional>

#include "platform/foundation/NSLocale.h"
#include "platform/foundation/NSTimeZone.h"
#include "platform/foundation/Value.h"

// The platform's unit flags; callers combine them into masks (252 = year ... second).
enum NSCalendarUnit : unsigned {
    NSCalendarUnitEra = 2,
    NSCalendarUnitYear = 4,
    NSCalendarUnitMonth = 8,
    NSCalendarUnitDay = 16,
    NSCalendarUnitHour = 32,
    NSCalendarUnitMinute = 64,
    NSCalendarUnitSecond = 128,
    NSCalendarUnitWeek = 256,  // seven days when adding; the week of the year when splitting
    NSCalendarUnitWeekday = 512,
    NSCalendarUnitWeekOfYear = 8192,
    NSCalendarUnitNanosecond = 32768,
};

inline constexpr long NSDateComponentUndefined = LONG_MAX;

// The fields a calendar fills or reads; a field left at NSDateComponentUndefined is not set.
struct NSDateComponents {
    long era = NSDateComponentUndefined;
    long year = NSDateComponentUndefined;
    long month = NSDateComponentUndefined;  // 1...12
    long day = NSDateComponentUndefined;
    long hour = NSDateComponentUndefined;
    long minute = NSDateComponentUndefined;
    long second = NSDateComponentUndefined;
    long nanosecond = NSDateComponentUndefined;
    long weekday = NSDateComponentUndefined;  // 1 Sunday ... 7 Saturday
    long weekOfYear = NSDateComponentUndefined;

    friend bool operator==(const NSDateComponents&, const NSDateComponents&) = default;
};

class NSCalendar {
public:
    // Gregorian, in the default time zone and the current locale.
    static NSCalendar currentCalendar();
    explicit NSCalendar(NSTimeZone timeZone, NSLocale locale = NSLocale::currentLocale());

    const NSTimeZone& timeZone() const { return timeZone_; }
    void setTimeZone(NSTimeZone zone) { timeZone_ = std::move(zone); }
    const NSLocale& locale() const { return locale_; }
    void setLocale(NSLocale locale) { locale_ = std::move(locale); }
    // 1 Sunday ... 7 Saturday, as the locale's weeks start.
    int firstWeekday() const;

    // The fields named by the mask; the others stay undefined.
    NSDateComponents components(unsigned unitFlags, Date date) const;
    // The date the components name in this calendar's zone. Fields left undefined take the
    // start of their range in 1970 (January, day 1, midnight). std::nullopt when the fields
    // name no date (month 13, day 0 and the like).
    std::optional<Date> dateFromComponents(const NSDateComponents& components) const;
    // The date moved by value units; months and years keep the day where the month has it
    // and otherwise stop at the month's last day (31 January + 1 month = 29 February in a
    // leap year). An unsupported unit answers std::nullopt.
    std::optional<Date> dateByAddingUnit(NSCalendarUnit unit, long value, Date date) const;
    // Every defined field of the components added, largest unit first.
    std::optional<Date> dateByAddingComponents(const NSDateComponents& components, Date date) const;
    // Midnight (or the first moment, where a zone skips midnight) of the date's day.
    Date startOfDayForDate(Date date) const;

private:
    NSTimeZone timeZone_;
    NSLocale locale_;
};
