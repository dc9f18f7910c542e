#pragma once

// The number field: its text is always the formatted number, and every keystroke makes a new
// number at once, with a fixed count of fraction digits, so the digits shift in from the
// right as on a till. The typed digits are kept exactly: a whole number as an integer, one
// with fraction digits as the nearest double to the typed decimal. Digits past what a 64-bit
// integer holds are shown as typed, while the number is only their nearest double, which a
// whole-number key refuses as it refuses text. The clear button empties the number (nil), so
// a save leaves its key out.

#include <cstdint>
#include <string>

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
    void setNumberValue(Value number) {
        numberValue_ = std::move(number);
        overflowDigits_.clear();
    }
    // The digits typed (a minus first for a negative number) when they stand for more than
    // the field holds; empty otherwise. Set after the number, which clears them.
    const std::string& overflowDigits() const { return overflowDigits_; }
    void setOverflowDigits(std::string digits) { overflowDigits_ = std::move(digits); }
    // setFloatValue: nil stores 0.
    void setFloatValue(const Value& number) { setNumberValue(number.isNil() || number.isNull() ? Value(0.0) : number); }
    std::uint64_t fractionDigits() const { return fractionDigits_; }
    void setFractionDigits(std::uint64_t digits) { fractionDigits_ = digits; }

    std::shared_ptr<UITableViewCell> getCellForTableView(UITableView& tableView, FormDialogControllerProtocol& controller) override;
    // The number under the key.
    void fetchValueIntoObject(Value& data) override;

private:
    Value numberValue_ = Value(0.0);
    std::uint64_t fractionDigits_ = 0;
    std::string overflowDigits_;
};
