#pragma once

// The screens of the TFS module after log-on: two menus, twenty-five bridge lists and the
// file viewer. The screen registry hands it every id asked for under a TFS screen.

#include <memory>
#include <string>

#include "screens/Parent.h"
#include "screens/TFSBridgeScreenData.h"

class TFSScreenFactory {
public:
    TFSScreenFactory() = delete;

    // A new record for the id; an id the module does not know gives one holding only its
    // id, application and the parent's next segue. The source-control list opened from a
    // folder row is titled with that row's "Item"; the history list reads its "ServerItem"
    // from the screen it is asked under.
    static std::shared_ptr<TFSBridgeScreenData> GetScreen(const std::string& screenId, const ParentPtr& parent);
};
