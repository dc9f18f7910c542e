// The date picker: the event-log road's Today and Yesterday buttons, count-down durations,
// the wheel followed through Cancel, and which of block and target hears Done.

#include <gtest/gtest.h>

#include "platform/foundation/NSDateFormatter.h"
#include "platform/foundation/NSException.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/UIDevice.h"
#include "tests/toolkit/SheetPickerTesting.h"
#include "toolkit/SheetDatePicker.h"

namespace {

// Opens a date picker in a driven window, taps it as a person would and checks what comes back
// through the block or the target. A test first calls start() for a device, builds the picker with
// its limits, calendar or extra buttons, shows it and lets the driver settle, because taps and
// measurements need the panel in place. The default time zone is fixed to Berlin, so texts turn
// into the same moments and days on any machine. That zone and the pinned clock are shared by the
// whole program and are put back after each test.
class SheetDatePickerTest : public SheetPickerFixture {
protected:
    void SetUp() override {
        SheetPickerFixture::SetUp();
        NSTimeZone::setDefaultTimeZone(NSTimeZone::timeZoneWithName("Europe/Berlin"));
    }
    // Undoes the set-up in reverse order, the base fixture last. It also runs after a failed
    // ASSERT, and it unpins the clock whether or not the test pinned it.
    void TearDown() override {
        Clock::unpin();
        NSTimeZone::setDefaultTimeZone(std::nullopt);
        SheetPickerFixture::TearDown();
    }
    // Reads the date in the default time zone, so two moments of one Berlin day compare equal.
    static std::string day(Date date) {
        NSDateFormatter formatter;
        formatter.setDateFormat("yyyy-MM-dd");
        return formatter.stringFromDate(date);
    }
    static Date at(const std::string& text) {
        NSDateFormatter formatter;
        formatter.setDateFormat("yyyy-MM-dd HH:mm:ss");
        // The text has to match the format exactly, since the result is dereferenced without a
        // check.
        return *formatter.dateFromString(text);
    }
    // Gives null when the picker's view is not a date wheel. The pointer is borrowed from the
    // picker and is good only while the picker keeps that view.
    UIDatePicker* wheel(const SheetDatePicker& picker) { return dynamic_cast<UIDatePicker*>(picker.pickerView().get()); }
};

TEST_F(SheetDatePickerTest, YesterdayThenDoneGivesTheDayBeforeTheOpeningDayAfterMidnightHasPassed) {
    start("iphone");
    // Half a minute before midnight, so that the day can change while the panel is open.
    Clock::pin(at("2024-03-10 23:59:30"));
    std::vector<Value> chosen;
    // Read once, so both buttons and the preset stem from the same moment.
    const Date opened = Clock::now();
    // The event-log road: an empty title, Today and Yesterday, no Cancel.
    auto picker = SheetDatePicker::initWithTitle("", UIDatePickerMode::Date, Date{opened.secondsSince1970 - 86400},
                                                 [&](SheetDatePicker&, const Value& value, const Value& from) {
                                                     chosen.push_back(value);
                                                     EXPECT_EQ(from.asObjectOf<UIButton>(), origin);
                                                 },
                                                 {}, originValue());
    picker->addCustomButtonWithTitle("Today", Value(opened));
    picker->addCustomButtonWithTitle("Yesterday", Value(Date{opened.secondsSince1970 - 86400}));
    picker->setHideCancel(true);
    picker->showSheetPicker();
    driver->settle();
    std::vector<std::string> items;
    // A flexible space is told apart first; of the other items, one with a custom view is the
    // title and the rest are buttons.
    for (const auto& item : picker->toolbar()->items())
        items.push_back(item->isFlexibleSpace() ? "flexible" : item->customView() ? "title" : item->title());
    // The empty title still takes its place between the two flexible spaces.
    EXPECT_EQ(items, (std::vector<std::string>{"Today", "Yesterday", "flexible", "title", "flexible", "Done"}));

    ASSERT_TRUE(driver->tap("Today"));
    EXPECT_EQ(day(picker->selectedDate()), "2024-03-10");
    // 23:59:30 plus 120 seconds is 00:01:30 on the 11th. A Yesterday worked out at the tap would
    // now give the 10th; the value fixed at opening gives the 9th.
    Clock::advance(120);  // the panel stays open past midnight
    ASSERT_TRUE(driver->tap("Yesterday"));
    EXPECT_TRUE(picker->actionSheet() && picker->actionSheet()->presented()) << "a value button keeps the panel open";
    EXPECT_TRUE(chosen.empty()) << "only Done reports";
    driver->snap("picker-date-iphone.png");
    ASSERT_TRUE(driver->tap("Done"));
    // ASSERT, because chosen[0] is read next and must exist.
    ASSERT_EQ(chosen.size(), 1u);
    ASSERT_TRUE(chosen[0].isDate());
    EXPECT_EQ(day(chosen[0].asDate()), "2024-03-09");
}

TEST_F(SheetDatePickerTest, CountDownDoneGivesTheWheelsSecondsAndValueButtonsDoNothing) {
    start("iphone");
    std::vector<Value> chosen;
    auto picker = SheetDatePicker::initWithTitle("Timer", UIDatePickerMode::CountDownTimer, Clock::now(),
                                                 [&](SheetDatePicker&, const Value& value, const Value&) { chosen.push_back(value); },
                                                 {}, originValue());
    // 5400 seconds are one hour and thirty minutes.
    picker->setCountDownDuration(5400);
    picker->addCustomButtonWithTitle("Noon", Value(at("2024-03-10 12:00:00")));
    picker->showSheetPicker();
    driver->settle();
    // The button carries a date, which means nothing to a duration, so the tap must leave the 5400
    // seconds alone.
    ASSERT_TRUE(driver->tap("Noon"));
    EXPECT_EQ(picker->countDownDuration(), 5400);

    // One row down on the minutes wheel: half past one becomes 1:31.
    const CGRect frame = wheel(*picker)->convertRectToView(wheel(*picker)->bounds(), nullptr);
    // Three quarters across falls on the minutes, the right one of the two wheels, and 32 points
    // below the middle falls on the next row.
    ASSERT_TRUE(driver->tapAt(CGRectGetMaxX(frame) * 0.75, CGRectGetMidY(frame) + 32));
    ASSERT_TRUE(driver->tap("Done"));
    ASSERT_EQ(chosen.size(), 1u);
    ASSERT_TRUE(chosen[0].isDouble()) << "seconds, not a date";
    // 5400 + 60: one row of the minutes wheel is one minute.
    EXPECT_EQ(chosen[0].asDouble(), 5460);
}

TEST_F(SheetDatePickerTest, TheWheelIsFollowedThroughCancelAndBlocksGoBeforeTargets) {
    start("ipad");
    std::vector<std::string> heard;
    // Built with a target and actions in place of blocks; the cancel block is added afterwards and
    // so competes with the cancel action.
    auto picker = SheetDatePicker::initWithTitle("Since", UIDatePickerMode::Date, at("2024-03-10 08:00:00"), caller,
                                                 "picked:origin:", originValue(), "cancelled:");
    picker->setOnActionSheetCancel([&](SheetDatePicker&) { heard.push_back("cancel block"); });
    picker->showSheetPicker();
    driver->settle();
    driver->snap("picker-date-ipad.png");
    // The day wheel (after the month's) one row down: the 11th.
    UIPickerView* wheels = wheel(*picker)->pickerView();
    const CGRect frame = wheels->convertRectToView(wheels->bounds(), nullptr);
    // The whole month column plus half the day column, so the tap lands in the middle of the days.
    const double dayMiddle = wheels->rowSizeForComponent(0).width + wheels->rowSizeForComponent(1).width / 2;
    ASSERT_TRUE(driver->tapAt(frame.origin.x + dayMiddle, CGRectGetMidY(frame) + 32));
    EXPECT_EQ(day(picker->selectedDate()), "2024-03-11");
    ASSERT_TRUE(driver->tap("Cancel"));
    EXPECT_EQ(heard, std::vector<std::string>{"cancel block"});
    EXPECT_TRUE(caller->calls.empty()) << "the block took precedence over the cancel action";
    EXPECT_EQ(day(picker->selectedDate()), "2024-03-11") << "still readable after the panel closed";

    // Without a done block the target hears the date and the origin.
    picker->showSheetPicker();
    driver->settle();
    ASSERT_TRUE(driver->tap("Done"));
    ASSERT_EQ(caller->calls.size(), 1u);
    EXPECT_EQ(day(caller->calls[0].argument[0].asDate()), "2024-03-11");
    // The first argument is the value and the second the button that the picker was opened from.
    EXPECT_EQ(caller->calls[0].argument[1].asObjectOf<UIButton>(), origin);
}

TEST_F(SheetDatePickerTest, DoneReportsThePresetAsTheWheelKeepsItWithinTheLimits) {
    start("ipad");
    Clock::pin(at("2024-03-10 12:00:00"));
    const double oneDay = 86400;
    std::vector<Value> chosen;
    // Ten days before 10 March 2024 is 29 February, well below the minimum set next.
    auto picker = SheetDatePicker::initWithTitle("Since", UIDatePickerMode::Date, Date{Clock::now().secondsSince1970 - 10 * oneDay},
                                                 [&](SheetDatePicker&, const Value& value, const Value&) { chosen.push_back(value); },
                                                 {}, originValue());
    // Two days back gives 8 March, the earliest day that the wheel may show. Both limits are set
    // before the wheel is shown.
    picker->setMinimumDate(Date{Clock::now().secondsSince1970 - 2 * oneDay});
    picker->setMaximumDate(Clock::now());
    picker->showSheetPicker();
    driver->settle();
    EXPECT_EQ(day(wheel(*picker)->date()), "2024-03-08");
    ASSERT_TRUE(driver->tap("Done"));
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(day(chosen[0].asDate()), "2024-03-08") << "what the wheel showed, not the preset";
}

TEST_F(SheetDatePickerTest, TheWheelCountsItsDaysInThePickersCalendar) {
    start("iphone");
    // 20:00 in Berlin is already the next morning in Auckland.
    auto picker = SheetDatePicker::initWithTitle("Since", UIDatePickerMode::Date, at("2024-03-10 20:00:00"), caller,
                                                 "picked:origin:", originValue());
    // 20:00 in Berlin is 19:00 UTC and 08:00 on the 11th in Auckland, thirteen hours ahead of UTC
    // in March. The default zone stays Berlin, so only the picker's own calendar can bring the
    // 11th.
    picker->setCalendar(NSCalendar(*NSTimeZone::timeZoneWithName("Pacific/Auckland")));
    picker->showSheetPicker();
    driver->settle();
    UIPickerView* wheels = wheel(*picker)->pickerView();
    // Component 1 is the day; counted in the default zone it would read 10.
    EXPECT_EQ(wheels->titleForRow(wheels->selectedRowInComponent(1), 1), "11");
    EXPECT_EQ(wheel(*picker)->calendar().timeZone().name(), "Pacific/Auckland");
    picker->dismissPicker();
    driver->settle();
}

TEST_F(SheetDatePickerTest, MonthsAndDaysAreShownWholeOnPadAndPhone) {
    for (const char* device : {"ipad", "iphone"}) {
        SCOPED_TRACE(device);
        start(device);
        for (UIDatePickerMode mode : {UIDatePickerMode::Date, UIDatePickerMode::DateAndTime}) {
            auto picker = SheetDatePicker::initWithTitle("", mode, at("2024-09-25 08:00:00"), caller, "picked:origin:", originValue());
            picker->showSheetPicker();
            driver->settle();
            UIPickerView* wheels = wheel(*picker)->pickerView();
            TextStyle style;
            style.font = {"DejaVu Sans", false, 20};
            // The widest name the first wheel shows, with the row's inset on both sides.
            double widest = 0;
            // Stops after 400 rows, as a wheel can have far more than it pays to measure.
            for (std::int64_t row = 0; row < std::min<std::int64_t>(wheels->numberOfRowsInComponent(0), 400); ++row)
                widest = std::max(widest, TextLayout::size(wheels->titleForRow(row, 0), style).width);
            EXPECT_LE(widest + 8, wheels->rowSizeForComponent(0).width) << int(mode);
            double total = 0;
            for (std::int64_t c = 0; c < wheels->numberOfComponents(); ++c) total += wheels->rowSizeForComponent(c).width;
            // The half point leaves room for rounding when the widths are added up.
            EXPECT_LE(total, wheels->bounds().size.width + 0.5);
            if (mode == UIDatePickerMode::Date) driver->snap(std::string("picker-date-months-") + device + ".png");
            picker->dismissPicker();
            driver->settle();
        }
    }
}

// On a notched phone the panel stands above the home indicator's strip, which it fills white,
// and the wheels turn inside the safe area, clear of the corners held sideways: a wheel as tall
// as on the phone, its rows where the phone has them below the Today / Yesterday bar (the first
// case is the measure) and none reaching the strip, held either way, opened so or turned.
TEST_F(SheetDatePickerTest, OnANotchedPhoneTheWheelStandsWholeBetweenItsBarAndTheHomeIndicator) {
    // The panel opens sideways or upright as openedSideways says; turned then changes to the other
    // way while it is open. So true and true, as in notch-turned-upright, ends upright.
    struct Case {
        const char* name;
        const char* device;
        bool openedSideways;
        bool turned;
    };
    const Case cases[] = {
        {"iphone-upright", "iphone", false, false},   {"iphone-sideways", "iphone", true, false},
        {"notch-upright", "iphone-notch", false, false}, {"notch-sideways", "iphone-notch", true, false},
        {"notch-turned-sideways", "iphone-notch", false, true}, {"notch-turned-upright", "iphone-notch", true, true},
    };
    // Empty until the first column of the first case fills it; the later columns, modes and cases
    // are held to that one number.
    std::optional<double> phonesMiddle;  // how far below the bar the chosen row's middle stands
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(c.device);
        const auto hold = [&](bool sideways) {
            UIDevice::currentDevice().setOrientation(sideways ? UIInterfaceOrientation::LandscapeRight : UIInterfaceOrientation::Portrait);
            driver->settle();
        };
        // Set before the picker is shown, so this is the orientation that the panel is first laid
        // out for.
        hold(c.openedSideways);
        for (UIDatePickerMode mode : {UIDatePickerMode::Date, UIDatePickerMode::DateAndTime}) {
            SCOPED_TRACE(int(mode));
            // The event log's sheet: Today and Yesterday in the bar, no title.
            auto picker = SheetDatePicker::initWithTitle("", mode, at("2024-09-25 08:00:00"), caller, "picked:origin:", originValue());
            picker->addCustomButtonWithTitle("Today", Value(at("2024-09-25 08:00:00")));
            picker->addCustomButtonWithTitle("Yesterday", Value(at("2024-09-24 08:00:00")));
            picker->showSheetPicker();
            driver->settle();
            // Turned with the panel already up, so the frames read below come from a fresh layout
            // and not from the opening one.
            if (c.turned) hold(!c.openedSideways);
            const CGRect safe = driver->safeFrame();
            const CGSize screen = driver->window().bounds().size;
            UIPickerView* wheels = wheel(*picker)->pickerView();
            const CGRect bar = picker->toolbar()->convertRectToView(picker->toolbar()->bounds(), nullptr);
            // Starts inside out, so the first column sets both ends and the later ones can only
            // widen the span.
            double left = screen.width, right = 0;
            for (std::int64_t column = 0; column < wheels->numberOfComponents(); ++column) {
                const CGRect shown = wheels->convertRectToView(wheels->componentRect(column), nullptr);
                EXPECT_TRUE(CGRectGetMinX(shown) >= CGRectGetMinX(safe) && CGRectGetMaxX(shown) <= CGRectGetMaxX(safe) + 0.5 &&
                            CGRectGetMaxY(shown) <= CGRectGetMaxY(safe) + 0.5)
                    << "column " << column << " " << testing::PrintToString(shown) << " outside the safe area";
                // A column fitted into the safe area by making it shorter would pass the check
                // above, so its height is compared as well.
                EXPECT_EQ(shown.size.height, wheels->bounds().size.height) << "column " << column << ": squeezed";
                if (!phonesMiddle) phonesMiddle = CGRectGetMidY(shown) - CGRectGetMaxY(bar);
                EXPECT_EQ(CGRectGetMidY(shown) - CGRectGetMaxY(bar), *phonesMiddle) << "column " << column << ": its rows moved up under the bar";
                left = std::min(left, CGRectGetMinX(shown));
                right = std::max(right, CGRectGetMaxX(shown));
            }
            const CGRect panel = panelFrame(*picker);
            EXPECT_LE(CGRectGetMaxY(panel), CGRectGetMaxY(safe)) << "the panel in the home indicator's strip";
            // What the person sees: rows above the strip, none of their text inside it.
            const Bitmap picture = driver->render();
            // Counts dark pixels in the rows [from, to), only across the columns' own span, so ink
            // to either side of the wheels does not matter.
            auto inked = [&](double from, double to) {
                int count = 0;
                for (int y = int(from); y < int(to); ++y)
                    for (int x = int(left); x < int(right); ++x) count += picture.pixel(x, y).r < 235;  // a faded row is a light grey
                return count;
            };
            EXPECT_GT(inked(CGRectGetMaxY(bar), CGRectGetMaxY(safe)), 200) << "the wheels show rows";
            // Where the safe area reaches the bottom of the screen this range is empty and the
            // count is 0.
            EXPECT_EQ(inked(CGRectGetMaxY(safe), screen.height), 0) << "rows in the home indicator's strip";
            if (mode == UIDatePickerMode::Date) driver->snap(std::string("picker-date-") + c.name + ".png");
            picker->dismissPicker();
            driver->settle();
        }
        // The current device is shared between cases, so it is put upright before the next one
        // starts.
        hold(false);
    }
}

TEST_F(SheetDatePickerTest, DoneWithoutABlockOrAnAnsweringTargetRaises) {
    start("iphone");
    // One action that the target does not answer, and one that is empty.
    for (const std::string& action : {std::string("nothing:"), std::string()}) {
        auto picker = SheetDatePicker::initWithTitle("Since", UIDatePickerMode::Date, Clock::now(), caller, action, originValue());
        picker->showSheetPicker();
        try {
            // Called directly and not through a tap, so that the exception arrives in this try.
            picker->actionPickerDone();
            ADD_FAILURE() << "nothing raised";
        } catch (const NSException& e) {
            // An empty action appears in the message as (null).
            EXPECT_EQ(e.reason(), "Invalid target/action ( PickerCaller / " + (action.empty() ? std::string("(null)") : action) +
                                      " ) combination used for SheetPicker");
        }
        // Closes the panel after the raise, so the second pass starts without one left open.
        picker->dismissPicker();
        driver->settle();
    }
}

}  // namespace
