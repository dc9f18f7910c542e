/*
 * Keeps a date, or a separate countdown duration, in step with the rows of a picker view. Setters
 * store the value and showValue turns it into rows; a person's turn comes back through Wheels to
 * wheelChanged, which reads the rows, builds a new value, shows it and sends the action. Rows mean
 * something only together with the mode, the minute interval and dayWheelStart_, so a change to
 * the mode or interval reloads the wheels before the value is shown again.
 */
#include "platform/ui/UIDatePicker.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Clock.h"
#include "platform/foundation/NSDateFormatter.h"
#include "platform/graphics/TextLayout.h"

namespace {

constexpr long kFirstYear = 1900;
// Rows 0 to 200 stand for 1900 to 2100.
constexpr long kYears = 201;
// An odd count leaves 365 days on each side of the middle row.
constexpr long kDayWheelDays = 731;

}  // namespace

// The wheels' data source and delegate: rows and titles for the mode, and the person's turns
// sent back to the picker.
class UIDatePicker::Wheels : public UIPickerViewDataSource, public UIPickerViewDelegate {
public:
    // The owner is a plain pointer because the picker owns this object; a shared one would make a
    // cycle that keeps both alive.
    explicit Wheels(UIDatePicker* owner) : owner_(owner) {}
    UIDatePicker* owner_;

    std::int64_t numberOfComponentsInPickerView(UIPickerView&) override {
        return owner_->mode_ == UIDatePickerMode::Date ? 3 : owner_->mode_ == UIDatePickerMode::DateAndTime ? 3 : 2;
    }

    std::int64_t numberOfRowsInComponent(UIPickerView&, std::int64_t component) override {
        // The interval divides 60, so the rows cover the hour evenly: 15 gives 4 rows, for 0, 15,
        // 30 and 45.
        std::int64_t minutes = 60 / owner_->minuteInterval_;
        switch (owner_->mode_) {
        // The day wheel has 31 rows whatever the month; wheelChanged deals with a day the month
        // lacks.
        case UIDatePickerMode::Date: return component == 0 ? 12 : component == 1 ? 31 : kYears;
        case UIDatePickerMode::Time: return component == 0 ? 24 : minutes;
        case UIDatePickerMode::DateAndTime: return component == 0 ? kDayWheelDays : component == 1 ? 24 : minutes;
        case UIDatePickerMode::CountDownTimer: return component == 0 ? 24 : minutes;
        }
        return 0;
    }

    std::optional<std::string> titleForRow(UIPickerView&, std::int64_t row, std::int64_t component) override {
        NSDateFormatter formatter;
        formatter.setLocale(owner_->locale_);
        formatter.setTimeZone(owner_->timeZone_);
        auto two = [](std::int64_t v) { return (v < 10 ? "0" : "") + std::to_string(v); };
        std::int64_t minuteRow = row * owner_->minuteInterval_;
        switch (owner_->mode_) {
        case UIDatePickerMode::Date:
            if (component == 0) {
                NSDateComponents c;
                // Only the month of this date is shown, so any year would do. Day 1 exists in
                // every month, and noon keeps clear of clock changes around midnight.
                c.year = 2001;
                c.month = long(row + 1);
                c.day = 1;
                c.hour = 12;
                formatter.setDateFormat("MMMM");
                auto d = owner_->calendar().dateFromComponents(c);
                return d ? formatter.stringFromDate(*d) : std::to_string(row + 1);
            }
            return std::to_string(component == 1 ? row + 1 : kFirstYear + row);
        case UIDatePickerMode::Time: return component == 0 ? two(row) : two(minuteRow);
        case UIDatePickerMode::DateAndTime:
            if (component == 0) {
                // Steps by calendar days rather than by 86400 seconds, so a 23 or 25 hour day does
                // not shift the rows after it.
                auto d = owner_->calendar().dateByAddingUnit(NSCalendarUnitDay, long(row), owner_->dayWheelStart_);
                formatter.setDateFormat("EEE MMM d");
                return d ? formatter.stringFromDate(*d) : std::string();
            }
            return component == 1 ? two(row) : two(minuteRow);
        case UIDatePickerMode::CountDownTimer:
            return component == 0 ? std::to_string(row) + " hours" : std::to_string(minuteRow) + " min";
        }
        return std::nullopt;
    }

