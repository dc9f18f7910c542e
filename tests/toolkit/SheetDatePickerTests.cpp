// The date picker: the event-log road's Today and Yesterday buttons, count-down durations,
// the wheel followed through Cancel, and which of block and target hears Done.

#include <gtest/gtest.h>

#include "platform/foundation/NSDateFormatter.h"
#include "platform/foundation/NSException.h"
#include "tests/toolkit/SheetPickerTesting.h"
#include "toolkit/SheetDatePicker.h"

namespace {

class SheetDatePickerTest : public SheetPickerFixture {
protected:
    void SetUp() override {
        SheetPickerFixture::SetUp();
        NSTimeZone::setDefaultTimeZone(NSTimeZone::timeZoneWithName("Europe/Berlin"));
    }
    void TearDown() override {
        Clock::unpin();
        NSTimeZone::setDefaultTimeZone(std::nullopt);
        SheetPickerFixture::TearDown();
    }
    static std::string day(Date date) {
        NSDateFormatter formatter;
        formatter.setDateFormat("yyyy-MM-dd");
        return formatter.stringFromDate(date);
    }
    static Date at(const std::string& text) {
        NSDateFormatter formatter;
        formatter.setDateFormat("yyyy-MM-dd HH:mm:ss");
        return *formatter.dateFromString(text);
    }
    UIDatePicker* wheel(const SheetDatePicker& picker) { return dynamic_cast<UIDatePicker*>(picker.pickerView().get()); }
};

TEST_F(SheetDatePickerTest, YesterdayThenDoneGivesTheDayBeforeTheOpeningDayAfterMidnightHasPassed) {
    start("iphone");
    Clock::pin(at("2024-03-10 23:59:30"));
    std::vector<Value> chosen;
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
    for (const auto& item : picker->toolbar()->items())
        items.push_back(item->isFlexibleSpace() ? "flexible" : item->customView() ? "title" : item->title());
    EXPECT_EQ(items, (std::vector<std::string>{"Today", "Yesterday", "flexible", "title", "flexible", "Done"}));

    ASSERT_TRUE(driver->tap("Today"));
    EXPECT_EQ(day(picker->selectedDate()), "2024-03-10");
    Clock::advance(120);  // the panel stays open past midnight
    ASSERT_TRUE(driver->tap("Yesterday"));
    EXPECT_TRUE(picker->actionSheet() && picker->actionSheet()->presented()) << "a value button keeps the panel open";
    EXPECT_TRUE(chosen.empty()) << "only Done reports";
    driver->snap("picker-date-iphone.png");
    ASSERT_TRUE(driver->tap("Done"));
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
    picker->setCountDownDuration(5400);
    picker->addCustomButtonWithTitle("Noon", Value(at("2024-03-10 12:00:00")));
    picker->showSheetPicker();
    driver->settle();
    ASSERT_TRUE(driver->tap("Noon"));
    EXPECT_EQ(picker->countDownDuration(), 5400);

    // One row down on the minutes wheel: half past one becomes 1:31.
    const CGRect frame = wheel(*picker)->convertRectToView(wheel(*picker)->bounds(), nullptr);
    ASSERT_TRUE(driver->tapAt(CGRectGetMaxX(frame) * 0.75, CGRectGetMidY(frame) + 32));
    ASSERT_TRUE(driver->tap("Done"));
    ASSERT_EQ(chosen.size(), 1u);
    ASSERT_TRUE(chosen[0].isDouble()) << "seconds, not a date";
    EXPECT_EQ(chosen[0].asDouble(), 5460);
}

TEST_F(SheetDatePickerTest, TheWheelIsFollowedThroughCancelAndBlocksGoBeforeTargets) {
    start("ipad");
    std::vector<std::string> heard;
    auto picker = SheetDatePicker::initWithTitle("Since", UIDatePickerMode::Date, at("2024-03-10 08:00:00"), caller,
                                                 "picked:origin:", originValue(), "cancelled:");
    picker->setOnActionSheetCancel([&](SheetDatePicker&) { heard.push_back("cancel block"); });
    picker->showSheetPicker();
    driver->settle();
    driver->snap("picker-date-ipad.png");
    // The day wheel one row down: the 11th.
    const CGRect frame = wheel(*picker)->convertRectToView(wheel(*picker)->bounds(), nullptr);
    ASSERT_TRUE(driver->tapAt(CGRectGetMidX(frame), CGRectGetMidY(frame) + 32));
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
    EXPECT_EQ(caller->calls[0].argument[1].asObjectOf<UIButton>(), origin);
}

TEST_F(SheetDatePickerTest, DoneWithoutABlockOrAnAnsweringTargetRaises) {
    start("iphone");
    for (const std::string& action : {std::string("nothing:"), std::string()}) {
        auto picker = SheetDatePicker::initWithTitle("Since", UIDatePickerMode::Date, Clock::now(), caller, action, originValue());
        picker->showSheetPicker();
        try {
            picker->actionPickerDone();
            ADD_FAILURE() << "nothing raised";
        } catch (const NSException& e) {
            EXPECT_EQ(e.reason(), "Invalid target/action ( PickerCaller / " + (action.empty() ? std::string("(null)") : action) +
                                      " ) combination used for SheetPicker");
        }
        picker->dismissPicker();
        driver->settle();
    }
}

}  // namespace
