/*
 * Declares a list picker that is its own wheel's data source and delegate. Callers create it
 * through a static factory, with either a target and two action names or two blocks, and may
 * adjust the rows, preset and blocks through the setters before it is shown. The wheel then asks
 * it for counts and titles and reports turns back, and the index kept from those turns is what
 * Done hands out.
 */
#pragma once

// The picker of one row out of a list: one wheel of rows (strings, or any values shown by
// their description). Done reports the row index and the row (nil when there are no rows);
// Cancel reports a cancellation. An empty list gives a wheel that cannot be turned.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/UIPickerView.h"
#include "toolkit/AbstractSheetPicker.h"

class SheetStringPicker;
using SheetStringPickerPtr = std::shared_ptr<SheetStringPicker>;

class SheetStringPicker : public AbstractSheetPicker, public UIPickerViewDataSource, public UIPickerViewDelegate {
public:
    using DoneBlock = std::function<void(SheetStringPicker& picker, std::int64_t selectedIndex, const Value& selectedValue)>;
    using CancelBlock = std::function<void(SheetStringPicker& picker)>;

    // The success action takes (index, origin), the cancel action the origin.
    static SheetStringPickerPtr initWithTitle(std::optional<std::string> title, std::optional<Array> rows, std::int64_t initialSelection,
                                              std::weak_ptr<Object> target, std::string successAction, std::string cancelAction,
                                              const Value& origin);
    // Either block may be empty; that outcome then goes the way of the target and action.
    static SheetStringPickerPtr initWithTitle(std::optional<std::string> title, std::optional<Array> rows, std::int64_t initialSelection,
                                              DoneBlock doneBlock, CancelBlock cancelBlock, const Value& origin);
    // The show variants take the same arguments as the init ones and put the picker on screen
    // before returning it.
    static SheetStringPickerPtr showPickerWithTitle(std::optional<std::string> title, std::optional<Array> rows,
                                                    std::int64_t initialSelection, std::weak_ptr<Object> target,
                                                    std::string successAction, std::string cancelAction, const Value& origin);
    static SheetStringPickerPtr showPickerWithTitle(std::optional<std::string> title, std::optional<Array> rows,
                                                    std::int64_t initialSelection, DoneBlock doneBlock, CancelBlock cancelBlock,
                                                    const Value& origin);

    std::string className() const override { return "SheetStringPicker"; }

    // Nil makes no wheel.
    const std::optional<Array>& data() const { return data_; }
    // Does not reload a wheel already built and leaves selectedIndex_ alone, so rows are best set
    // before showing.
    void setData(std::optional<Array> data) { data_ = std::move(data); }
    std::int64_t selectedIndex() const { return selectedIndex_; }
    // Not range-checked. Before the wheel is built this is the preset; afterwards it changes what
    // Done reports without turning the wheel.
    void setSelectedIndex(std::int64_t index) { selectedIndex_ = index; }
    const DoneBlock& onActionSheetDone() const { return onActionSheetDone_; }
    void setOnActionSheetDone(DoneBlock block) { onActionSheetDone_ = std::move(block); }
    const CancelBlock& onActionSheetCancel() const { return onActionSheetCancel_; }
    void setOnActionSheetCancel(CancelBlock block) { onActionSheetCancel_ = std::move(block); }

    std::int64_t numberOfComponentsInPickerView(UIPickerView& pickerView) override { return 1; }
    std::int64_t numberOfRowsInComponent(UIPickerView& pickerView, std::int64_t component) override;
    std::optional<std::string> titleForRow(UIPickerView& pickerView, std::int64_t row, std::int64_t component) override;
    std::optional<double> widthForComponent(UIPickerView& pickerView, std::int64_t component) override;
    void didSelectRow(UIPickerView& pickerView, std::int64_t row, std::int64_t component) override;

protected:
    // Returns nullptr when the rows are nil. Otherwise it also rewrites selectedIndex_ from the
    // wheel if there are rows.
    UIViewPtr configuredPickerView() override;
    void notifyTargetDidSucceedWithAction(std::weak_ptr<Object> target, const std::string& action, const Value& origin) override;
    void notifyTargetDidCancelWithAction(std::weak_ptr<Object> target, const std::string& action, const Value& origin) override;

private:
    // Private so that pickers come from the factories and are owned by a shared_ptr, as
    // shared_from_this requires.
    SheetStringPicker() = default;
    // Nil and empty both count as 0, so a row that passes a check against this count can be read
    // from data_ without a nil test. The result is signed to compare correctly with negative rows.
    std::int64_t rowCount() const { return data_ ? std::int64_t(data_->size()) : 0; }

    // The picker owns its blocks, so a block that captures a strong pointer to the picker keeps it
    // alive until the block is replaced.
    DoneBlock onActionSheetDone_;
    CancelBlock onActionSheetCancel_;
    // Nil and empty differ: nil yields no wheel, empty yields one that cannot be turned.
    std::optional<Array> data_;
    // The preset until the wheel is built, then the row last reported by the wheel.
    std::int64_t selectedIndex_ = 0;
};
