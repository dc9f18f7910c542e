// The date kinds: the inline row and its wheel, the countdown, and the row that opens a form
// of wheels and composes their date and time when it closes. English, Berlin time.

#include <gtest/gtest.h>

#include "forms/FormCountdownElement.h"
#include "forms/FormDateEntryTableViewCell.h"
#include "forms/FormDateTimeElement.h"
#include "forms/FormDateTimeInlineElement.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NSDateFormatter.h"
#include "platform/ui/UIDatePicker.h"
#include "platform/ui/UIKeyboard.h"
#include "platform/ui/UILabel.h"
#include "tests/forms/FormScreenTesting.h"
#include "tests/forms/FormTesting.h"

namespace {

// Follows a date from a form element to its row's text and to the wheel that serves as the row's
// keyboard, and back again when the wheel moves. The fixture fixes locale, time zone and clock, so
// results can be compared as exact text, and converts between dates and strings with at and text.
// Tests show a form, tap a row, move a wheel with turn or by setting its element's date, and then
// read element and cell. For a row that opens a form of wheels, driver->back() is the step that
// composes the new date.
class FormDateTest : public FormScreenTest {
protected:
    void SetUp() override {
        FormScreenTest::SetUp();
        NSLocale::setCurrentLocale(NSLocale("en_US"));
        NSTimeZone::setDefaultTimeZone(NSTimeZone::timeZoneWithName("Europe/Berlin"));
        // Comes after the time zone is set because at reads its text in the default zone: 15:05 in
        // Berlin on this winter day is 14:05 UTC.
        Clock::pin(at("2024-03-05 15:05:00"));
    }
    void TearDown() override {
        FormScreenTest::TearDown();
        // Locale and zone are settings of the whole process; without this, later tests would run
        // in English and Berlin time.
        NSLocale::setCurrentLocale(std::nullopt);
        NSTimeZone::setDefaultTimeZone(std::nullopt);
    }
    // The result is dereferenced without a check, so the text has to match the pattern exactly,
    // seconds included.
    static Date at(const std::string& text) {
        NSDateFormatter formatter;
        formatter.setDateFormat("yyyy-MM-dd HH:mm:ss");
        return *formatter.dateFromString(text);
    }
    static std::string text(Date date) {
        NSDateFormatter formatter;
        formatter.setDateFormat("yyyy-MM-dd HH:mm:ss");
        return formatter.stringFromDate(date);
    }
    // Gives null when the row's cell is of another kind, so a test should assert on it or expect a
    // date row.
    std::shared_ptr<FormDateEntryTableViewCell> dateCell(const FormElement& element) {
        return std::dynamic_pointer_cast<FormDateEntryTableViewCell>(cellOf(element));
    }
    // The wheel the row put up as its keyboard.
    UIDatePicker* wheel(const FormElement& element) {
        // Null means that the row has no date cell or that its text field has no date picker as
        // input view, as before the first tap. The pointer does not own the picker, so it should
        // not be used after the row has let the wheel go.
        auto cell = dateCell(element);
        return cell ? dynamic_cast<UIDatePicker*>(cell->textField()->inputView().get()) : nullptr;
    }
    // Turns a wheel of the picker one row down with a tap, as a person does; `column` is the
    // x of the wheel as a fraction of the picker's width.
    void turn(UIDatePicker& picker, double column, int rows = 1) {
        for (int i = 0; i < rows; ++i) {
            const CGRect frame = picker.convertRectToView(picker.bounds(), nullptr);
            // A tap 32 points below the middle lands on the next value, which the wheel then
            // selects. With a picker 320 wide at x 0, column 0.75 taps at x 240. A failed tap ends
            // this helper only, not the calling test.
            ASSERT_TRUE(driver->tapAt(frame.origin.x + frame.size.width * column, CGRectGetMidY(frame) + 32));
        }
    }
};

TEST_F(FormDateTest, TheInlineRowShowsTheDateInTheStylesOfItsModeOrItsOwnFormat) {
    const Date date = at("2024-03-05 15:05:00");
    struct Case {
        std::int64_t mode;
        NSDateFormatterStyle dateStyle, timeStyle;
    };
    // Mode 0 shows the time, mode 1 the date and mode 2 both. The expected text comes from a
    // formatter with the same styles, so the locale's exact wording and spacing need not be
    // written out here.
    for (const Case& c : {Case{0, NSDateFormatterStyle::NoStyle, NSDateFormatterStyle::ShortStyle},
                          Case{1, NSDateFormatterStyle::MediumStyle, NSDateFormatterStyle::NoStyle},
                          Case{2, NSDateFormatterStyle::MediumStyle, NSDateFormatterStyle::ShortStyle}}) {
        SCOPED_TRACE(c.mode);
        auto element = std::make_shared<FormDateTimeInlineElement>("When", date, c.mode);
        show(rootOf({sectionOf({element})}));
        NSDateFormatter expected;
        expected.setDateStyle(c.dateStyle);
        expected.setTimeStyle(c.timeStyle);
        EXPECT_EQ(dateCell(*element)->detailTextLabel()->text(), expected.stringFromDate(date));
        EXPECT_EQ(dateCell(*element)->textLabel()->text(), "When");
    }

    auto custom = std::make_shared<FormDateTimeInlineElement>("When", date, 1);
    // The row's own format wins over its mode: mode 1 alone would leave out the time, yet 15:05 is
    // expected below.
    custom->setCustomDateFormat("yyyy-MM-dd HH:mm");
    auto centred = std::make_shared<FormDateTimeInlineElement>("Hidden title", date, 1);
    centred->setCustomDateFormat("yyyy-MM-dd HH:mm");
    centred->setCenterLabel(true);
    show(rootOf({sectionOf({custom, centred})}));
    EXPECT_EQ(dateCell(*custom)->detailTextLabel()->text(), "2024-03-05 15:05");
    EXPECT_EQ(dateCell(*centred)->centeredLabel()->text(), "2024-03-05 15:05");
    EXPECT_EQ(dateCell(*centred)->textLabel()->text(), "") << "a centred value takes the title's place";
}

TEST_F(FormDateTest, TappingTheRowRaisesTheWheelAndTurningItUpdatesTheRow) {
    auto element = std::make_shared<FormDateTimeInlineElement>("Start", at("2024-03-05 15:05:00"), 0);
    std::vector<std::string> heard;
    // The callback receives the base type, and the cast is valid because only this inline element
    // registers it.
    element->setOnValueChanged([&](FormElement& changed) {
        heard.push_back(text(static_cast<FormDateTimeInlineElement&>(changed).dateValue()));
    });
    show(rootOf({sectionOf({element})}), "iphone");

    ASSERT_TRUE(driver->tap("Start"));
    UIDatePicker* picker = wheel(*element);
    ASSERT_TRUE(picker) << "the wheel is the row's keyboard";
    // The cell's text field takes the focus, and not the cell, because the wheel is that field's
    // input view.
    EXPECT_EQ(firstResponder(), dateCell(*element)->textField());
    EXPECT_TRUE(driver->window().keyboard().isVisible());
    EXPECT_EQ(picker->datePickerMode(), UIDatePickerMode::Time);
    // The wheel gets the full date although it shows only a time; this is what lets the day
    // survive when the minutes are turned.
    EXPECT_EQ(text(picker->date()), "2024-03-05 15:05:00");
    EXPECT_TRUE(dateCell(*element)->isSelected());

    turn(*picker, 0.75);  // the minutes wheel
    EXPECT_EQ(text(element->dateValue()), "2024-03-05 15:06:00");
    // One turn must be reported exactly once, with the new value already in the element when the
    // callback runs.
    EXPECT_EQ(heard, std::vector<std::string>{"2024-03-05 15:06:00"});
    NSDateFormatter shortTime;
    shortTime.setTimeStyle(NSDateFormatterStyle::ShortStyle);
    EXPECT_EQ(dateCell(*element)->detailTextLabel()->text(), shortTime.stringFromDate(element->dateValue()));
    driver->snap("forms-date-wheel-iphone.png");

    ASSERT_TRUE(dateCell(*element)->textField()->resignFirstResponder());
    driver->settle();
    EXPECT_FALSE(dateCell(*element)->isSelected());
    EXPECT_EQ(dateCell(*element)->pickerView(), nullptr) << "the cell lets the wheel go";
}

TEST_F(FormDateTest, TheInlineValueCountsFromNowAndTicksStandForTheDate) {
    FormDateTimeInlineElement element;
    // The text is the time from now until the date. The pinned clock makes it exact: 90 seconds
    // give 00:01:30, and 3 * 3600 + 59 = 10859 seconds give 03:00:59.
    element.setDateValue(Date{Clock::now().secondsSince1970 + 90});
    EXPECT_EQ(element.textValue(), "00:01:30");
    element.setDateValue(Date{Clock::now().secondsSince1970 + 3 * 3600 + 59});
    EXPECT_EQ(element.textValue(), "03:00:59");

    // Ticks are seconds since 1970, so 86400 is the start of 2 January 1970 in UTC.
    element.setTicksValue(86400.0);
    EXPECT_EQ(element.dateValue().secondsSince1970, 86400);
    element.setTicksValue(std::nullopt);
    EXPECT_EQ(element.ticksValue(), 86400) << "nil changes nothing";

    Value record{Dictionary()};
    element.setKey("when");
    element.fetchValueIntoObject(record);
    // The fetch stores a date under the element's key, and not the bare number of ticks.
    EXPECT_EQ(record.asDictionary().find("when")->asDate().secondsSince1970, 86400);
}

TEST_F(FormDateTest, TheCountdownStoresTheDialledDurationAndRefusesADate) {
    auto countdown = std::make_shared<FormCountdownElement>();
    countdown->setTitle("Timer");
    show(rootOf({sectionOf({countdown})}), "iphone");
    EXPECT_EQ(dateCell(*countdown)->detailTextLabel()->text(), "0 mins");

    ASSERT_TRUE(driver->tap("Timer"));
    UIDatePicker* picker = wheel(*countdown);
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->datePickerMode(), UIDatePickerMode::CountDownTimer);
    turn(*picker, 0.25);     // one hour
    turn(*picker, 0.75, 5);  // five minutes
    // One hour and five minutes: 3600 + 5 * 60 = 3900 seconds. A countdown's ticks are a duration,
    // unlike the inline row's, which count from 1970.
    EXPECT_EQ(countdown->ticksValue(), 3900);
    EXPECT_EQ(dateCell(*countdown)->detailTextLabel()->text(), "1 hrs, 5 mins");
    // The date is derived as now plus the duration; the two sides can be equal only because the
    // clock stands still.
    EXPECT_EQ(countdown->dateValue().secondsSince1970, Clock::now().secondsSince1970 + 3900);

