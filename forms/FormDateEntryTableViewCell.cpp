/*
 * Shows a date or duration as text and edits it with a wheel that serves as the hidden text
 * field's input view. Preparing the cell formats the element's value; beginning to edit creates a
 * wheel and loads it from the element. Each turn writes back to the element, prepares the cell
 * again and then reports the change. Ending the edit disconnects the wheel and lets it go. Mode 3
 * takes the seconds path through ticksValue, the other modes the date path through dateValue.
 */
#include "forms/FormDateEntryTableViewCell.h"

#include <cstdio>

#include "platform/ui/UIDatePicker.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UIKeyboard.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIWindow.h"

namespace {

// The latest wheel handed out (getPickerForDate); main thread only, as every cell.
std::shared_ptr<UIDatePicker>& sharedPicker() {
    static std::shared_ptr<UIDatePicker> picker;
    return picker;
}

// From system 13.4 on the wheel is given the screen's width and a fixed height.
bool systemFrom13Point4() {
    // Both numbers start at 0, so "15" reads as 15.0 and passes, "13.3.1" reads as 13.3 and fails,
    // and a text without a leading number fails too.
    int major = 0, minor = 0;
    std::sscanf(UIDevice::currentDevice().systemVersion().c_str(), "%d.%d", &major, &minor);
    return major > 13 || (major == 13 && minor >= 4);
}

// The number comes from the element unchecked; one outside 0 to 3 falls back to date and time
// instead of being cast to a mode that does not exist.
UIDatePickerMode pickerMode(std::int64_t mode) {
    return mode >= 0 && mode <= 3 ? UIDatePickerMode(mode) : UIDatePickerMode::DateAndTime;
}

}  // namespace

FormDateEntryTableViewCell::FormDateEntryTableViewCell() : FormEntryTableViewCell("FormDateTimeInlineElement") {
    textField()->setHidden(true);
    const CGRect content = contentView()->bounds();
    centeredLabel_ = std::make_shared<UILabel>(CGRectMake(10, 10, content.size.width - 20, content.size.height - 20));
    centeredLabel_->setHighlightedTextColor(UIColor::whiteColor());
    centeredLabel_->setFont(UIFont::systemFontOfSize(17));
    centeredLabel_->setTextAlignment(NSTextAlignment::Center);
    centeredLabel_->setBackgroundColor(UIColor::clearColor());
    // The row is as wide as the table only once it is laid out.
    centeredLabel_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    contentView()->addSubview(centeredLabel_);
    setSelectionStyle(UITableViewCellSelectionStyle::Blue);
}

std::shared_ptr<UIDatePicker> FormDateEntryTableViewCell::getPickerForDate() {
    // The previous wheel is released here, but lives on while a cell still holds it as its
    // pickerView_.
    sharedPicker() = std::make_shared<UIDatePicker>();
    return sharedPicker();
}

// Fractions and leftover seconds are dropped: 3900 gives 3900 / 3600 = 1 and 65 % 60 = 5, so "1
// hrs, 5 mins", while 59 gives "0 mins".
std::string FormDateEntryTableViewCell::formatInterval(double seconds) {
    const long whole = long(seconds);
    std::string text;
    char part[64];
    if (whole >= 3600) {
        std::snprintf(part, sizeof part, "%ld hrs, ", whole / 3600);
        text = part;
    }
    std::snprintf(part, sizeof part, "%ld mins", (whole / 60) % 60);
    return text + part;
}

std::shared_ptr<FormDateTimeInlineElement> FormDateEntryTableViewCell::dateElement() const {
    return std::dynamic_pointer_cast<FormDateTimeInlineElement>(entryElement());
}