    // Numbers get the room of their widest value; the wheel of names (months, days) takes the
    // rest, so that its names are shown whole.
    std::optional<double> widthForComponent(UIPickerView& pickerView, std::int64_t component) override {
        auto room = [](const char* widest) {
            TextStyle style;
            style.font = {"DejaVu Sans", false, 20};
            return TextLayout::size(widest, style).width + 24;
        };
        const double width = pickerView.columnsArea().size.width;
        switch (owner_->mode_) {
        case UIDatePickerMode::Date:
            if (component == 1) return room("31");
            if (component == 2) return room("8888");
            // The same room() values are subtracted here as are returned for the number wheels, so
            // the three widths add up to the whole area unless it is too narrow; then the names
            // get 0 rather than a negative width.
            return std::max(0.0, width - room("31") - room("8888"));
        case UIDatePickerMode::DateAndTime:
            if (component > 0) return room("88");
            return std::max(0.0, width - 2 * room("88"));
        default: return std::nullopt;
        }
    }

    void didSelectRow(UIPickerView&, std::int64_t row, std::int64_t component) override { owner_->wheelChanged(row, component); }
};

UIDatePicker::UIDatePicker(CGRect frame)
    : UIControl(frame), date_(Clock::now()), locale_(NSLocale::currentLocale()), timeZone_(NSTimeZone::defaultTimeZone()) {
    setBackgroundColor(UIColor::whiteColor());
    wheels_ = std::make_shared<Wheels>(this);
    picker_ = std::make_shared<UIPickerView>(bounds());
    picker_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    picker_->setDataSource(wheels_);
    picker_->setDelegate(wheels_);
    addSubview(picker_);
    // Has to come before showValue, which counts the day row from dayWheelStart_.
    resetDayWheel();
    showValue();
}

UIDatePicker::~UIDatePicker() = default;

NSCalendar UIDatePicker::calendar() const {
    NSCalendar calendar = calendar_ ? *calendar_ : NSCalendar(timeZone_, locale_);
    // Applied to a calendar that was set as well, so that the rows, titles and conversions share
    // one zone.
    calendar.setTimeZone(timeZone_);
    return calendar;
}

void UIDatePicker::setCalendar(NSCalendar calendar) {
    // Without an explicit zone the picker takes over the calendar's. This reads the calendar, so
    // it must stay ahead of the move below.
    if (!timeZoneSet_) timeZone_ = calendar.timeZone();
    calendar_ = std::move(calendar);
    resetDayWheel();
    picker_->reloadAllComponents();
    showValue();
}

// The date-and-time day wheel runs a year either side of the date shown.
void UIDatePicker::resetDayWheel() {
    dayWheelStart_ = calendar().startOfDayForDate(date_);
    // 731 / 2 is 365 in whole numbers, which puts the date shown on row 365. If the step back
    // fails, the wheel starts at the date itself.
    if (auto d = calendar().dateByAddingUnit(NSCalendarUnitDay, -(kDayWheelDays / 2), dayWheelStart_)) dayWheelStart_ = *d;
}

void UIDatePicker::setDatePickerMode(UIDatePickerMode mode) {
    mode_ = mode;
    resetDayWheel();
    picker_->reloadAllComponents();
    showValue();
}

Date UIDatePicker::clamp(Date date) const {
    // The maximum is tested last, so it wins if the limits are crossed: with minimum 10 and
    // maximum 3, a date of 5 becomes 10 and then 3.
    if (minimumDate_ && date < *minimumDate_) date = *minimumDate_;
    if (maximumDate_ && date > *maximumDate_) date = *maximumDate_;
    return date;
}

void UIDatePicker::setDate(Date date, bool) {
    date_ = clamp(date);
    showValue();
}

void UIDatePicker::setMinimumDate(std::optional<Date> date) {
    minimumDate_ = date;
    // Setting the current date again pulls it inside the new limit and moves the wheels, without
    // sending an action.
    setDate(date_);
}

void UIDatePicker::setMaximumDate(std::optional<Date> date) {
    maximumDate_ = date;
    setDate(date_);
}

void UIDatePicker::setMinuteInterval(int interval) {
    // 15 is kept, while 7 does not divide 60 and becomes 1. The range test comes first, so the
    // remainder is never taken with 0.
    minuteInterval_ = interval >= 1 && interval <= 30 && 60 % interval == 0 ? interval : 1;
    picker_->reloadAllComponents();
    showValue();
}

void UIDatePicker::setCountDownDuration(double seconds) {
    // The top is 86340 seconds, 23 hours 59 minutes, the most the two wheels can show.
    countDownDuration_ = std::clamp(seconds, 0.0, 86400.0 - 60);
    showValue();
}

void UIDatePicker::setLocale(NSLocale locale) {
    locale_ = std::move(locale);
    picker_->reloadAllComponents();
}

void UIDatePicker::setTimeZone(NSTimeZone zone) {
    timeZone_ = std::move(zone);
    // From now on setCalendar leaves timeZone_ alone.
    timeZoneSet_ = true;
    picker_->reloadAllComponents();
    showValue();
}

