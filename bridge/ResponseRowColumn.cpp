/*
 * Turns a reply's cell object into the plain record and back. Reading is strict, so an unknown key
 * raises instead of being dropped; writing leaves out the value of an empty cell.
 */
#include "bridge/ResponseRowColumn.h"

#include "bridge/WireObjects.h"
#include "platform/foundation/PropertyTable.h"

ResponseRowColumn ResponseRowColumn::FromReply(const ::Value& element) {
    if (!element.isDictionary()) wire::raiseUnreadableReply("a cell is not a JSON object.");
    ResponseRowColumn cell;
    for (const auto& [key, value] : element.asDictionary()) {
        if (key == "Value") {
            cell.Value = value.isNull() ? ::Value() : value;
        } else if (key == "Column") {
            // Null is tested before the conversion so that it gets its own message, apart from a
            // value of the wrong type.
            if (value.isNone()) wire::raiseUnreadableReply("the key \"Column\" of a cell is missing or null.");
            const auto column = wire::countFromReply(value);
            if (!column) wire::raiseUnreadableReply("the value of \"Column\" in a cell is not of its type.");
            cell.Column = *column;
        } else {
            wire::raiseUnreadableReply("\"" + key + "\" is not a key of a cell.");
        }
    }
    return cell;
}

Dictionary ResponseRowColumn::toDictionary() const {
    Dictionary entry;
    entry.set("Column", ::Value(static_cast<unsigned long long>(Column)));
    // An empty cell of column 3 becomes {"Column": 3}, which FromReply reads back as a cell with a
    // Nil value.
    if (!Value.isNone()) entry.set("Value", Value);
    return entry;
}