    const std::string log = stderrOf([&] { countdown->setDateValue(at("2030-01-01 00:00:00")); });
    EXPECT_EQ(log, "Don't set the date on the FormCountdownElement\n");
    // A refused date must leave the dialled duration as it was.
    EXPECT_EQ(countdown->ticksValue(), 3900);

    // Seconds are cut off and not rounded, so 59 gives 0 minutes, and hours are named only from
    // one hour up. They do not roll over into days: 26 * 3600 + 61 seconds are 26 hours and 1
    // minute.
    EXPECT_EQ(FormDateEntryTableViewCell::formatInterval(59), "0 mins");
    EXPECT_EQ(FormDateEntryTableViewCell::formatInterval(3600), "1 hrs, 0 mins");
    EXPECT_EQ(FormDateEntryTableViewCell::formatInterval(26 * 3600 + 61), "26 hrs, 1 mins");
}

TEST_F(FormDateTest, ADateRowMadeWithATitleAndDateOpensNothingUntilItHasAMode) {
    auto element = std::make_shared<FormDateTimeElement>("Due", at("2024-03-05 15:05:00"));
    show(rootOf({sectionOf({element})}), "iphone");
    NSDateFormatter both;
    both.setDateStyle(NSDateFormatterStyle::MediumStyle);
    both.setTimeStyle(NSDateFormatterStyle::ShortStyle);
    EXPECT_EQ(cellOf(*element)->detailTextLabel()->text(), both.stringFromDate(element->dateValue().value()));
    ASSERT_TRUE(driver->tap("Due"));
    // The tap finds the row but pushes nothing, so the depth stays at 1, even though the row
    // already shows both date and time.
    EXPECT_EQ(driver->navigationStack().size(), 1u);

    // The mode takes effect on the form already on screen, without showing it again: mode 2
    // supplies both wheels, and the same tap now pushes their form.
    element->setMode(2);
    ASSERT_TRUE(driver->tap("Due"));
    ASSERT_EQ(driver->navigationStack().size(), 2u);
    EXPECT_TRUE(element->elementWithKey("date") && element->elementWithKey("time"));
}

