#pragma once

// The screen registry: a screen id and the Parent node it is opened from give a new
// description of that screen. It answers the screens that belong to no server module (the
// bridge list, the product tiles, the saved-server lists, filter, sort, query result, list
// choosers, the local file browser) and hands every other id, with the same node, to the
// factory of the module the node's screen belongs to. A module registers its factory under
// its application id at start-up; an application without one (or no parent) goes to
// BridgeScreenFactory. Holds no record between calls. Main queue only.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "foundation/ScreenRegistry.h"
#include "screens/Parent.h"
#include "screens/ScreenData.h"

class ScreenFactory : public ScreenRegistry {
public:
    using ModuleFactory = std::function<ScreenDataPtr(const std::string& screenId, const ParentPtr& parent)>;

    // The screen's description; what the module factory answers for ids that are not the
    // registry's own (which may be nullptr).
    ScreenDataPtr GetScreen(const std::string& screenId, const ParentPtr& parent) override;

    // The factory of the module with that application id ("APP_ORACLE"); registering an id
    // again replaces its factory, an empty one removes it.
    void setModuleFactory(const std::string& application, ModuleFactory factory);

    // The segue of every saved-server list but Visual Studio's: "Menu".
    static std::string getProductSegue();
    // The child of the bridge list: "SCREEN_HOME".
    static std::string GetProductScreen();

private:
    std::map<std::string, ModuleFactory, std::less<>> moduleFactories_;
};
