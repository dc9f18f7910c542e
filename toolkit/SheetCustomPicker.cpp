/*
 * Builds a wheel picker that leaves its content and its outcome to a delegate. The initWithTitle
 * factory stores the delegate and the optional starting rows, and configuredPickerView later
 * connects them to a new wheel. The two notify overrides pass the outcome to the delegate and
 * ignore the target and action, which were set up empty.
 */
#include "toolkit/SheetCustomPicker.h"

SheetCustomPickerPtr SheetCustomPicker::initWithTitle(std::optional<std::string> title,
                                                      std::shared_ptr<SheetCustomPickerDelegate> delegate, bool showCancelButton,
                                                      const Value& origin, std::optional<std::vector<std::int64_t>> initialSelections) {
    // The other methods use delegate_ without a test and rely on this check.
    if (!delegate) raise("Delegate can't be nil");
    SheetCustomPickerPtr picker(new SheetCustomPicker());
    picker->initWithTarget({}, "", "", origin);
    picker->setTitle(std::move(title));
    picker->setHideCancel(!showCancelButton);
    picker->delegate_ = std::move(delegate);
    picker->initialSelections_ = std::move(initialSelections);
    return picker;
}

SheetCustomPickerPtr SheetCustomPicker::showPickerWithTitle(std::optional<std::string> title,
                                                            std::shared_ptr<SheetCustomPickerDelegate> delegate,
                                                            bool showCancelButton, const Value& origin,
                                                            std::optional<std::vector<std::int64_t>> initialSelections) {
    SheetCustomPickerPtr picker = initWithTitle(std::move(title), std::move(delegate), showCancelButton, origin, std::move(initialSelections));
    picker->showSheetPicker();
    return picker;
}

UIViewPtr SheetCustomPicker::configuredPickerView() {
    auto wheel = std::make_shared<UIPickerView>(wheelFrame());
    // The delegate and data source must be in place before the selections are checked, since the
    // wheel's component and row counts come from them.
    wheel->setDelegate(delegate_);
    wheel->setDataSource(delegate_);
    wheel->setShowsSelectionIndicator(true);
    // Without initial selections the wheel is left as it starts. Otherwise each component needs
    // one valid row: for two components, {2, 0} selects row 2 in the first and row 0 in the
    // second, while {2} raises. A component without rows accepts no selection, so any value for it
    // raises.
    if (initialSelections_) {
        const std::int64_t components = wheel->numberOfComponents();
        if (std::int64_t(initialSelections_->size()) != components) raise("Number of sections not match");
        for (std::int64_t component = 0; component < components; ++component) {
            const std::int64_t row = (*initialSelections_)[std::size_t(component)];
            if (row < 0 || row >= wheel->numberOfRowsInComponent(component)) raise("Number of sections not match");
            wheel->selectRow(row, component, false);
        }
    }
    delegate_->sheetPickerConfigurePickerView(*this, *wheel);
    return wheel;
}

void SheetCustomPicker::notifyTargetDidSucceedWithAction(std::weak_ptr<Object>, const std::string&, const Value& origin) {
    delegate_->sheetPickerDidSucceed(*this, origin);
}

void SheetCustomPicker::notifyTargetDidCancelWithAction(std::weak_ptr<Object>, const std::string&, const Value& origin) {
    delegate_->sheetPickerDidCancel(*this, origin);
}
