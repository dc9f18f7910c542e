#pragma once

// The PostgreSQL module's screen table: every screen of the module, from the home menu a
// log-on lands on through a database's schemas down to the columns of an index, and the two
// query screens. The registry sends it every id asked for below a screen of "APP_POSTGRESQL".
// Holds no state; main queue only.

#include <memory>
#include <string>

#include "screens/Parent.h"
#include "screens/PostgreSqlScreenData.h"

class PostgreSqlScreenFactory {
public:
    PostgreSqlScreenFactory() = delete;

    // A new record for the screen, opened from `parent` (nullptr: from no screen). An id the
    // table does not name gives a record with only that id, "APP_POSTGRESQL" and the parent's
    // next segue.
    static std::shared_ptr<PostgreSqlScreenData> GetScreen(const std::string& screenId, const ParentPtr& parent);
};
