#pragma once

// The picker of a distance in a big and a small unit, each entered digit by digit on digit
// wheels followed by a column showing the unit's name. Done sends the target the two whole
// numbers and the origin; Cancel tells nobody; custom buttons only log. A preset beyond a
// unit's maximum (or below zero) shows and reports the nearest value the wheels can hold.
// Digit columns are as wide as a digit needs and each name column as its name: both names
// whole, in one size, which shrinks only when the wheel is too narrow for them at 20 points.
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/UIPickerView.h"
#include "toolkit/AbstractSheetPicker.h"
#include "toolkit/DistancePickerView.h"

class SheetDistancePicker;
using SheetDistancePickerPtr = std::shared_ptr<SheetDistancePicker>;

class SheetDistancePicker : public AbstractSheetPicker, public UIPickerViewDataSource, public UIPickerViewDelegate {
public:
    // The action takes (big value, small value, origin).
    static SheetDistancePickerPtr initWithTitle(std::optional<std::string> title, std::string bigUnitString, std::int64_t bigUnitMax,
                                                std::int64_t selectedBigUnit, std::string smallUnitString, std::int64_t smallUnitMax,
                                                std::int64_t selectedSmallUnit, std::weak_ptr<Object> target, std::string action,
                                                const Value& origin);
    static SheetDistancePickerPtr showPickerWithTitle(std::optional<std::string> title, std::string bigUnitString,
                                                      std::int64_t bigUnitMax, std::int64_t selectedBigUnit,
                                                      std::string smallUnitString, std::int64_t smallUnitMax,
                                                      std::int64_t selectedSmallUnit, std::weak_ptr<Object> target,
                                                      std::string action, const Value& origin);

    std::string className() const override { return "SheetDistancePicker"; }

    const std::string& bigUnitString() const { return bigUnitString_; }
    std::int64_t selectedBigUnit() const { return selectedBigUnit_; }
    std::int64_t bigUnitMax() const { return bigUnitMax_; }
    // The length of the maximum written in decimal.
    std::int64_t bigUnitDigits() const { return bigUnitDigits_; }
    const std::string& smallUnitString() const { return smallUnitString_; }
    std::int64_t selectedSmallUnit() const { return selectedSmallUnit_; }
    std::int64_t smallUnitMax() const { return smallUnitMax_; }
    std::int64_t smallUnitDigits() const { return smallUnitDigits_; }

    std::int64_t numberOfComponentsInPickerView(UIPickerView& pickerView) override;
    std::int64_t numberOfRowsInComponent(UIPickerView& pickerView, std::int64_t component) override;
    std::optional<std::string> titleForRow(UIPickerView& pickerView, std::int64_t row, std::int64_t component) override;
    std::optional<double> widthForComponent(UIPickerView& pickerView, std::int64_t component) override;
    // A centred label 30 points high: a unit name in bold (both names in the same size), a
    // digit in the regular face of 20 points.
    UIViewPtr viewForRow(UIPickerView& pickerView, std::int64_t row, std::int64_t component, UIViewPtr reusingView) override;
    std::optional<double> rowHeightForComponent(UIPickerView& pickerView, std::int64_t component) override { return 30; }

    void customButtonPressed(UIBarButtonItem& sender) override;

protected:
    UIViewPtr configuredPickerView() override;
    // Room for every digit and both names in 20 points.
    double widthNeededOnPad() override;
    void notifyTargetDidSucceedWithAction(std::weak_ptr<Object> target, const std::string& action, const Value& origin) override;

private:
    SheetDistancePicker() = default;
    // Where a unit's digit wheels start, and its name column.
    std::int64_t smallUnitFirstComponent() const { return bigUnitDigits_ + 1; }
    bool isNameColumn(std::int64_t component) const;
    // The columns' widths and the names' size for a wheel whose columns share `width`.
    struct Columns {
        double width = -1;
        double digit = 0;
        double bigName = 0;
        double smallName = 0;
        double nameFontSize = 20;
    };
    const Columns& columnsFor(UIPickerView& pickerView);
    // A digit column: the widest digit and its padding.
    static double digitColumnWidth();
    // The two unit names side by side, in the bold face of that size.
    double namesWidth(double fontSize) const;
    // Selects the digits of a value on the wheels starting at `first`.
    static void selectDigits(UIPickerView& wheel, std::int64_t first, std::int64_t digits, std::int64_t value);
    // The value the digit wheels starting at `first` show.
    static std::int64_t readDigits(UIPickerView& wheel, std::int64_t first, std::int64_t digits);

    std::string bigUnitString_;
    std::int64_t selectedBigUnit_ = 0;
    std::int64_t bigUnitMax_ = 0;
    std::int64_t bigUnitDigits_ = 1;
    std::string smallUnitString_;
    std::int64_t selectedSmallUnit_ = 0;
    std::int64_t smallUnitMax_ = 0;
    std::int64_t smallUnitDigits_ = 1;
    Columns columns_;
};
