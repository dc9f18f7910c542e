#pragma once

// One row of a module's screen table, as constant data: the fields of a BridgeScreenData
// record that the row sets. A null text or an empty list leaves its field at the record's
// default. Lists end at their first empty entry. Rows are written with designated
// initialisers, so a row names only the fields it sets:
//
//     {.id = "SCREEN_MYSQL_USERS", .title = "Users", .dataController = "MySqlBridgeDataController",
//      .rowView = "ColumnsRowViewController", .buttons = {7, 27, 5, 40, 12, 4, 35}, ...}
//
// Classes are named by name (Class<T>::named); the layers that define them register them.

#include <cstdint>
#include <span>

#include "foundation/OrderedDictionary.h"

class BridgeScreenData;

struct ScreenTableRow {
    // One entry of a parameter recipe: the column `name` of the row selected on `screen`.
    struct Parameter {
        const char* name = nullptr;
        const char* screen = nullptr;
    };

    const char* id = nullptr;
    const char* title = nullptr;
    const char* dataController = nullptr;
    const char* rowView = nullptr;
    const char* alternateRowView = nullptr;
    // The toolbar's button ids, in the order the table lists them; 0 ends the list.
    std::uint32_t buttons[12] = {};
    const char* childscreen = nullptr;
    // A menu's tiles, in display order.
    const char* childScreens[10] = {};
    // Replaces the segue the record would take from its parent node.
    const char* toSegue = nullptr;
    const char* brigeType = nullptr;
    const char* bridgeMethod = nullptr;
    Parameter bridgeParameters[4] = {};
    const char* determinBridgeParameters = nullptr;
    const char* keyFields[2] = {};
    const char* bridgeEntity = nullptr;
    const char* titleField = nullptr;
    const char* image = nullptr;
    bool disclosure = false;
    bool contentismenu = false;
    const char* detailViewController = nullptr;
    const char* toolbarMethod = nullptr;
    // The record belongs to the application of the screen it is opened from (the query
    // screens, which every module shares).
    bool applicationOfParent = false;

    // Sets on `record` every field the row gives, `id` included. What depends on the parent
    // node (the segue it inherits, applicationOfParent) is the table's to apply.
    void fill(BridgeScreenData& record) const;

    // Adds the entries up to the first one without a name, in order.
    static void fillParameters(OrderedDictionary& recipe, std::span<const Parameter> parameters);
};