void FormDateEntryTableViewCell::prepareForElement(FormEntryElement& entry, FormDialogTableView* tableView) {
    // The base fills the cell first, so the texts and accessory view set below replace its own. An
    // entry that is no date element keeps what the base did.
    FormEntryTableViewCell::prepareForElement(entry, tableView);
    auto* element = dynamic_cast<FormDateTimeInlineElement*>(&entry);
    if (!element) return;

    NSDateFormatter formatter = FormDateTimeInlineElement::dateFormatterForMode(element->mode());
    // A custom format wins over the one for the mode, but has no effect in mode 3, where the text
    // comes from formatInterval.
    if (!element->customDateFormat().empty()) formatter.setDateFormat(element->customDateFormat());
    const std::string text = element->mode() == 3 ? formatInterval(element->ticksValue().value_or(0))
                                                   : formatter.stringFromDate(element->dateValue());

    if (element->centerLabel()) {
        // The unused label is emptied in both branches: the cell may have shown another element
        // before, or this one with the other layout.
        textLabel()->setText({});
        centeredLabel_->setText(text);
    } else {
        textLabel()->setText(element->title());
        centeredLabel_->setText({});
        if (UILabel* detail = detailTextLabel()) detail->setText(text);
    }
    textField()->setText(text);
    textField()->setPlaceholder(element->placeholder().value_or(std::string()));
    if (element->hiddenToolbar()) textField()->setInputAccessoryView(nullptr);
    if (FormAppearancePtr look = element->appearance())
        if (const auto& color = look->entryTextColorEnabled()) centeredLabel_->setTextColor(*color);
    setNeedsLayout();
}

void FormDateEntryTableViewCell::textFieldDidBeginEditing(UITextField& field) {
    auto element = dateElement();
    if (!element) {
        FormEntryTableViewCell::textFieldDidBeginEditing(field);
        return;
    }
    // A fresh wheel for each edit, so no limits, mode or targets are left over from another row.
    pickerView_ = getPickerForDate();
    UIDatePicker& picker = *pickerView_;
    picker.setTimeZone(NSTimeZone::localTimeZone());
    picker.sizeToFit();
    if (systemFrom13Point4()) picker.setFrame(CGRectMake(0, 0, UIScreen::mainScreen().bounds().size.width, 250));
    // The cell owns the wheel and the wheel owns this callback; a strong pointer to the cell would
    // close the circle and keep both alive.
    std::weak_ptr<FormDateEntryTableViewCell> weak = std::static_pointer_cast<FormDateEntryTableViewCell>(shared_from_this());
    picker.addTarget([weak](UIControl& control) {
        if (auto cell = weak.lock()) cell->dateChanged(static_cast<UIDatePicker&>(control));
    }, UIControlEventValueChanged);
    // Mode, limits and minute interval go in before the value, so the value lands on a wheel that
    // is already set up for it.
    picker.setDatePickerMode(pickerMode(element->mode()));
    picker.setMaximumDate(element->maximumDate());
    picker.setMinimumDate(element->minimumDate());
    picker.setMinuteInterval(int(element->minuteInterval()));
    // A countdown is set by its length, not by a date. Without ticks the wheel keeps its own
    // starting position.
    if (element->mode() != 3) picker.setDate(element->dateValue());
    else if (std::optional<double> ticks = element->ticksValue()) picker.setCountDownDuration(*ticks);
    field.setInputView(pickerView_);
    // The keyboard came up as the field took the focus, before the wheel was its input view:
    // it looks at the field again, as the platform reloads input views after this notice.
    if (UIWindow* window = field.window(); window && window->firstResponder() == &field)
        window->keyboard().firstResponderChanged(&field);
    FormEntryTableViewCell::textFieldDidBeginEditing(field);
    setSelected(true);
}

void FormDateEntryTableViewCell::textFieldDidEndEditing(UITextField& field) {
    // The base call may lead to the cell being released, and members are still used after it.
    auto keep = shared_from_this();
    FormEntryTableViewCell::textFieldDidEndEditing(field);
    setSelected(false);
    // The class keeps the latest wheel after this cell lets go of it, so without this a later turn
    // could still write into the element.
    if (pickerView_) pickerView_->removeAllTargets();
    pickerView_.reset();
}

void FormDateEntryTableViewCell::dateChanged(UIDatePicker& picker) {
    auto element = dateElement();
    if (!element) return;
    auto keep = shared_from_this();
    // The seconds must go through setTicksValue: FormCountdownElement refuses a date and merely
    // logs it. A wheel at one and a half hours stores 5400, which is then shown as "1 hrs, 30
    // mins".
    if (element->mode() == 3) element->setTicksValue(picker.countDownDuration());
    else element->setDateValue(picker.date());
    // The text is refreshed before the change is reported, so a handler that looks at the cell
    // finds the new value.
    prepareForElement(*element, tableView());
    element->handleEditingChanged(*this);
}
