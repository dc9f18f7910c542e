#pragma once

// The DB2 module's screen table: the schemas a log-on lands on, a schema's object lists,
// application objects and security, a table's and a view's parts, and the two query screens.
// The registry sends it every id asked for below a screen of "APP_DB2". Holds no state; main
// queue only.

#include <memory>
#include <string>

#include "screens/DB2BridgeScreenData.h"
#include "screens/Parent.h"

class DB2ScreenFactory {
public:
    DB2ScreenFactory() = delete;

    // A new record for the screen, opened from `parent` (nullptr: from no screen). An id the
    // table does not name gives a record with only that id, "APP_DB2" and the parent's next
    // segue.
    static std::shared_ptr<DB2BridgeScreenData> GetScreen(const std::string& screenId, const ParentPtr& parent);
};
