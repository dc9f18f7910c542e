/*
 * Does calendar arithmetic by handing each question to a Gregorian ICU calendar built for that one
 * call from the stored zone and locale. Dates go in as milliseconds and come back as seconds since
 * 1970, and fractions ICU does not count are carried beside it. ICU's status is passed along a run
 * of calls and checked at the end; a failure then becomes an empty result or, for the start of a
 * day, the date unchanged.
 */
#include "platform/foundation/NSCalendar.h"
#include "platform/foundation/ICUConversion.h"

#include <cmath>
#include <memory>

#include <unicode/gregocal.h>
#include <unicode/timezone.h>

namespace {

// The ICU calendar takes ownership of the zone object, so nothing here deletes it. Callers must
// check for nullptr.
std::unique_ptr<icu::Calendar> makeCalendar(const NSTimeZone& zone, const NSLocale& locale) {
    UErrorCode status = U_ZERO_ERROR;
    auto calendar = std::make_unique<icu::GregorianCalendar>(
        icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone.name())),
        icu::Locale(locale.localeIdentifier().c_str()), status);
    if (U_FAILURE(status)) return nullptr;
    return calendar;
}

Date fromMillis(UDate ms) { return Date{ms / 1000.0}; }

// Maps one unit, not a mask: a combination of flags matches no case and gives std::nullopt, as
// nanoseconds do, for which ICU has no field.
std::optional<UCalendarDateFields> fieldOf(NSCalendarUnit unit) {
    switch (unit) {
    case NSCalendarUnitEra: return UCAL_ERA;
    case NSCalendarUnitYear: return UCAL_YEAR;
    case NSCalendarUnitMonth: return UCAL_MONTH;
    case NSCalendarUnitDay: return UCAL_DATE;
    case NSCalendarUnitHour: return UCAL_HOUR_OF_DAY;
    case NSCalendarUnitMinute: return UCAL_MINUTE;
    case NSCalendarUnitSecond: return UCAL_SECOND;
    case NSCalendarUnitWeek:
    case NSCalendarUnitWeekOfYear: return UCAL_WEEK_OF_YEAR;
    case NSCalendarUnitWeekday: return UCAL_DAY_OF_WEEK;
    default: return std::nullopt;
    }
}

bool defined(long v) { return v != NSDateComponentUndefined; }

// ICU counts in 32-bit fields; anything beyond is no date this program handles.
bool fits(long v) { return v >= INT32_MIN / 2 && v <= INT32_MAX / 2; }

}  // namespace

NSCalendar NSCalendar::currentCalendar() { return NSCalendar(NSTimeZone::defaultTimeZone()); }

NSCalendar::NSCalendar(NSTimeZone timeZone, NSLocale locale)
    : timeZone_(std::move(timeZone)), locale_(std::move(locale)) {}

int NSCalendar::firstWeekday() const {
    const auto calendar = makeCalendar(timeZone_, locale_);
    return calendar ? int(calendar->getFirstDayOfWeek()) : 1;
}

NSDateComponents NSCalendar::components(unsigned unitFlags, Date date) const {
    NSDateComponents out;
    const auto calendar = makeCalendar(timeZone_, locale_);
    if (!calendar) return out;
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(millis(date), status);
    // ICU calls do nothing once status holds a failure, so the single check after the last field
    // covers them all.
    auto get = [&](UCalendarDateFields field) { return long(calendar->get(field, status)); };
    if (unitFlags & NSCalendarUnitEra) out.era = get(UCAL_ERA);
    if (unitFlags & NSCalendarUnitYear) out.year = get(UCAL_YEAR);
    // ICU counts months from 0, the components from 1: January is 0 there and 1 here.
    if (unitFlags & NSCalendarUnitMonth) out.month = get(UCAL_MONTH) + 1;
    if (unitFlags & NSCalendarUnitDay) out.day = get(UCAL_DATE);
    if (unitFlags & NSCalendarUnitHour) out.hour = get(UCAL_HOUR_OF_DAY);
    if (unitFlags & NSCalendarUnitMinute) out.minute = get(UCAL_MINUTE);
    if (unitFlags & NSCalendarUnitSecond) out.second = get(UCAL_SECOND);
    if (unitFlags & NSCalendarUnitNanosecond) {
        const double seconds = date.secondsSince1970;
        // Taking the floor keeps the fraction positive before 1970: -0.25 gives 0.75, so
        // 750000000. Rounding can reach 1000000000, which the remainder turns into 0 to stay in
        // range.
        out.nanosecond = long(std::llround((seconds - std::floor(seconds)) * 1e9)) % 1000000000L;
    }
    if (unitFlags & NSCalendarUnitWeekday) out.weekday = get(UCAL_DAY_OF_WEEK);
    if (unitFlags & (NSCalendarUnitWeekOfYear | NSCalendarUnitWeek)) out.weekOfYear = get(UCAL_WEEK_OF_YEAR);
    if (U_FAILURE(status)) return NSDateComponents{};
    return out;
}

