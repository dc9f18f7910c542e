#pragma once

// The Oracle module's screen table: the users a log-on lands on, each user's object lists
// and what lies below them, a table's and a view's parts, the dependencies and references of
// an object, and the two query screens. The registry sends it every id asked for below a
// screen of "APP_ORACLE". Holds no state; main queue only.

#include <memory>
#include <string>

#include "screens/OracleBridgeScreenData.h"
#include "screens/Parent.h"

// Screens the module's data controllers read values from as well.
inline constexpr const char* kOracleTables = "SCREEN_ORACLE_TABLE";
inline constexpr const char* kOracleUsers = "SCREEN_ORACLE_USERS";

class OracleScreenFactory {
public:
    OracleScreenFactory() = delete;

    // A new record for the screen, opened from `parent` (nullptr: from no screen). An id the
    // table does not name gives a record with only that id, "APP_ORACLE" and the parent's next
    // segue.
    static std::shared_ptr<OracleBridgeScreenData> GetScreen(const std::string& screenId, const ParentPtr& parent);
};
