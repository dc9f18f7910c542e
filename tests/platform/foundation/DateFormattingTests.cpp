/*
 * Checks how dates turn into text and back, by pattern and by style, and how time zones, locales
 * and the calendar behave around them. Most tests fix one known moment and compare exact text, so
 * they depend on the locale and zone data in use. The fixture pins the current locale and default
 * zone for each test and releases them afterwards, since both are shared by the process. The
 * calendar tests build on that fixture and use a formatter to write and read local times, so a
 * fault in formatting shows there as well.
 */
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/NSCalendar.h"
#include "platform/foundation/NSDateFormatter.h"

namespace {

// 2024-03-05 14:30:25 UTC, a Tuesday, in winter time in Europe and America.
constexpr double kTuesday = 1709649025;

// Reports an unknown name but goes on with GMT: a fatal assertion cannot be used in a function
// that returns a value.
NSTimeZone zone(const char* name) {
    auto z = NSTimeZone::timeZoneWithName(name);
    EXPECT_TRUE(z.has_value()) << name;
    return z.value_or(NSTimeZone::GMT());
}

// Locale and zone pinned, so that results do not depend on the machine.
class DateFormatting : public testing::Test {
protected:
    void SetUp() override {
        NSLocale::setCurrentLocale(NSLocale("en_US"));
        NSTimeZone::setDefaultTimeZone(zone("Europe/Berlin"));
    }
    // Passing nothing takes the pin away, so tests outside this fixture do not inherit Berlin or
    // en_US.
    void TearDown() override {
        NSLocale::setCurrentLocale(std::nullopt);
        NSTimeZone::setDefaultTimeZone(std::nullopt);
    }
};

// One moment, in seconds since 1970, and the exact text it must give under the pattern, locale and
// zone.
struct PatternCase {
    const char* pattern;
    const char* locale;
    const char* zone;
    double seconds;
    const char* text;
};

TEST_F(DateFormatting, PatternsFormatAndReadBack) {
    // The moment is the same everywhere but its local day is not: 14:30 UTC on March 5 is 03:30 on
    // March 6 in Auckland, 13 hours ahead. The quoted 'GMT' is plain text and names no zone, so
    // that row reads back correctly through the formatter's own zone.
    const PatternCase cases[] = {
        {"EEE, dd MMM y HH:mm:ss 'GMT'", "en_US", "GMT", 1796880625, "Thu, 10 Dec 2026 05:30:25 GMT"},
        {"yyyy/MM/dd HH:mm", "en_US_POSIX", "Europe/Berlin", kTuesday - 25, "2024/03/05 15:30"},
        {"yyyy-MM-dd HH:mm:ss ZZZ", "en_US_POSIX", "Europe/Berlin", kTuesday, "2024-03-05 15:30:25 +0100"},
        {"yyyy-MM-dd HH:mm:ss ZZZ", "en_US_POSIX", "America/New_York", 1720189825, "2024-07-05 10:30:25 -0400"},
        // The last second before the clocks go forward, and the first after.
        {"yyyy-MM-dd HH:mm:ss ZZZ", "en_US_POSIX", "Europe/Berlin", 1711846799, "2024-03-31 01:59:59 +0100"},
        {"yyyy-MM-dd HH:mm:ss ZZZ", "en_US_POSIX", "Europe/Berlin", 1711846800, "2024-03-31 03:00:00 +0200"},
        {"yyyy/MM/dd HH:mm:ss:SSS", "en_US_POSIX", "UTC", kTuesday + 0.25, "2024/03/05 14:30:25:250"},
        {"yyyy-MM-dd", "en_US_POSIX", "Pacific/Auckland", kTuesday, "2024-03-06"},
        {"dd. MMMM yyyy", "de_DE", "Europe/Berlin", kTuesday, "05. M\u00e4rz 2024"},
        {"EEEE d MMMM", "fr_FR", "Europe/Paris", kTuesday, "mardi 5 mars"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern + std::string(" in ") + c.locale + " " + c.zone);
        NSDateFormatter formatter;
        formatter.setDateFormat(c.pattern);
        formatter.setLocale(NSLocale(c.locale));
        formatter.setTimeZone(zone(c.zone));
        EXPECT_EQ(formatter.stringFromDate(Date{c.seconds}), c.text);
        // Patterns that name the moment fully read back to it.
        if (std::string(c.pattern).find("ss") != std::string::npos) {
            // Looking for "ss" leaves out patterns without seconds, whose text has lost part of
            // the moment. The row with milliseconds must bring back its quarter second too.
            const auto parsed = formatter.dateFromString(c.text);
            ASSERT_TRUE(parsed.has_value());
            EXPECT_DOUBLE_EQ(parsed->secondsSince1970, c.seconds);
        }
    }
}

TEST_F(DateFormatting, TextThatDoesNotMatchReadsAsNothing) {
    NSDateFormatter formatter;
    formatter.setLocale(NSLocale("en_US_POSIX"));
    formatter.setDateFormat("yyyy-MM-dd HH:mm:ss ZZZ");
    // Each text breaks one thing: nothing to read, a missing zone, text left over at the end, a
    // month 13, a February 30, another layout, or bytes that are not UTF-8. Impossible dates must
    // not roll over into the next month or year.
    for (const char* text : {"", "x", "2024-03-05 14:30:25", "2024-03-05 14:30:25 +0100 and more", "2024-13-05 14:30:25 +0100",
                             "2024-02-30 10:00:00 +0000", "2024-03-05T14:30:25+01:00", "\xff\xfe"}) {
        EXPECT_FALSE(formatter.dateFromString(text).has_value()) << text;
    }
    const auto parsed = formatter.dateFromString("2024-03-05 14:30:25 +0100");
    ASSERT_TRUE(parsed.has_value());
    // 14:30:25 at one hour ahead of GMT is 13:30:25 UTC, 3600 seconds before the constant.
    EXPECT_EQ(parsed->secondsSince1970, kTuesday - 3600);

    NSDateFormatter empty;  // neither pattern nor style
    EXPECT_EQ(empty.stringFromDate(Date{kTuesday}), "");
    EXPECT_FALSE(empty.dateFromString("2024").has_value());
}

// Date and time styles are set apart from each other; NoStyle leaves its half out.
struct StyleCase {
    const char* locale;
    const char* zone;
    NSDateFormatterStyle date;
    NSDateFormatterStyle time;
    const char* text;
};

TEST_F(DateFormatting, StylesFollowTheLocale) {
    using S = NSDateFormatterStyle;
    // The en_US times have a narrow no-break space, U+202F, before AM and PM. An ordinary space
    // looks the same in a failure message but does not match.
    const StyleCase cases[] = {
        {"en_US", "GMT", S::ShortStyle, S::NoStyle, "3/5/24"},
        {"en_US", "GMT", S::MediumStyle, S::ShortStyle, "Mar 5, 2024, 2:30\u202fPM"},
        {"en_US", "GMT", S::NoStyle, S::MediumStyle, "2:30:25\u202fPM"},
        {"en_US", "GMT", S::LongStyle, S::NoStyle, "March 5, 2024"},
        {"en_US", "America/New_York", S::FullStyle, S::NoStyle, "Tuesday, March 5, 2024"},
        {"en_US", "America/New_York", S::NoStyle, S::LongStyle, "9:30:25\u202fAM EST"},
        {"en_GB", "Europe/London", S::MediumStyle, S::ShortStyle, "5 Mar 2024, 14:30"},
        {"de_DE", "Europe/Berlin", S::MediumStyle, S::ShortStyle, "05.03.2024, 15:30"},
        {"de_DE", "Europe/Berlin", S::FullStyle, S::NoStyle, "Dienstag, 5. M\u00e4rz 2024"},
        {"fr_FR", "Europe/Paris", S::ShortStyle, S::ShortStyle, "05/03/2024 15:30"},
        {"en_US", "GMT", S::NoStyle, S::NoStyle, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.zone + " " + std::to_string(int(c.date)) + "/" + std::to_string(int(c.time)));
        NSDateFormatter formatter;
        formatter.setLocale(NSLocale(c.locale));
        formatter.setTimeZone(zone(c.zone));
        formatter.setDateStyle(c.date);
        formatter.setTimeStyle(c.time);
        EXPECT_EQ(formatter.stringFromDate(Date{kTuesday}), c.text);
    }
}

// Pattern and style replace each other. A style can be read back as the locale's pattern, and
// setting a pattern puts the date style back to NoStyle, so the style set afterwards takes effect
// again.
TEST_F(DateFormatting, TheLastOfPatternAndStyleWins) {
    NSDateFormatter formatter;
    formatter.setDateStyle(NSDateFormatterStyle::MediumStyle);
    EXPECT_EQ(formatter.dateFormat(), "MMM d, y");
    formatter.setDateFormat("yyyy");
    EXPECT_EQ(formatter.stringFromDate(Date{kTuesday}), "2024");
    EXPECT_EQ(formatter.dateStyle(), NSDateFormatterStyle::NoStyle);
    formatter.setDateStyle(NSDateFormatterStyle::ShortStyle);
    EXPECT_EQ(formatter.stringFromDate(Date{kTuesday}), "3/5/24");
}

TEST_F(DateFormatting, NewFormattersTakeThePinnedLocaleAndZone) {
    // No locale or zone is passed, so the text shows the fixture's pins: 14:30 UTC is 3:30 in the
    // afternoon in Berlin. Changing both pins changes the next call's result, so nothing from the
    // first call may be kept.
    EXPECT_EQ(NSDateFormatter::localizedStringFromDate(Date{kTuesday}, NSDateFormatterStyle::MediumStyle,
                                                       NSDateFormatterStyle::ShortStyle),
              "Mar 5, 2024, 3:30\u202fPM");
    NSLocale::setCurrentLocale(NSLocale("de_DE"));
    NSTimeZone::setDefaultTimeZone(NSTimeZone::GMT());
    EXPECT_EQ(NSDateFormatter::localizedStringFromDate(Date{kTuesday}, NSDateFormatterStyle::MediumStyle,
                                                       NSDateFormatterStyle::ShortStyle),
              "05.03.2024, 14:30");
}

TEST_F(DateFormatting, OneFormatterServesManyThreads) {
    NSDateFormatter formatter;
    formatter.setLocale(NSLocale("en_US_POSIX"));
    formatter.setTimeZone(NSTimeZone::GMT());
    // All settings are made before the first thread starts; the threads only format and parse.
    formatter.setDateFormat("yyyy-MM-dd HH:mm:ss");
    std::vector<std::thread> threads;
    // Each thread writes its own element, so no lock is needed, and the counts are read only after
    // every thread has been joined.
    std::vector<int> wrong(8, 0);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i) {
                // Gives each thread its own 300 days, from day 0 up to day 7 * 300 + 299 = 2399,
                // so that a result leaking from one thread to another is a wrong date. Whole
                // seconds are exact in a double, so the dates can be compared directly.
                const Date date{kTuesday + 86400.0 * (t * 300 + i)};
                const auto back = formatter.dateFromString(formatter.stringFromDate(date));
                if (!back || back->secondsSince1970 != date.secondsSince1970) ++wrong[t];
            }
        });
    }
    for (auto& thread : threads) thread.join();
    for (int t = 0; t < 8; ++t) EXPECT_EQ(wrong[t], 0) << "thread " << t;
}

