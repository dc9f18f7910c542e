#pragma once

// A date, a time, both, or a countdown duration, chosen on wheels. It holds its value
// itself: code sets the date (kept within the minimum and maximum), a person turns the
// wheels, and every change a person makes sends the value-changed action. Wheels by mode:
// date: month, day, year; time: hour (0-23), minute; date and time: day (a year either side
// of the date shown when the mode was set), hour, minute; countdown: hours, minutes.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/NSCalendar.h"
#include "platform/foundation/NSLocale.h"
#include "platform/foundation/NSTimeZone.h"
#include "platform/foundation/Value.h"
#include "platform/ui/UIControl.h"
#include "platform/ui/UIPickerView.h"

enum class UIDatePickerMode { Time = 0, Date = 1, DateAndTime = 2, CountDownTimer = 3 };

class UIDatePicker : public UIControl {
public:
    explicit UIDatePicker(CGRect frame = CGRectMake(0, 0, 320, 216));
    ~UIDatePicker() override;

    std::string className() const override { return "UIDatePicker"; }
    bool followsDrags() const override { return true; }

    UIDatePickerMode datePickerMode() const { return mode_; }
    void setDatePickerMode(UIDatePickerMode mode);
    Date date() const { return date_; }
    // Clamped to the minimum and maximum; no action is sent.
    void setDate(Date date, bool animated = false);
    std::optional<Date> minimumDate() const { return minimumDate_; }
    void setMinimumDate(std::optional<Date> date);
    std::optional<Date> maximumDate() const { return maximumDate_; }
    void setMaximumDate(std::optional<Date> date);
    // Minutes step by this (a divisor of 60 from 1 to 30; other values count as 1).
    int minuteInterval() const { return minuteInterval_; }
    void setMinuteInterval(int interval);
    // Seconds, for the countdown mode.
    double countDownDuration() const { return countDownDuration_; }
    void setCountDownDuration(double seconds);
    const NSLocale& locale() const { return locale_; }
    void setLocale(NSLocale locale);
    const NSTimeZone& timeZone() const { return timeZone_; }
    // Set: it overrides the calendar's zone.
    void setTimeZone(NSTimeZone zone);
    // The days, months and years of the wheels; its zone is the wheel's unless a time zone
    // was set.
    NSCalendar calendar() const;
    void setCalendar(NSCalendar calendar);

    // The wheels (for finders and tests that turn them).
    UIPickerView* pickerView() const { return picker_.get(); }

    void layoutSubviews() override;

private:
    class Wheels;
    friend class Wheels;
    void resetDayWheel();
    void showValue();
    void wheelChanged(std::int64_t row, std::int64_t component);
    Date clamp(Date date) const;

    UIDatePickerMode mode_ = UIDatePickerMode::DateAndTime;
    Date date_;
    std::optional<Date> minimumDate_;
    std::optional<Date> maximumDate_;
    int minuteInterval_ = 1;
    double countDownDuration_ = 0;
    NSLocale locale_;
    NSTimeZone timeZone_;
    bool timeZoneSet_ = false;
    std::optional<NSCalendar> calendar_;
    // The first day of the date-and-time day wheel, at midnight.
    Date dayWheelStart_;
    std::shared_ptr<UIPickerView> picker_;
    std::shared_ptr<Wheels> wheels_;
};
