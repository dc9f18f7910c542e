/*
 * Gathers the parameters of a call in the order of the chained steps. column() and parentColumn()
 * look a value up and hand it to add(), which stores it through value() or, when there is none,
 * tells the user and clears complete_. From then on the steps add nothing, so one message is shown
 * at most, and take() gives nullptr. read() runs the same chain for a single column.
 */
#include "Controller/Windows/ChainParameters.h"

#include "bridge/ResponseRow.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/MessageHelper.h"
#include "platform/foundation/StringFormat.h"

ChainParameters::ChainParameters(const BaseDataController& controller, ParentPtr parent)
    : controller_(controller), parent_(std::move(parent)) {}

ChainParameters& ChainParameters::column(const std::string& screenId, const std::string& column) {
    if (complete_) add(controller_.getColumnValueInScreen(Value(screenId), column, parent_), column);
    return *this;
}

ChainParameters& ChainParameters::parentColumn(const std::string& column) {
    if (complete_) add(parentValue(parent_, column), column);
    return *this;
}

ChainParameters& ChainParameters::value(Value value) {
    // After asText() the number 7 is stored as the text "7"; values added earlier keep their type.
    // A caller's own value is not tested for being none, as add() does.
    if (complete_) values_.push_back(asText_ ? Value(stringWithFormat("%@", {value})) : std::move(value));
    return *this;
}

ChainParameters& ChainParameters::asText() {
    asText_ = true;
    return *this;
}

// Moves the values out, so take them once.
MutableArray ChainParameters::take() { return complete_ ? std::make_shared<Array>(std::move(values_)) : nullptr; }

void ChainParameters::add(Value found, const std::string& column) {
    if (found.isNone()) {
        complete_ = false;
        tellMissing(column);
        return;
    }
    value(std::move(found));
}

std::optional<Value> ChainParameters::read(const BaseDataController& controller, const ParentPtr& parent,
                                           const std::string& screenId, const std::string& column) {
    MutableArray one = ChainParameters(controller, parent).column(screenId, column).take();
    if (!one) return std::nullopt;
    return one->front();
}

Value ChainParameters::parentValue(const ParentPtr& node, const std::string& column) {
    if (!node) return Value();
    auto row = node->data().asObjectOf<ResponseRow>();
    BaseDataControllerPtr owner = node->dataController();
    // The row alone is not enough: the column is found by name through the Columns of the owner's
    // table.
    if (!row || !owner || !owner->table()) return Value();
    return row->GetColumnValue(column, owner->table()->Columns);
}

void ChainParameters::tellMissing(const std::string& column) {
    MessageHelper::ShowMessage(LocalizedStrings::getMessageWithFormat("The selected row has no \"%@\".", {Value(column)}), true);
}
