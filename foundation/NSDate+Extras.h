#pragma once

// Calendar arithmetic and display texts of dates. Texts follow the current locale and the
// default time zone.

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/NSCalendar.h"
#include "platform/foundation/Value.h"

// The date plus `amount` of one Gregorian unit: year (4), month (8), day (16), hour (32),
// minute (64), second (128) or week (256). Any other unit logs "addCalendar does not support
// that calendarUnit!" and adds nothing; an amount the calendar cannot reach logs a line and adds
// nothing too.
Date dateByAddingCalendarUnits(Date date, unsigned calendarUnit, long amount);

// Seconds since 1 January 1970 UTC, with fraction, and back.
double ConvertToUnixTime(Date date);
Date ConvertFromUnixTime(double seconds);

// The date's text with the pattern, by a new formatter.
std::string FormatDate(Date date, const std::string& pattern);

// The first moment of the date's day.
Date getOnlyDate(Date date);
// The date's hour, minute and second on 1 January 1970 (the calendar's start for fields it is
// not given).
Date getOnlyTime(Date date);

// The texts below and convertFromString use one formatter each, made on first use and kept
// for the process; the texts are in the current locale and default zone of each call.
// Medium date, no time.
std::string getDateString(Date date);
// Medium date, short time.
std::string getDateTimeString(Date date);
// Medium time, no date.
std::string getTimeString(Date date);
// "MMM yyyy".
std::string getMonthYearString(Date date);
// "yyyy".
std::string getYearString(Date date);
// The date named by "yyyy-MM-dd HH:mm:ss ZZZ"; nothing when the text does not match.
std::optional<Date> convertFromString(std::string_view text);
