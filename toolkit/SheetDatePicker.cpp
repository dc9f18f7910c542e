/*
 * Lets the user pick a date, or a duration when isCountDown() holds, and reports it to a block or
 * to a target and action. The factories store the preset, and configuredPickerView builds the
 * wheel from it and from the stored limits. From then on eventForDatePicker copies what the wheel
 * shows back into selectedDate_ and countDownDuration_. Done sends currentValue(), and a custom
 * button can move the wheel or close the picker with its own action.
 */
#include "toolkit/SheetDatePicker.h"

#include "platform/foundation/ActionTable.h"

SheetDatePickerPtr SheetDatePicker::initWithTitle(std::optional<std::string> title, UIDatePickerMode datePickerMode,
                                                  Date selectedDate, std::weak_ptr<Object> target, std::string action,
                                                  const Value& origin, std::string cancelAction) {
    SheetDatePickerPtr picker(new SheetDatePicker());
    picker->initWithTarget(std::move(target), std::move(action), std::move(cancelAction), origin);
    picker->setTitle(std::move(title));
    picker->datePickerMode_ = datePickerMode;
    picker->selectedDate_ = selectedDate;
    return picker;
}

SheetDatePickerPtr SheetDatePicker::initWithTitle(std::optional<std::string> title, UIDatePickerMode datePickerMode,
                                                  Date selectedDate, DoneBlock doneBlock, CancelBlock cancelBlock,
                                                  const Value& origin) {
    // The block form starts with an empty target and action, so the blocks are the only receivers
    // it sets up.
    SheetDatePickerPtr picker = initWithTitle(std::move(title), datePickerMode, selectedDate, std::weak_ptr<Object>(), "", origin);
    picker->onActionSheetDone_ = std::move(doneBlock);
    picker->onActionSheetCancel_ = std::move(cancelBlock);
    return picker;
}

SheetDatePickerPtr SheetDatePicker::showPickerWithTitle(std::optional<std::string> title, UIDatePickerMode datePickerMode,
                                                        Date selectedDate, std::weak_ptr<Object> target, std::string action,
                                                        const Value& origin) {
    SheetDatePickerPtr picker = initWithTitle(std::move(title), datePickerMode, selectedDate, std::move(target), std::move(action), origin);
    picker->showSheetPicker();
    return picker;
}

SheetDatePickerPtr SheetDatePicker::showPickerWithTitle(std::optional<std::string> title, UIDatePickerMode datePickerMode,
                                                        Date selectedDate, DoneBlock doneBlock, CancelBlock cancelBlock,
                                                        const Value& origin) {
    SheetDatePickerPtr picker =
        initWithTitle(std::move(title), datePickerMode, selectedDate, std::move(doneBlock), std::move(cancelBlock), origin);
    picker->showSheetPicker();
    return picker;
}

UIViewPtr SheetDatePicker::configuredPickerView() {
    auto wheel = std::make_shared<UIDatePicker>(wheelFrame());
    wheel->setDatePickerMode(datePickerMode_);
    // The limits go on before the preset further down, so that the wheel can hold the preset to
    // them.
    wheel->setMaximumDate(maximumDate_);
    wheel->setMinimumDate(minimumDate_);
    wheel->setMinuteInterval(int(minuteInterval_));
    // Calendar, time zone and locale are passed on only when set; otherwise the wheel keeps its
    // own.
    if (calendar_) wheel->setCalendar(*calendar_);
    if (timeZone_) wheel->setTimeZone(*timeZone_);
    if (locale_) wheel->setLocale(*locale_);
    // The wheel keeps the preset within its limits: Done reports what it shows.
    if (isCountDown()) {
        wheel->setCountDownDuration(countDownDuration_);
        countDownDuration_ = wheel->countDownDuration();
    } else {
        wheel->setDate(selectedDate_, false);
        // Read back because the wheel may show another date than it was given. If the user presses
        // Done without turning it, no change event has updated this field, and this is the value
        // reported.
        selectedDate_ = wheel->date();
    }
    // The handler holds the picker weakly, so the wheel does not keep it alive, and a change
    // arriving after the picker is gone does nothing. Calling shared_from_this() here requires the
    // picker to be owned by a shared_ptr, as the factories arrange.
    std::weak_ptr<SheetDatePicker> weak = std::static_pointer_cast<SheetDatePicker>(shared_from_this());
    wheel->addTarget([weak](UIControl& sender) {
        if (auto picker = weak.lock()) picker->eventForDatePicker(sender);
    }, UIControlEventValueChanged);
    return wheel;
}

void SheetDatePicker::eventForDatePicker(UIControl& sender) {
    auto wheel = dynamic_cast<UIDatePicker*>(&sender);
    if (!wheel) return;
    // Both fields are refreshed whatever the mode; currentValue() picks the one that applies.
    selectedDate_ = wheel->date();
    countDownDuration_ = wheel->countDownDuration();
}

Value SheetDatePicker::currentValue() const {
    if (!isCountDown()) return Value(selectedDate_);
    // A duration is read from the wheel itself, with the stored one as the fallback when the
    // picker view is not a UIDatePicker. A date comes from the stored field instead.
    auto wheel = std::dynamic_pointer_cast<UIDatePicker>(pickerView());
    return Value(wheel ? wheel->countDownDuration() : countDownDuration_);
}

void SheetDatePicker::notifyTargetDidSucceedWithAction(std::weak_ptr<Object> target, const std::string& action, const Value& origin) {
    // A done block takes precedence, and the target is then not even looked at.
    if (onActionSheetDone_) {
        onActionSheetDone_(*this, currentValue(), origin);
        return;
    }
    auto strong = target.lock();
    // Without a block there must be a receiver: a target already released, an empty action or one
    // the target does not respond to raises instead of losing the choice silently.
    if (!strong || action.empty() || !respondsToSelector(*strong, action)) raise(invalidTargetActionMessage(target, action));
    // The action gets a single array argument, with the chosen value first and the origin second.
    performSelector(*strong, action, Value(Array{currentValue(), origin}));
}

void SheetDatePicker::notifyTargetDidCancelWithAction(std::weak_ptr<Object> target, const std::string& action, const Value& origin) {
    if (onActionSheetCancel_) {
        // Unlike the done block, the cancel block gets only the picker, without the origin.
        onActionSheetCancel_(*this);
        return;
    }
    AbstractSheetPicker::notifyTargetDidCancelWithAction(std::move(target), action, origin);
}

void SheetDatePicker::customButtonPressed(UIBarButtonItem& sender) {
    // The tag of the bar item is what links it to its custom button.
    CustomButton& button = customButtonForTag(sender.tag());
    switch (button.buttonAction) {
    case SetValue: {
        auto wheel = std::dynamic_pointer_cast<UIDatePicker>(pickerView());
        if (!wheel) raise("Bad pickerView for SheetDatePicker, doesn't respond to setDate:animated:");
        const Value* value = std::get_if<Value>(&button.buttonValue);
        // A preset button works only with a date: in countdown mode, or with a value of another
        // kind, the press is ignored and the picker stays open.
        if (isCountDown() || !value || !value->isDate()) return;
        wheel->setDate(value->asDate(), true);
        // Called directly so that the stored date follows the wheel without depending on a change
        // event for a date set in code.
        eventForDatePicker(*wheel);
        return;
    }
    // Both of these end the picker, whereas SetValue leaves it open for further choice.
    case SendSelector:
    case RunBlock: performClosingCustomButton(button); return;
    default: raise("Unknown action type");
    }
}
