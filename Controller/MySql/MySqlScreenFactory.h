#pragma once

// The MySQL module's screen table: every screen of the module, from the home menu a log-on
// lands on down to the columns of an index, and the two query screens. The registry sends it
// every id asked for below a screen of "APP_MYSQL". Holds no state; main queue only.

#include <memory>
#include <string>

#include "screens/MySqlBridgeScreenData.h"
#include "screens/Parent.h"

// Screens the module's data controllers read values from as well.
inline constexpr const char* kMySqlDatabases = "SCREEN_MYSQL_DATABASES";

class MySqlScreenFactory {
public:
    MySqlScreenFactory() = delete;

    // A new record for the screen, opened from `parent` (nullptr: from no screen). An id the
    // table does not name gives a record with only that id, "APP_MYSQL" and the parent's next
    // segue.
    static std::shared_ptr<MySqlBridgeScreenData> GetScreen(const std::string& screenId, const ParentPtr& parent);
};