TEST(TimeZone, NamesOffsetsAndDaylightSavingTime) {
    EXPECT_FALSE(NSTimeZone::timeZoneWithName("Nowhere/Atlantis").has_value());
    EXPECT_FALSE(NSTimeZone::timeZoneWithName("").has_value());
    EXPECT_EQ(zone("UTC").secondsFromGMTForDate(Date{kTuesday}), 0);
    EXPECT_EQ(zone("GMT").secondsFromGMTForDate(Date{kTuesday}), 0);

    const NSTimeZone berlin = zone("Europe/Berlin");
    EXPECT_EQ(berlin.secondsFromGMTForDate(Date{kTuesday}), 3600);
    EXPECT_FALSE(berlin.isDaylightSavingTimeForDate(Date{kTuesday}));
    // This moment is in July 2024, when Berlin is two hours ahead; in March, before the change, it
    // was one.
    EXPECT_EQ(berlin.secondsFromGMTForDate(Date{1720189825}), 7200);
    EXPECT_TRUE(berlin.isDaylightSavingTimeForDate(Date{1720189825}));

    // Five and a half hours behind GMT is -19800 seconds. The name built from it, GMT-0530, must
    // lead back to an equal zone although it stands for no place.
    const NSTimeZone fixed = NSTimeZone::timeZoneForSecondsFromGMT(-(5 * 3600 + 30 * 60));
    EXPECT_EQ(fixed.name(), "GMT-0530");
    EXPECT_EQ(fixed.secondsFromGMTForDate(Date{kTuesday}), -(5 * 3600 + 30 * 60));
    EXPECT_EQ(NSTimeZone::timeZoneWithName(fixed.name()), fixed);

    const auto names = NSTimeZone::knownTimeZoneNames();
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_NE(std::find(names.begin(), names.end(), "America/Argentina/Buenos_Aires"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "Europe/Berlin"), names.end());
}

