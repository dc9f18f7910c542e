#pragma once

// The picker of a date, a time, both, or a count-down duration, on the platform's date
// wheel in the picker panel. Done reports the date (in count-down mode the duration in
// seconds, as a number) with the origin; Cancel reports a cancellation. A custom button of
// value kind carries a date and turns the wheel to it, leaving the panel open.
//
// Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/NSCalendar.h"
#include "platform/foundation/NSLocale.h"
#include "platform/foundation/NSTimeZone.h"
#include "platform/ui/UIDatePicker.h"
#include "toolkit/AbstractSheetPicker.h"

class SheetDatePicker;
using SheetDatePickerPtr = std::shared_ptr<SheetDatePicker>;

class SheetDatePicker : public AbstractSheetPicker {
public:
    // The value is a date, or in count-down mode a number of seconds.
    using DoneBlock = std::function<void(SheetDatePicker& picker, const Value& selectedValue, const Value& origin)>;
    using CancelBlock = std::function<void(SheetDatePicker& picker)>;

    // The success action takes (value, origin), the cancel action the origin.
    static SheetDatePickerPtr initWithTitle(std::optional<std::string> title, UIDatePickerMode datePickerMode, Date selectedDate,
                                            std::weak_ptr<Object> target, std::string action, const Value& origin,
                                            std::string cancelAction = "");
    static SheetDatePickerPtr initWithTitle(std::optional<std::string> title, UIDatePickerMode datePickerMode, Date selectedDate,
                                            DoneBlock doneBlock, CancelBlock cancelBlock, const Value& origin);
    static SheetDatePickerPtr showPickerWithTitle(std::optional<std::string> title, UIDatePickerMode datePickerMode,
                                                  Date selectedDate, std::weak_ptr<Object> target, std::string action,
                                                  const Value& origin);
    static SheetDatePickerPtr showPickerWithTitle(std::optional<std::string> title, UIDatePickerMode datePickerMode,
                                                  Date selectedDate, DoneBlock doneBlock, CancelBlock cancelBlock,
                                                  const Value& origin);

    std::string className() const override { return "SheetDatePicker"; }

    // Handed to the wheel unchanged; nil means no limit, the platform's current ones.
    const std::optional<Date>& minimumDate() const { return minimumDate_; }
    void setMinimumDate(std::optional<Date> date) { minimumDate_ = date; }
    const std::optional<Date>& maximumDate() const { return maximumDate_; }
    void setMaximumDate(std::optional<Date> date) { maximumDate_ = date; }
    std::int64_t minuteInterval() const { return minuteInterval_; }
    void setMinuteInterval(std::int64_t interval) { minuteInterval_ = interval; }
    const std::optional<NSLocale>& locale() const { return locale_; }
    void setLocale(std::optional<NSLocale> locale) { locale_ = std::move(locale); }
    // The wheel counts its days in it (and in its zone unless timeZone is set).
    const std::optional<NSCalendar>& calendar() const { return calendar_; }
    void setCalendar(std::optional<NSCalendar> calendar) { calendar_ = std::move(calendar); }
    const std::optional<NSTimeZone>& timeZone() const { return timeZone_; }
    void setTimeZone(std::optional<NSTimeZone> zone) { timeZone_ = std::move(zone); }
    double countDownDuration() const { return countDownDuration_; }
    void setCountDownDuration(double seconds) { countDownDuration_ = seconds; }
    const DoneBlock& onActionSheetDone() const { return onActionSheetDone_; }
    void setOnActionSheetDone(DoneBlock block) { onActionSheetDone_ = std::move(block); }
    const CancelBlock& onActionSheetCancel() const { return onActionSheetCancel_; }
    void setOnActionSheetCancel(CancelBlock block) { onActionSheetCancel_ = std::move(block); }
    UIDatePickerMode datePickerMode() const { return datePickerMode_; }
    void setDatePickerMode(UIDatePickerMode mode) { datePickerMode_ = mode; }
    // The preset, then the date on the wheel (kept within the limits once the wheel is
    // shown); readable after the panel closed.
    Date selectedDate() const { return selectedDate_; }
    void setSelectedDate(Date date) { selectedDate_ = date; }

    // The wheel's value-changed action: the date and duration follow the wheel.
    void eventForDatePicker(UIControl& sender);

    void customButtonPressed(UIBarButtonItem& sender) override;

protected:
    UIViewPtr configuredPickerView() override;
    void notifyTargetDidSucceedWithAction(std::weak_ptr<Object> target, const std::string& action, const Value& origin) override;
    void notifyTargetDidCancelWithAction(std::weak_ptr<Object> target, const std::string& action, const Value& origin) override;

private:
    SheetDatePicker() = default;
    bool isCountDown() const { return datePickerMode_ == UIDatePickerMode::CountDownTimer; }
    // What Done reports: the date, or the wheel's duration in count-down mode.
    Value currentValue() const;

    std::optional<Date> minimumDate_;
    std::optional<Date> maximumDate_;
    std::int64_t minuteInterval_ = 0;
    std::optional<NSLocale> locale_;
    std::optional<NSCalendar> calendar_;
    std::optional<NSTimeZone> timeZone_;
    double countDownDuration_ = 0;
    DoneBlock onActionSheetDone_;
    CancelBlock onActionSheetCancel_;
    UIDatePickerMode datePickerMode_ = UIDatePickerMode::Date;
    Date selectedDate_;
};
