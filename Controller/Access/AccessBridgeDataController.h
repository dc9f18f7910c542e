#pragma once

// The data controller of the Access module's lists: the framework's paging and row handling,
// and the script of the selected object (button 8), whose text opens in Query Studio. Main
// queue only.

#include <optional>
#include <string>

#include "screens/TableDataController.h"

class AccessBridgeDataController : public TableDataController {
public:
    static constexpr const char* scriptType = "Dornvale.Bridge.Access.Database, Dornvale.Bridge.Access";

    static const ActionTable& classActions();
    const ActionTable& actions() const override { return classActions(); }
    std::string className() const override { return "AccessBridgeDataController"; }

    // Asks the bridge for the script of the selected object; nothing without a selected row.
    void scriptTouched(const Value& sender);
    // The script call's parameters: [the key values, the screen's entity]. A key the row
    // lacks is named to the user and std::nullopt comes back: the bridge reads keys by place.
    std::optional<Array> scriptParameters();
    // Rows are only selected here; nothing else happens.
    void tapOnItem(std::uint64_t row) override {}
};
