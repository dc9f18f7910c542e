#pragma once

// The number field: its text is always the formatted number, and every keystroke makes a new
// number at once, with a fixed count of fraction digits, so the digits shift in from the
// right as on a till. The typed digits are kept exactly: a whole number as an integer, one
// with fraction digits as the nearest double to the typed decimal. The clear button
// empties the number (nil), so a save leaves its key out.

#include <cstdint>

#include "forms/FormEntryElement.h"

class FormDecimalElement : public FormEntryElement {
public:
    // The number 0, decimal keypad.
    FormDecimalElement();
    // initWithValue:
    explicit FormDecimalElement(Value number);
    // initWithTitle:value: (traits 0, as the label initialiser leaves them).
    FormDecimalElement(std::string title, Value number);

    static const PropertyTable& classProperties();
    const PropertyTable& properties() const override { return classProperties(); }

    // A number, or nil (nothing shown).
    const Value& numberValue() const { return numberValue_; }
    void setNumberValue(Value number) { numberValue_ = std::move(number); }
    // setFloatValue: nil stores 0.
    void setFloatValue(const Value& number) { numberValue_ = number.isNil() || number.isNull() ? Value(0.0) : number; }
    std::uint64_t fractionDigits() const { return fractionDigits_; }
    void setFractionDigits(std::uint64_t digits) { fractionDigits_ = digits; }

    std::shared_ptr<UITableViewCell> getCellForTableView(UITableView& tableView, FormDialogControllerProtocol& controller) override;
    // The number under the key.
    void fetchValueIntoObject(Value& data) override;

private:
    Value numberValue_ = Value(0.0);
    std::uint64_t fractionDigits_ = 0;
};
