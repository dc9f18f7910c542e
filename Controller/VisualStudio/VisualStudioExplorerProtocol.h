#pragma once

// What the solution explorer's levels ask of the workspace that shows them: opening a file,
// the add operation and template the user chose in the workspace's menus, fresh entries of the
// add menu, and what the panel's layout is measured against.

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "screens/MenuItem.h"

class UIViewController;

class VisualStudioExplorerProtocol {
public:
    virtual ~VisualStudioExplorerProtocol() = default;

    // A file row of the explorer was opened.
    virtual void openFile(const Value& row) {}
    // The menu entry chosen last; its text names the add operation a typed name is for.
    virtual MenuItemPtr lastClickedMenuItem() const = 0;
    virtual void setLastClickedMenuItem(MenuItemPtr item) = 0;
    // The full path of the template file picked last.
    virtual const std::string& lastSelectedTemplate() const = 0;
    // Fresh entries for the explorer's add menu: add solution folder, add folder, new project,
    // new item, existing project, existing item, add reference.
    virtual std::vector<MenuItemPtr> addMenuItems() = 0;
    // The workspace screen, whose navigation controller's view the panel is laid over.
    virtual UIViewController* workspaceViewController() = 0;
    // The height of the workspace's tab strip.
    virtual double tabStripHeight() const = 0;
};