std::optional<Date> NSCalendar::dateFromComponents(const NSDateComponents& c) const {
    const auto calendar = makeCalendar(timeZone_, locale_);
    if (!calendar) return std::nullopt;
    // Checked before the casts to 32 bits below, which would otherwise cut a large value down to a
    // different, plausible one. Nanoseconds are left out because they never reach ICU and have
    // their own range check.
    for (long v : {c.era, c.year, c.month, c.day, c.hour, c.minute, c.second, c.weekday, c.weekOfYear})
        if (defined(v) && !fits(v)) return std::nullopt;
    // A new ICU calendar holds the current time; without clearing, undefined fields would take
    // today's values.
    calendar->clear();
    // Strict: month 13 or 31 February are no dates rather than dates in the next month.
    calendar->setLenient(false);
    if (defined(c.era)) calendar->set(UCAL_ERA, int32_t(c.era));
    if (defined(c.year)) calendar->set(UCAL_YEAR, int32_t(c.year));
    if (defined(c.month)) calendar->set(UCAL_MONTH, int32_t(c.month - 1));
    if (defined(c.weekOfYear)) calendar->set(UCAL_WEEK_OF_YEAR, int32_t(c.weekOfYear));
    if (defined(c.weekday)) calendar->set(UCAL_DAY_OF_WEEK, int32_t(c.weekday));
    // ICU settles conflicting fields in favour of the one set last, so a day of the month wins
    // over a week and weekday given with it.
    if (defined(c.day)) calendar->set(UCAL_DATE, int32_t(c.day));
    calendar->set(UCAL_HOUR_OF_DAY, defined(c.hour) ? int32_t(c.hour) : 0);
    calendar->set(UCAL_MINUTE, defined(c.minute) ? int32_t(c.minute) : 0);
    calendar->set(UCAL_SECOND, defined(c.second) ? int32_t(c.second) : 0);
    UErrorCode status = U_ZERO_ERROR;
    const UDate ms = calendar->getTime(status);
    if (U_FAILURE(status)) return std::nullopt;
    Date date = fromMillis(ms);
    if (defined(c.nanosecond)) {
        if (c.nanosecond < 0 || c.nanosecond >= 1000000000L) return std::nullopt;
        date.secondsSince1970 += double(c.nanosecond) / 1e9;
    }
    return date;
}

std::optional<Date> NSCalendar::dateByAddingUnit(NSCalendarUnit unit, long value, Date date) const {
    // Plain arithmetic on the seconds, so neither the zone nor the 32-bit limit matters here.
    if (unit == NSCalendarUnitNanosecond) return Date{date.secondsSince1970 + double(value) / 1e9};
    const auto field = fieldOf(unit);
    // Era and weekday have an ICU field for other uses, but are refused as amounts to add.
    if (!field || unit == NSCalendarUnitEra || unit == NSCalendarUnitWeekday || !fits(value)) return std::nullopt;
    const auto calendar = makeCalendar(timeZone_, locale_);
    if (!calendar) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    // Keep the fraction of a second: ICU counts whole milliseconds.
    const double whole = std::floor(date.secondsSince1970);
    // Adding one minute to 10.25 moves 10 to 70 in ICU, and the 0.25 put back at the end gives
    // 70.25.
    calendar->setTime(whole * 1000.0, status);
    calendar->add(*field, int32_t(value), status);
    const UDate ms = calendar->getTime(status);
    if (U_FAILURE(status)) return std::nullopt;
    return Date{ms / 1000.0 + (date.secondsSince1970 - whole)};
}

std::optional<Date> NSCalendar::dateByAddingComponents(const NSDateComponents& c, Date date) const {
    std::optional<Date> result = date;
    // The order changes the result: 30 January 2023 plus one month and one day goes to 28
    // February, then 1 March, while adding the day first would end on 28 February. Era and weekday
    // are not among the steps and are ignored.
    const std::pair<long, NSCalendarUnit> steps[] = {
        {c.year, NSCalendarUnitYear},     {c.month, NSCalendarUnitMonth},   {c.weekOfYear, NSCalendarUnitWeek},
        {c.day, NSCalendarUnitDay},       {c.hour, NSCalendarUnitHour},     {c.minute, NSCalendarUnitMinute},
        {c.second, NSCalendarUnitSecond}, {c.nanosecond, NSCalendarUnitNanosecond},
    };
    for (const auto& [amount, unit] : steps) {
        if (!defined(amount) || amount == 0) continue;
        // Each step starts from the date the last one gave; one refused step drops the whole
        // result.
        result = dateByAddingUnit(unit, amount, *result);
        if (!result) return std::nullopt;
    }
    return result;
}

Date NSCalendar::startOfDayForDate(Date date) const {
    const auto calendar = makeCalendar(timeZone_, locale_);
    if (!calendar) return date;
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(millis(date), status);
    const int32_t year = calendar->get(UCAL_YEAR, status);
    // ICU's year counts within its era, so the era must be put back with it, or a date BC would
    // land in the same-numbered year AD.
    const int32_t era = calendar->get(UCAL_ERA, status);
    const int32_t month = calendar->get(UCAL_MONTH, status);
    const int32_t day = calendar->get(UCAL_DATE, status);
    // The fields are read before this, as clearing wipes them along with the time of day. The
    // calendar stays lenient, unlike in dateFromComponents, so that a skipped midnight can still
    // be resolved.
    calendar->clear();
    calendar->set(UCAL_ERA, era);
    calendar->set(UCAL_YEAR, year);
    calendar->set(UCAL_MONTH, month);
    calendar->set(UCAL_DATE, day);
    // A zone that skips midnight (a daylight saving jump at 00:00) starts the day at the
    // first moment that exists; ICU's lenient wall time moves forward past the gap.
    calendar->set(UCAL_HOUR_OF_DAY, 0);
    const UDate ms = calendar->getTime(status);
    return U_FAILURE(status) ? date : fromMillis(ms);
}
