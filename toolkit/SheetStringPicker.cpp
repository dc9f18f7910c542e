/*
 * Fills a single-column wheel from a list of values and reports the chosen row through a block or
 * a target and action. The factories store the rows and the preset, configuredPickerView builds
 * the wheel with the picker as its delegate and data source, and didSelectRow tracks each turn.
 * All of them meet in selectedIndex_, which the success notification reads, so it has to agree
 * with the wheel before Done is handled.
 */
#include "toolkit/SheetStringPicker.h"

#include "platform/foundation/ActionTable.h"
#include "platform/foundation/ErrorLog.h"

SheetStringPickerPtr SheetStringPicker::initWithTitle(std::optional<std::string> title, std::optional<Array> rows,
                                                      std::int64_t initialSelection, std::weak_ptr<Object> target,
                                                      std::string successAction, std::string cancelAction, const Value& origin) {
    // The constructor is private, which std::make_shared cannot reach, hence the plain new.
    SheetStringPickerPtr picker(new SheetStringPicker());
    picker->initWithTarget(std::move(target), std::move(successAction), std::move(cancelAction), origin);
    picker->data_ = std::move(rows);
    // Stored unchecked; a preset outside the rows is settled in configuredPickerView, once a wheel
    // exists.
    picker->selectedIndex_ = initialSelection;
    picker->setTitle(std::move(title));
    return picker;
}

SheetStringPickerPtr SheetStringPicker::initWithTitle(std::optional<std::string> title, std::optional<Array> rows,
                                                      std::int64_t initialSelection, DoneBlock doneBlock, CancelBlock cancelBlock,
                                                      const Value& origin) {
    // The blocks take the place of a target, so the weak pointer passed on is empty. The notify
    // methods try the blocks first.
    SheetStringPickerPtr picker = initWithTitle(std::move(title), std::move(rows), initialSelection, std::weak_ptr<Object>(), "", "", origin);
    picker->onActionSheetDone_ = std::move(doneBlock);
    picker->onActionSheetCancel_ = std::move(cancelBlock);
    return picker;
}

SheetStringPickerPtr SheetStringPicker::showPickerWithTitle(std::optional<std::string> title, std::optional<Array> rows,
                                                            std::int64_t initialSelection, std::weak_ptr<Object> target,
                                                            std::string successAction, std::string cancelAction, const Value& origin) {
    SheetStringPickerPtr picker = initWithTitle(std::move(title), std::move(rows), initialSelection, std::move(target),
                                                std::move(successAction), std::move(cancelAction), origin);
    picker->showSheetPicker();
    return picker;
}

SheetStringPickerPtr SheetStringPicker::showPickerWithTitle(std::optional<std::string> title, std::optional<Array> rows,
                                                            std::int64_t initialSelection, DoneBlock doneBlock,
                                                            CancelBlock cancelBlock, const Value& origin) {
    SheetStringPickerPtr picker =
        initWithTitle(std::move(title), std::move(rows), initialSelection, std::move(doneBlock), std::move(cancelBlock), origin);
    picker->showSheetPicker();
    return picker;
}

UIViewPtr SheetStringPicker::configuredPickerView() {
    // Nil rows give no wheel at all, while an empty list goes on and gives a disabled one.
    if (!data_) return nullptr;
    auto wheel = std::make_shared<UIPickerView>(wheelFrame());
    // Needs a shared_ptr already owning the picker, which the factories provide.
    auto self = std::static_pointer_cast<SheetStringPicker>(shared_from_this());
    wheel->setDelegate(self);
    wheel->setDataSource(self);
    // Comes after the data source is set, because the wheel learns its row count from there.
    wheel->selectRow(selectedIndex_, 0, false);
    // An empty list cannot be turned.
    const bool hasRows = rowCount() > 0;
    // Done reports the row the wheel shows, also for a preset beyond the rows.
    if (hasRows) selectedIndex_ = wheel->selectedRowInComponent(0);
    wheel->setShowsSelectionIndicator(hasRows);
    wheel->setUserInteractionEnabled(hasRows);
    return wheel;
}

std::int64_t SheetStringPicker::numberOfRowsInComponent(UIPickerView&, std::int64_t) { return rowCount(); }

std::optional<std::string> SheetStringPicker::titleForRow(UIPickerView&, std::int64_t row, std::int64_t) {
    // The range test precedes the cast to size_t, which would turn -1 into a huge index. It also
    // covers nil rows, whose count is 0.
    if (row < 0 || row >= rowCount()) return std::nullopt;
    const Value& element = (*data_)[std::size_t(row)];
    return element.isString() ? element.asString() : element.description();
}

std::optional<double> SheetStringPicker::widthForComponent(UIPickerView& pickerView, std::int64_t) {
    // Leaves 30 points of the wheel's width free: a wheel 320 wide gets a column of 290.
    return pickerView.frame().size.width - 30;
}

void SheetStringPicker::didSelectRow(UIPickerView&, std::int64_t row, std::int64_t) { selectedIndex_ = row; }

void SheetStringPicker::notifyTargetDidSucceedWithAction(std::weak_ptr<Object> target, const std::string& action, const Value& origin) {
    if (onActionSheetDone_) {
        // With no rows the preset was never replaced by the wheel's row, so an empty list with
        // preset 3 reports index 3 and an empty Value.
        const bool inRange = selectedIndex_ >= 0 && selectedIndex_ < rowCount();
        onActionSheetDone_(*this, selectedIndex_, inRange ? (*data_)[std::size_t(selectedIndex_)] : Value());
        // A block, when set, is the sole receiver; the target is not tried as well.
        return;
    }
    auto strong = target.lock();
    if (strong && !action.empty() && respondsToSelector(*strong, action)) {
        // The selector gets one argument, an array holding the index first and the origin second.
        performSelector(*strong, action, Value(Array{Value(selectedIndex_), origin}));
        return;
    }
    // Reached when the target is gone, the action is empty or the target does not respond to it;
    // the choice is then only logged.
    logLine(invalidTargetActionMessage(target, action));
}

void SheetStringPicker::notifyTargetDidCancelWithAction(std::weak_ptr<Object> target, const std::string& action, const Value& origin) {
    if (onActionSheetCancel_) {
        onActionSheetCancel_(*this);
        return;
    }
    // Without a cancel block the base class handles the target and action.
    AbstractSheetPicker::notifyTargetDidCancelWithAction(std::move(target), action, origin);
}