TEST(Locale, SymbolsOfTheLocale) {
    struct Case {
        const char* identifier;
        const char* currency;
        const char* decimal;
    } cases[] = {
        {"en_US", "$", "."}, {"de_DE", "\u20ac", ","}, {"en_GB", "\u00a3", "."}, {"ja_JP", "\uffe5", "."},
    };
    for (const auto& c : cases) {
        // The symbols come from the identifier given here, not from a pinned current locale; this
        // test does not use the fixture.
        const NSLocale locale(c.identifier);
        EXPECT_EQ(locale.currencySymbol(), c.currency) << c.identifier;
        EXPECT_EQ(locale.decimalSeparator(), c.decimal) << c.identifier;
    }
    EXPECT_EQ(NSLocale("de_DE").languageCode(), "de");
    EXPECT_EQ(NSLocale("de_DE").countryCode(), "DE");
}

class Calendar : public DateFormatting {
protected:
    // Made before SetUp runs, so zone and locale are given outright instead of taken from the
    // pinned defaults.
    NSCalendar berlin{zone("Europe/Berlin"), NSLocale("de_DE")};

    // A missing date becomes the word "none", so a calendar call that failed shows up as a plain
    // text mismatch.
    std::string local(std::optional<Date> date) const {
        if (!date) return "none";
        NSDateFormatter formatter;
        formatter.setLocale(NSLocale("en_US_POSIX"));
        formatter.setTimeZone(berlin.timeZone());
        formatter.setDateFormat("yyyy-MM-dd HH:mm:ss");
        return formatter.stringFromDate(*date);
    }
    // Reads a local Berlin time. Text that does not parse throws from value(), which fails the
    // test at once.
    Date at(const char* text) const {
        NSDateFormatter formatter;
        formatter.setLocale(NSLocale("en_US_POSIX"));
        formatter.setTimeZone(berlin.timeZone());
        formatter.setDateFormat("yyyy-MM-dd HH:mm:ss");
        return formatter.dateFromString(text).value();
    }
};