TEST_F(FormDateTest, ClosingTheWheelsComposesTheDateOfOneWithTheTimeOfTheOther) {
    auto element = std::make_shared<FormDateTimeElement>();
    element->setTitle("Due");
    element->setDateValue(at("2024-03-05 15:05:00"));
    show(rootOf({sectionOf({element})}), "iphone");
    ASSERT_TRUE(driver->tap("Due"));
    ASSERT_EQ(driver->navigationStack().size(), 2u);
    driver->snap("forms-date-wheels-iphone.png");

    auto dateWheel = std::dynamic_pointer_cast<FormDateTimeInlineElement>(element->elementWithKey("date"));
    auto timeWheel = std::dynamic_pointer_cast<FormDateTimeInlineElement>(element->elementWithKey("time"));
    ASSERT_TRUE(dateWheel && timeWheel);
    EXPECT_EQ(dateWheel->mode(), 1);
    EXPECT_EQ(timeWheel->mode(), 0);
    // The date wheel moves to the 20th, the time wheel to 09:30 of some other day.
    dateWheel->setDateValue(at("2024-03-20 23:59:00"));
    // Each wheel also carries a part that must be dropped: 23:59 from the date wheel and the last
    // day of 1999 from the time wheel. Nothing is composed until the form is left by going back.
    timeWheel->setDateValue(at("1999-12-31 09:30:00"));
    ASSERT_TRUE(driver->back());
    EXPECT_EQ(text(element->dateValue().value()), "2024-03-20 09:30:00");
    EXPECT_EQ(text(dateWheel->dateValue()), "2024-03-20 09:30:00") << "the wheels follow the new date";
}

