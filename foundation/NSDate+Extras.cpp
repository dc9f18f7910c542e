/*
 * Moves dates by calendar units, cuts them down to their day or time, and turns them into text and
 * back. The fixed display styles keep a static formatter that is brought up to date before use,
 * while a caller's own pattern gets a fresh one. Calendar steps that fail are logged and answer
 * the original date, so the caller cannot tell them from a step of zero by the result.
 */
#include "foundation/NSDate+Extras.h"

#include "platform/foundation/ErrorLog.h"
#include "platform/foundation/NSDateFormatter.h"
#include "platform/foundation/StringFormat.h"

namespace {

NSDateFormatter styled(NSDateFormatterStyle dateStyle, NSDateFormatterStyle timeStyle) {
    NSDateFormatter formatter;
    formatter.setDateStyle(dateStyle);
    formatter.setTimeStyle(timeStyle);
    return formatter;
}

NSDateFormatter patterned(std::string pattern) {
    NSDateFormatter formatter;
    formatter.setDateFormat(std::move(pattern));
    return formatter;
}

// The kept formatter, first brought to the current locale and default zone: they may have
// changed since it was made.
const NSDateFormatter& current(NSDateFormatter& formatter) {
    // The setters run only when something differs, so repeated calls under the same settings leave
    // the formatter untouched. The reference returned is to the caller's own static.
    if (NSLocale locale = NSLocale::currentLocale(); formatter.locale() != locale) formatter.setLocale(std::move(locale));
    if (NSTimeZone zone = NSTimeZone::defaultTimeZone(); formatter.timeZone() != zone) formatter.setTimeZone(std::move(zone));
    return formatter;
}

// Accepts exactly one unit. A combination such as year and month, 4 | 8 = 12, matches no case and
// is refused.
bool isSupportedUnit(unsigned unit) {
    switch (unit) {
    case NSCalendarUnitYear:
    case NSCalendarUnitMonth:
    case NSCalendarUnitDay:
    case NSCalendarUnitHour:
    case NSCalendarUnitMinute:
    case NSCalendarUnitSecond:
    case NSCalendarUnitWeek: return true;
    default: return false;
    }
}

}  // namespace

Date dateByAddingCalendarUnits(Date date, unsigned calendarUnit, long amount) {
    if (!isSupportedUnit(calendarUnit)) {
        logLine("addCalendar does not support that calendarUnit!");
        return date;
    }
    // Gregorian whatever calendar the user has chosen, unlike getOnlyDate and getOnlyTime, which
    // follow the current one.
    const NSCalendar gregorian(NSTimeZone::defaultTimeZone());
    if (const std::optional<Date> moved = gregorian.dateByAddingUnit(NSCalendarUnit(calendarUnit), amount, date))
        return *moved;
    logLine(stringWithFormat("addCalendar cannot add %ld of calendarUnit %u to that date", amount, calendarUnit));
    return date;
}

double ConvertToUnixTime(Date date) { return date.secondsSince1970; }

Date ConvertFromUnixTime(double seconds) { return Date{seconds}; }

// The pattern varies with the caller, so there is no single formatter worth keeping.
std::string FormatDate(Date date, const std::string& pattern) { return patterned(pattern).stringFromDate(date); }

Date getOnlyDate(Date date) { return NSCalendar::currentCalendar().startOfDayForDate(date); }

Date getOnlyTime(Date date) {
    // One calendar both splits and rejoins the date, so the two steps agree on the zone: 14:30:15
    // today becomes 14:30:15 on 1 January 1970. Fractions of a second are not asked for and are
    // lost.
    const NSCalendar calendar = NSCalendar::currentCalendar();
    const NSDateComponents time =
        calendar.components(NSCalendarUnitHour | NSCalendarUnitMinute | NSCalendarUnitSecond, date);
    // Hours, minutes and seconds always name a moment of 1 January 1970.
    return calendar.dateFromComponents(time).value_or(date);
}

std::string getDateString(Date date) {
    static NSDateFormatter formatter = styled(NSDateFormatterStyle::MediumStyle, NSDateFormatterStyle::NoStyle);
    return current(formatter).stringFromDate(date);
}

std::string getDateTimeString(Date date) {
    static NSDateFormatter formatter = styled(NSDateFormatterStyle::MediumStyle, NSDateFormatterStyle::ShortStyle);
    return current(formatter).stringFromDate(date);
}

std::string getTimeString(Date date) {
    static NSDateFormatter formatter = styled(NSDateFormatterStyle::NoStyle, NSDateFormatterStyle::MediumStyle);
    return current(formatter).stringFromDate(date);
}

std::string getMonthYearString(Date date) {
    static NSDateFormatter formatter = patterned("MMM yyyy");
    return current(formatter).stringFromDate(date);
}

std::string getYearString(Date date) {
    static NSDateFormatter formatter = patterned("yyyy");
    return current(formatter).stringFromDate(date);
}

std::optional<Date> convertFromString(std::string_view text) {
    // Const, so it is not refreshed through current() as the display formatters are. The text
    // carries its own zone offset (ZZZ), so the moment read does not depend on the default zone.
    static const NSDateFormatter formatter = patterned("yyyy-MM-dd HH:mm:ss ZZZ");
    return formatter.dateFromString(text);
}
