#pragma once

// The number field's cell: it turns each keystroke into a new number (digits and minus signs
// count, everything else is dropped) and shows the number formatted again.

#include <memory>
#include <string>

#include "forms/FormDecimalElement.h"
#include "forms/FormEntryTableViewCell.h"
#include "platform/foundation/NSNumberFormatter.h"

class FormDecimalTableViewCell : public FormEntryTableViewCell {
public:
    FormDecimalTableViewCell();

    std::string className() const override { return "FormDecimalTableViewCell"; }

    std::shared_ptr<FormDecimalElement> decimalElement() const;
    void prepareForElement(FormEntryElement& element, FormDialogTableView* tableView) override;
    // The number formatted with exactly the element's fraction digits; nil shows nothing.
    void updateTextFieldFromElement();
    // The proposed text's digits (and minus signs) as the element's new number.
    void updateElementFromTextField(const std::string& text);
    // The number the built digits stand for, with that many of them after the point; 0 for
    // digits that do not parse (none, or a second minus); the nearest double for more digits
    // than a 64-bit integer holds.
    static Value numberFromDigits(const std::string& digits, int fractionDigits);
    // Whether the built digits stand for more than a 64-bit integer holds.
    static bool digitsOverflow(const std::string& digits);

    // Refuses every change after carrying it out itself.
    bool shouldChangeCharactersInRange(UITextField& field, NSRange range, const std::string& replacement) override;
    // The clear button empties the number as well as the field.
    bool textFieldShouldClear(UITextField& field) override;

protected:
    void createSubviews() override;
    // The delegate only: the cell reads no editing-changed events.
    void connectField() override;

private:
    // Digits the number cannot hold, shown as typed with the formatter's separators.
    std::string groupedDigits(const std::string& digits, int fractionDigits) const;

    NSNumberFormatter formatter_;
};
