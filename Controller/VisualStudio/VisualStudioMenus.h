#pragma once

// The workspace's menus: the bar's five entries (explorer toggle, Solution, View, Project,
// Build) and what each child entry runs, and the fresh entries of the explorer's add menu.
// The texts are the system's own (the explorer compares them), not translated. Every entry
// reaches the workspace weakly.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "screens/MenuItem.h"

class VisualStudioViewController;

class VisualStudioMenus {
public:
    explicit VisualStudioMenus(std::weak_ptr<VisualStudioViewController> workspace) : workspace_(std::move(workspace)) {}

    // The bar's entries, the explorer toggle first.
    std::vector<MenuItemPtr> barItems() const;
    // Add solution folder, add folder, new project, new item, existing project, existing item,
    // add reference.
    std::vector<MenuItemPtr> addMenuItems() const;

private:
    using Handler = std::function<void(VisualStudioViewController& workspace, MenuItem& item)>;

    // An entry running the handler on the workspace; a remembered entry is stored as the
    // workspace's lastClickedMenuItem first.
    MenuItemPtr entry(std::string text, std::string image, bool remembered, Handler handler) const;
    // A bar entry whose children open as its menu; the workspace hears that it opened.
    MenuItemPtr menuOf(std::string text, std::string image, std::vector<MenuItemPtr> children) const;

    MenuItemPtr explorerMenu() const;
    MenuItemPtr solutionMenu() const;
    MenuItemPtr viewMenu() const;
    MenuItemPtr projectMenu() const;
    MenuItemPtr buildMenu() const;

    MenuItemPtr addSolutionFolderMenu() const;
    MenuItemPtr addFolderMenu() const;
    MenuItemPtr newProjectMenu() const;
    MenuItemPtr newItemMenu() const;
    MenuItemPtr existingProjectMenu() const;
    MenuItemPtr existingItemMenu() const;
    MenuItemPtr addReferenceMenu() const;

    std::weak_ptr<VisualStudioViewController> workspace_;
};
