#pragma once

// The cell of a date row: the value formatted for the element's mode (or by its custom
// format), beside the title or centred across the row. Its text field is hidden; it only
// holds the focus, so that the date wheel comes up as its keyboard. Turning the wheel
// writes the date (or the countdown's seconds) into the element and shows it at once.

#include <memory>
#include <string>

#include "forms/FormDateTimeInlineElement.h"
#include "forms/FormEntryTableViewCell.h"

class UIDatePicker;
class UILabel;

class FormDateEntryTableViewCell : public FormEntryTableViewCell {
public:
    FormDateEntryTableViewCell();

    std::string className() const override { return "FormDateEntryTableViewCell"; }

    // A new wheel on every call; the class keeps the latest one (and lets the previous go).
    static std::shared_ptr<UIDatePicker> getPickerForDate();
    // "1 hrs, 5 mins": whole hours (from an hour on), then the minutes within the hour.
    static std::string formatInterval(double seconds);

    // The wheel while the row is being edited; nullptr otherwise.
    UIDatePicker* pickerView() const { return pickerView_.get(); }
    UILabel* centeredLabel() const { return centeredLabel_.get(); }
    std::shared_ptr<FormDateTimeInlineElement> dateElement() const;

    void prepareForElement(FormEntryElement& element, FormDialogTableView* tableView) override;
    // Brings up the wheel, set to the element's value and limits.
    void textFieldDidBeginEditing(UITextField& field) override;
    void textFieldDidEndEditing(UITextField& field) override;
    // The wheel turned.
    void dateChanged(UIDatePicker& picker);

private:
    std::shared_ptr<UIDatePicker> pickerView_;
    std::shared_ptr<UILabel> centeredLabel_;
};
