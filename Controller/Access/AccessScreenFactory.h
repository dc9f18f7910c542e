#pragma once

// The screens of the Access module after log-on: two menus, thirteen lists of the database's
// objects and the module's Query Studio. The screen registry hands it every id asked for
// under an Access screen.

#include <memory>
#include <string>

#include "screens/AccessBridgeScreenData.h"
#include "screens/Parent.h"

class AccessScreenFactory {
public:
    AccessScreenFactory() = delete;

    // A new record for the id; an id the module does not know gives one holding only its
    // id, application and the parent's next segue. Query Studio belongs to the application
    // of the screen it is opened from.
    static std::shared_ptr<AccessBridgeScreenData> GetScreen(const std::string& screenId, const ParentPtr& parent);
};
