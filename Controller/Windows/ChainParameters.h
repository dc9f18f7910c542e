#pragma once

// The positional parameters of a module's bridge call, read from the rows selected along the
// navigation chain. The bridge reads parameters by position, so a value missing from its row
// (rows are sparse) would shift every later one into the wrong place: the first one missing
// stops the gathering, the user is told which column the row lacks, and take() answers
// nullptr so that nothing is sent.
//
//     MutableArray parameters = ChainParameters(*this, parent)
//                                   .column("SCREEN_TFS_COLLECTION_ID", "Id")
//                                   .column("SCREEN_TFS_PROJECT_ID", "Name")
//                                   .take();
//     if (!parameters) return;
//
// Main queue only (it reads the grid's selection).

#include <optional>
#include <string>

#include "bridge/SingleRequest.h"
#include "platform/foundation/Value.h"
#include "screens/BaseDataController.h"
#include "screens/Parent.h"

class ChainParameters {
public:
    // The rows of the controller's own screen and of the chain above `parent`.
    ChainParameters(const BaseDataController& controller, ParentPtr parent);

    // The column of the row selected on the nearest screen of that id, the controller's own
    // screen first.
    ChainParameters& column(const std::string& screenId, const std::string& column);
    // The column of the row the current screen was opened from (the node right above it),
    // whichever screen that is: a nested list of the same screen id reads its parent's row.
    ChainParameters& parentColumn(const std::string& column);
    // A value of the caller's own.
    ChainParameters& value(Value value);

    // Every later value is sent as its text (numbers too).
    ChainParameters& asText();

    // True while no value was missing.
    bool complete() const { return complete_; }
    // The values in order; nullptr when one was missing (the user has been told).
    MutableArray take();

    // One value read as column() reads it; std::nullopt after telling the user it is missing.
    static std::optional<Value> read(const BaseDataController& controller, const ParentPtr& parent,
                                     const std::string& screenId, const std::string& column);
    // The column of the row `node` was left with; Nil when the node, its row or the column is
    // missing (nobody is told).
    static Value parentValue(const ParentPtr& node, const std::string& column);
    // Tells the user the selected row has no such column.
    static void tellMissing(const std::string& column);

private:
    void add(Value found, const std::string& column);

    const BaseDataController& controller_;
    ParentPtr parent_;
    Array values_;
    bool complete_ = true;
    bool asText_ = false;
};