TEST_F(Calendar, SplitsADateInItsZone) {
    // The half second has no field among those checked, and the way back below gives the whole
    // second.
    const NSDateComponents parts = berlin.components(252 | NSCalendarUnitWeekday, Date{kTuesday + 0.5});
    EXPECT_EQ(parts.year, 2024);
    EXPECT_EQ(parts.month, 3);
    EXPECT_EQ(parts.day, 5);
    EXPECT_EQ(parts.hour, 15);
    EXPECT_EQ(parts.minute, 30);
    EXPECT_EQ(parts.second, 25);
    // Weekdays count from Sunday as 1, so Tuesday is 3; the first weekday uses the same count.
    EXPECT_EQ(parts.weekday, 3);
    // The era is marked undefined rather than given a number that could be taken for a real one.
    EXPECT_EQ(parts.era, NSDateComponentUndefined);
    EXPECT_EQ(berlin.firstWeekday(), 2);  // Monday in Germany
    EXPECT_EQ(NSCalendar(NSTimeZone::GMT(), NSLocale("en_US")).firstWeekday(), 1);

    EXPECT_EQ(local(berlin.dateFromComponents(parts)), "2024-03-05 15:30:25");
    NSDateComponents wrong = parts;
    wrong.month = 13;
    // Parts out of range give no date: month 13 does not become January, nor February 30 a day in
    // March.
    EXPECT_FALSE(berlin.dateFromComponents(wrong).has_value());
    wrong = parts;
    wrong.day = 30;
    wrong.month = 2;
    EXPECT_FALSE(berlin.dateFromComponents(wrong).has_value());
}

