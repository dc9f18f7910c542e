/*
 * Checks calendar arithmetic, the splitting of dates into day and time, Unix time, and the
 * conversion between dates and text. The fixture fixes the process-wide locale and time zone,
 * which the functions under test read, and drops them again after each test. Most tests read a
 * wall-clock text with local(), apply one function and write the result with text(), so the
 * expected values are in Berlin time unless the test says otherwise.
 */
#include <gtest/gtest.h>

#include "foundation/Formatter.h"
#include "foundation/NSDate+Extras.h"
#include "platform/foundation/NSLocale.h"
#include "platform/foundation/NSTimeZone.h"

namespace {

// Berlin, so that daylight saving time shows: it began on 31 March 2024 at 02:00.
class DateTexts : public testing::Test {
protected:
    void SetUp() override {
        NSLocale::setCurrentLocale(NSLocale("en_US"));
        NSTimeZone::setDefaultTimeZone(NSTimeZone::timeZoneWithName("Europe/Berlin"));
    }
    // Both settings belong to the whole process; without this reset they would carry over into
    // later tests.
    void TearDown() override {
        NSLocale::setCurrentLocale(std::nullopt);
        NSTimeZone::setDefaultTimeZone(std::nullopt);
    }

    // Reads the text in the default zone. value() throws on text that doesn't parse, so a slip in
    // the test data fails the test instead of giving some other date.
    static Date local(const char* text) { return Formatter::DateForString(text).value(); }
    static std::string text(Date date) { return FormatDate(date, "yyyy-MM-dd HH:mm:ss"); }
};

TEST_F(DateTexts, AddingCalendarUnitsKeepsTheWallClockTime) {
    // The units in these rows act as 4 year, 8 month, 16 day, 32 hour, 64 minute, 128 second and
    // 256 week. A day missing from the target month falls back to its last one: 31 January plus a
    // month is 29 February in 2024, and 29 February plus a year is 28 February 2025.
    const struct {
        const char* from;
        unsigned unit;
        long amount;
        const char* to;
    } cases[] = {
        {"2024-03-31 10:30:00", 16, -1, "2024-03-30 10:30:00"},  // 23 hours back across the change
        {"2024-03-05 10:30:00", 16, -1, "2024-03-04 10:30:00"},
        {"2024-01-31 10:30:00", 8, 1, "2024-02-29 10:30:00"},
        {"2024-02-29 10:30:00", 4, 1, "2025-02-28 10:30:00"},
        {"2024-03-30 10:30:00", 256, 1, "2024-04-06 10:30:00"},
        {"2024-03-05 23:30:00", 32, 1, "2024-03-06 00:30:00"},
        {"2024-03-05 10:30:00", 64, -31, "2024-03-05 09:59:00"},
        {"2024-03-05 10:30:00", 128, 3600, "2024-03-05 11:30:00"},
    };
    for (const auto& c : cases) {
        // Capturing the error stream in each pass proves that a supported unit prints no warning.
        testing::internal::CaptureStderr();
        EXPECT_EQ(text(dateByAddingCalendarUnits(local(c.from), c.unit, c.amount)), c.to)
            << c.from << " unit " << c.unit << " amount " << c.amount;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
}

TEST_F(DateTexts, AnUnsupportedUnitAddsNothingAndSaysSo) {
    const Date date = local("2024-03-05 10:30:00");
    // The unit is matched as a whole and not as a set of flags: 20 is 16 + 4, both supported
    // alone, yet it is refused.
    for (unsigned unit : {0u, 2u, 3u, 20u, 512u, 8192u, 32768u}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(dateByAddingCalendarUnits(date, unit, 5), date) << unit;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "addCalendar does not support that calendarUnit!\n") << unit;
    }
}

TEST_F(DateTexts, DayAndTimeOfADateAreTakenInTheCurrentZone) {
    const Date late = local("2024-03-05 23:59:58");
    EXPECT_EQ(text(getOnlyDate(late)), "2024-03-05 00:00:00");
    // The time of day is moved to 1 January 1970 of the current zone, so times from different days
    // can be compared.
    EXPECT_EQ(text(getOnlyTime(late)), "1970-01-01 23:59:58");
    // The first hour after midnight local time is still the previous day in UTC.
    EXPECT_EQ(text(getOnlyDate(local("2024-03-06 00:30:00"))), "2024-03-06 00:00:00");
}

TEST_F(DateTexts, UnixTimeCountsSecondsFrom1970InUTC) {
    // Berlin is one hour ahead of UTC in winter, so second 0 shows as 01:00.
    EXPECT_EQ(text(ConvertFromUnixTime(0)), "1970-01-01 01:00:00");
    EXPECT_DOUBLE_EQ(ConvertToUnixTime(local("2024-03-05 15:30:25")), 1709649025.0);
    // A quarter of a second is exact in binary, so a lost fraction can't be confused with
    // rounding.
    EXPECT_DOUBLE_EQ(ConvertToUnixTime(ConvertFromUnixTime(1709649025.25)), 1709649025.25);
}

TEST_F(DateTexts, DisplayTextsFollowTheLocaleAndZone) {
    const Date date = ConvertFromUnixTime(1709649025);  // 2024-03-05 14:30:25 UTC
    EXPECT_EQ(getDateString(date), "Mar 5, 2024");
    // The character before PM is a narrow no-break space (U+202F); an ordinary space would not
    // compare equal.
    EXPECT_EQ(getDateTimeString(date), "Mar 5, 2024, 3:30\u202fPM");
    EXPECT_EQ(getTimeString(date), "3:30:25\u202fPM");
    EXPECT_EQ(getMonthYearString(date), "Mar 2024");
    EXPECT_EQ(getYearString(date), "2024");
    EXPECT_EQ(FormatDate(date, "dd.MM.yyyy HH:mm"), "05.03.2024 15:30");
    EXPECT_EQ(Formatter::FormatDate(date), "2024-03-05");

    // Another locale and zone later in the same process.
    NSLocale::setCurrentLocale(NSLocale("de_DE"));
    NSTimeZone::setDefaultTimeZone(NSTimeZone::timeZoneWithName("America/New_York"));
    // The same date is formatted again, so a formatter kept from the first locale or zone would
    // give itself away here. New York is five hours behind UTC on this day, hence 09:30.
    EXPECT_EQ(getDateString(date), "05.03.2024");
    EXPECT_EQ(getDateTimeString(date), "05.03.2024, 09:30");
    EXPECT_EQ(getTimeString(date), "09:30:25");
    EXPECT_EQ(getMonthYearString(date), "M\u00e4rz 2024");
}

TEST_F(DateTexts, DatesAreReadOnlyFromTextThatMatchesThePatternWhole) {
    EXPECT_EQ(convertFromString("2024-03-05 14:30:25 +0000"), ConvertFromUnixTime(1709649025));
    // 16:30 at +0200 is 14:30 UTC, the same instant as the line above; the offset in the text
    // counts, not the default zone.
    EXPECT_EQ(convertFromString("2024-03-05 16:30:25 +0200"), ConvertFromUnixTime(1709649025));
    EXPECT_EQ(Formatter::DateForString("2024-03-05 15:30:25"), ConvertFromUnixTime(1709649025));
    // Empty text, a missing time, month 13 and trailing text each have to give no date at all, not
    // a partly read or rolled-over one.
    for (const char* bad : {"", "2024-03-05", "2024-13-05 14:30:25", "2024-03-05 14:30:25 trailing", "junk"}) {
        EXPECT_EQ(Formatter::DateForString(bad), std::nullopt) << bad;
        EXPECT_EQ(convertFromString(bad), std::nullopt) << bad;
    }
    EXPECT_EQ(convertFromString("2024-03-05 14:30:25"), std::nullopt) << "the zone is required";
}

}  // namespace
