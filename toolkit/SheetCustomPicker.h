#pragma once

// The picker whose wheels a caller's delegate serves (components, rows, titles) and reads
// itself: Done and Cancel only tell the delegate which was pressed.
//
// Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/UIPickerView.h"
#include "toolkit/AbstractSheetPicker.h"

class SheetCustomPicker;
using SheetCustomPickerPtr = std::shared_ptr<SheetCustomPicker>;

// The wheel's data source and delegate, and the receiver of the outcome.
class SheetCustomPickerDelegate : public UIPickerViewDataSource, public UIPickerViewDelegate {
public:
    // Last adjustments to the wheel, after the initial selections.
    virtual void sheetPickerConfigurePickerView(SheetCustomPicker& picker, UIPickerView& pickerView) {}
    virtual void sheetPickerDidSucceed(SheetCustomPicker& picker, const Value& origin) {}
    virtual void sheetPickerDidCancel(SheetCustomPicker& picker, const Value& origin) {}
};

class SheetCustomPicker : public AbstractSheetPicker {
public:
    // A nil delegate raises "Delegate can't be nil".
    static SheetCustomPickerPtr initWithTitle(std::optional<std::string> title, std::shared_ptr<SheetCustomPickerDelegate> delegate,
                                              bool showCancelButton, const Value& origin,
                                              std::optional<std::vector<std::int64_t>> initialSelections = std::nullopt);
    static SheetCustomPickerPtr showPickerWithTitle(std::optional<std::string> title,
                                                    std::shared_ptr<SheetCustomPickerDelegate> delegate, bool showCancelButton,
                                                    const Value& origin,
                                                    std::optional<std::vector<std::int64_t>> initialSelections = std::nullopt);

    std::string className() const override { return "SheetCustomPicker"; }

    const std::shared_ptr<SheetCustomPickerDelegate>& delegate() const { return delegate_; }
    // One row per component; their count must match the wheel's components.
    const std::optional<std::vector<std::int64_t>>& initialSelections() const { return initialSelections_; }

protected:
    UIViewPtr configuredPickerView() override;
    void notifyTargetDidSucceedWithAction(std::weak_ptr<Object> target, const std::string& action, const Value& origin) override;
    void notifyTargetDidCancelWithAction(std::weak_ptr<Object> target, const std::string& action, const Value& origin) override;

private:
    SheetCustomPicker() = default;

    std::shared_ptr<SheetCustomPickerDelegate> delegate_;
    std::optional<std::vector<std::int64_t>> initialSelections_;
};