void UIDatePicker::layoutSubviews() { picker_->setFrame(bounds()); }

// The wheels show the value.
void UIDatePicker::showValue() {
    NSCalendar cal = calendar();
    NSDateComponents c = cal.components(NSCalendarUnitYear | NSCalendarUnitMonth | NSCalendarUnitDay | NSCalendarUnitHour |
                                            NSCalendarUnitMinute,
                                        date_);
    // Rounds down to a row: minute 47 with an interval of 15 gives row 3, shown as 45. date_
    // itself keeps its 47 minutes.
    std::int64_t minuteRow = c.minute / minuteInterval_;
    switch (mode_) {
    case UIDatePickerMode::Date:
        picker_->selectRow(c.month - 1, 0);
        picker_->selectRow(c.day - 1, 1);
        picker_->selectRow(c.year - kFirstYear, 2);
        break;
    case UIDatePickerMode::Time:
        picker_->selectRow(c.hour, 0);
        picker_->selectRow(minuteRow, 1);
        break;
    case UIDatePickerMode::DateAndTime: {
        // Half a day is added before flooring so that clock changes do not lose a day: 30 days
        // less an hour is 2588400 seconds, which gives 30.46 and so row 30.
        double days = std::floor((cal.startOfDayForDate(date_).secondsSince1970 - dayWheelStart_.secondsSince1970 + 43200) / 86400);
        picker_->selectRow(std::int64_t(days), 0);
        picker_->selectRow(c.hour, 1);
        picker_->selectRow(minuteRow, 2);
        break;
    }
    case UIDatePickerMode::CountDownTimer: {
        // 5400 seconds are 90 minutes: hour row 1 and, with an interval of 15, minute row 2.
        long minutes = long(countDownDuration_ / 60);
        picker_->selectRow(minutes / 60, 0);
        picker_->selectRow((minutes % 60) / minuteInterval_, 1);
        break;
    }
    }
}

void UIDatePicker::wheelChanged(std::int64_t, std::int64_t) {
    // Keeps the picker alive through the action, which may release it.
    auto keep = self();
    NSCalendar cal = calendar();
    // The arguments are ignored and the wheels are read afresh, since the new value depends on all
    // of them together.
    auto row = [this](std::int64_t component) { return long(picker_->selectedRowInComponent(component)); };
    if (mode_ == UIDatePickerMode::CountDownTimer) {
        // The duration stands apart from date_, so the minimum and maximum do not apply to it.
        countDownDuration_ = double(row(0) * 3600 + row(1) * minuteInterval_ * 60);
        sendActionsForControlEvents(UIControlEventValueChanged);
        return;
    }
    NSDateComponents c = cal.components(NSCalendarUnitYear | NSCalendarUnitMonth | NSCalendarUnitDay | NSCalendarUnitHour |
                                            NSCalendarUnitMinute | NSCalendarUnitSecond,
                                        date_);
    std::optional<Date> next;
    switch (mode_) {
    case UIDatePickerMode::Date: {
        // Hour, minute and second stay as they were in date_. For February 2001 with day row 30,
        // the loop tries 31, 30 and 29 and settles on 28; it counts on dateFromComponents giving
        // nothing for a missing day.
        c.month = row(0) + 1;
        c.year = kFirstYear + row(2);
        // A day the month does not have becomes its last.
        for (c.day = row(1) + 1; c.day >= 28 && !next; --c.day) next = cal.dateFromComponents(c);
        // Days 1 to 27 exist in every month, so they skip the loop and are converted here.
        if (!next) next = cal.dateFromComponents(c);
        break;
    }
    case UIDatePickerMode::Time:
        c.hour = row(0);
        c.minute = row(1) * minuteInterval_;
        next = cal.dateFromComponents(c);
        break;
    case UIDatePickerMode::DateAndTime:
        // The whole day comes from the wheel, so only the hour and minute are filled in and the
        // seconds start at 0.
        if (auto day = cal.dateByAddingUnit(NSCalendarUnitDay, row(0), dayWheelStart_)) {
            NSDateComponents d = cal.components(NSCalendarUnitYear | NSCalendarUnitMonth | NSCalendarUnitDay, *day);
            d.hour = row(1);
            d.minute = row(2) * minuteInterval_;
            d.second = 0;
            next = cal.dateFromComponents(d);
        }
        break;
    case UIDatePickerMode::CountDownTimer: break;
    }
    // No date came of the rows: the wheels go back to the value still held, and no action is sent.
    if (!next) {
        showValue();
        return;
    }
    date_ = clamp(*next);
    // The limits or the month's length may have changed what was picked, so the wheels are
    // corrected before the action runs and reads the date.
    showValue();
    sendActionsForControlEvents(UIControlEventValueChanged);
}