// Steps of months and years keep the day where they can and otherwise take the month's last one:
// January 31 plus a month is February 29 in 2024, and a year later it is February 28. An hour
// after 01:30 on March 31 the clocks read 03:30, because the hour from 02:00 is skipped.
TEST_F(Calendar, AddsUnits) {
    struct Case {
        const char* from;
        NSCalendarUnit unit;
        long amount;
        const char* to;
    } cases[] = {
        {"2024-03-05 15:30:25", NSCalendarUnitDay, -1, "2024-03-04 15:30:25"},
        {"2024-01-31 10:00:00", NSCalendarUnitMonth, 1, "2024-02-29 10:00:00"},
        {"2024-02-29 10:00:00", NSCalendarUnitYear, 1, "2025-02-28 10:00:00"},
        {"2024-03-05 15:30:25", NSCalendarUnitWeek, 1, "2024-03-12 15:30:25"},
        {"2024-12-31 23:59:59", NSCalendarUnitSecond, 1, "2025-01-01 00:00:00"},
        // Across the change to summer time a day keeps the wall time; hours count real time.
        {"2024-03-30 12:00:00", NSCalendarUnitDay, 1, "2024-03-31 12:00:00"},
        {"2024-03-31 01:30:00", NSCalendarUnitHour, 1, "2024-03-31 03:30:00"},
        {"2024-03-05 15:30:25", NSCalendarUnitMinute, -90, "2024-03-05 14:00:25"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " + " + std::to_string(c.amount) + " of unit " + std::to_string(c.unit));
        EXPECT_EQ(local(berlin.dateByAddingUnit(c.unit, c.amount, at(c.from))), c.to);
    }
    // A weekday is a position in the week and not a length of time, so there is nothing to add;
    // the same goes for a number that is no unit.
    EXPECT_FALSE(berlin.dateByAddingUnit(NSCalendarUnitWeekday, 1, at("2024-03-05 15:30:25")).has_value());
    EXPECT_FALSE(berlin.dateByAddingUnit(NSCalendarUnit(1), 1, at("2024-03-05 15:30:25")).has_value());

    NSDateComponents step;
    step.month = 1;
    step.day = 1;
    step.hour = -2;
    // January 31 plus a month is February 29, a day more is March 1, and two hours less than 10:00
    // is 08:00. Fields left unset add nothing.
    EXPECT_EQ(local(berlin.dateByAddingComponents(step, at("2024-01-31 10:00:00"))), "2024-03-01 08:00:00");
}

TEST_F(Calendar, StartOfDay) {
    // The clocks went forward that morning, so midnight lies 14 real hours before 15:00; taking
    // off the hours shown on the clock would miss it.
    EXPECT_EQ(local(berlin.startOfDayForDate(at("2024-03-31 15:00:00"))), "2024-03-31 00:00:00");
    EXPECT_EQ(local(berlin.startOfDayForDate(at("2024-03-05 00:00:00"))), "2024-03-05 00:00:00");
    // Sao Paulo skipped midnight when summer time began in 2018: the day began at 01:00.
    NSCalendar saoPaulo(zone("America/Sao_Paulo"), NSLocale("pt_BR"));
    const Date noon{1541343600};  // 2018-11-04 13:00 local
    NSDateFormatter formatter;
    formatter.setLocale(NSLocale("en_US_POSIX"));
    formatter.setTimeZone(saoPaulo.timeZone());
    formatter.setDateFormat("yyyy-MM-dd HH:mm");
    EXPECT_EQ(formatter.stringFromDate(noon), "2018-11-04 13:00");
    // From 13:00 back to 01:00 is 12 hours. The answer is the first moment that exists on that
    // day, which need not read 00:00.
    EXPECT_EQ(formatter.stringFromDate(saoPaulo.startOfDayForDate(noon)), "2018-11-04 01:00");
}

}  // namespace