TEST_F(FormDateTest, AWheelMissingFromTheChildKeepsThatPartOfTheDate) {
    // A time-only child (mode 2 with its date wheel taken away) and a date-only one (mode 1,
    // whose time is the current time).
    auto both = std::make_shared<FormDateTimeElement>();
    both->setTitle("Both");
    both->setDateValue(at("2024-03-05 15:05:00"));
    FormSectionPtr wheels = both->getSectionForIndex(0);
    ASSERT_TRUE(wheels);
    // Holds the remaining wheels while the section is emptied, so that they live on and can be put
    // back in their old order.
    std::vector<FormElementPtr> kept;
    for (const FormElementPtr& wheel : wheels->elements())
        if (wheel->key() != "date") kept.push_back(wheel);
    wheels->removeAllElements();
    for (const FormElementPtr& wheel : kept) wheels->addElement(wheel);

    auto dateOnly = std::make_shared<FormDateTimeElement>();
    dateOnly->setTitle("Day");
    dateOnly->setMode(1);
    dateOnly->setDateValue(at("2024-01-01 08:00:00"));
    show(rootOf({sectionOf({both, dateOnly})}), "iphone");

    ASSERT_TRUE(driver->tap("Both"));
    std::dynamic_pointer_cast<FormDateTimeInlineElement>(both->elementWithKey("time"))->setDateValue(at("2000-01-01 07:45:00"));
    ASSERT_TRUE(driver->back());
    // With no date wheel the day stays 5 March, and the time wheel's own day in 2000 is ignored.
    EXPECT_EQ(text(both->dateValue().value()), "2024-03-05 07:45:00");

    ASSERT_TRUE(driver->tap("Day"));
    EXPECT_FALSE(dateOnly->elementWithKey("time"));
    std::dynamic_pointer_cast<FormDateTimeInlineElement>(dateOnly->elementWithKey("date"))->setDateValue(at("2024-02-29 08:00:00"));
    ASSERT_TRUE(driver->back());
    // Eleven characters are the date and the space after it, so substr(11) leaves the pinned
    // clock's 15:05:00. The 08:00 held by both the old date and the wheel must not come through.
    EXPECT_EQ(text(dateOnly->dateValue().value()), "2024-02-29 " + text(Clock::now()).substr(11)) << "the time of closing";
}

TEST_F(FormDateTest, AModeWithNoWheelsLogsAndKeepsTheDate) {
    auto element = std::make_shared<FormDateTimeElement>();
    element->setTitle("Odd");
    element->setDateValue(at("2024-03-05 15:05:00"));
    element->setMode(3);
    show(rootOf({sectionOf({element})}), "iphone");
    ASSERT_TRUE(driver->tap("Odd"));
    // Unlike a row that has no mode yet, mode 3 does open a form, only one without usable wheels.
    ASSERT_EQ(driver->navigationStack().size(), 2u);
    // Only the way back is captured, since the message comes when the date would be composed. The
    // whole log is compared, so nothing else may be written then, and the date must stay as it
    // was.
    const std::string log = stderrOf([&] { ASSERT_TRUE(driver->back()); });
    EXPECT_EQ(log, "This control was not created to handle this time of UIDatePickerMode\n");
    EXPECT_EQ(text(element->dateValue().value()), "2024-03-05 15:05:00");
}

}  // namespace
