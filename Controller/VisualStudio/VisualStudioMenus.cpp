/*
 * Builds the menu tree of the workspace's bar and the separate list of add operations. menuOf
 * makes a heading with children, and entry makes an item that acts; both hold the workspace
 * weakly, so an item that outlives it does nothing. Handlers contain little beyond small guards
 * and pass the work to the workspace or to its solution, list and build commands. Builders create
 * new items on each call, so an operation offered in two menus is two separate objects.
 */
#include "Controller/VisualStudio/VisualStudioMenus.h"

#include "Controller/VisualStudio/VisualStudioViewController.h"
#include "foundation/LocalizedStrings.h"

MenuItemPtr VisualStudioMenus::menuOf(std::string text, std::string image, std::vector<MenuItemPtr> children) const {
    // Run by the bar just after it opened the entry's menu.
    MenuItemPtr menu = MenuItem::initWithText(std::move(text), std::move(image), [weak = workspace_](MenuItem& item) {
        if (auto self = weak.lock()) self->menuOpened(item);
    });
    for (MenuItemPtr& child : children) menu->addChild(std::move(child));
    return menu;
}

// With remembered set, the item is recorded as last clicked before the handler runs, so whatever
// the handler shows can already refer to it. The workspace reference given to the handler is kept
// alive by the lock for that call only; a handler that defers work must not keep it.
MenuItemPtr VisualStudioMenus::entry(std::string text, std::string image, bool remembered, Handler handler) const {
    return MenuItem::initWithText(std::move(text), std::move(image),
                                  [weak = workspace_, remembered, handler = std::move(handler)](MenuItem& item) {
                                      auto self = weak.lock();
                                      if (!self) return;
                                      if (remembered)
                                          self->setLastClickedMenuItem(std::static_pointer_cast<MenuItem>(item.shared_from_this()));
                                      handler(*self, item);
                                  });
}

std::vector<MenuItemPtr> VisualStudioMenus::barItems() const {
    // The explorer entry has to stay first: the View menu's Solution Explorer item takes the front
    // bar item as its anchor.
    return {explorerMenu(), solutionMenu(), viewMenu(), projectMenu(), buildMenu()};
}

std::vector<MenuItemPtr> VisualStudioMenus::addMenuItems() const {
    // These are the Project menu's operations with the solution folder put in front. The two lists
    // are written out separately, so a new add operation has to be entered in both.
    return {addSolutionFolderMenu(), addFolderMenu(),    newProjectMenu(),  newItemMenu(),
            existingProjectMenu(),   existingItemMenu(), addReferenceMenu()};
}

// ----- The explorer -----

MenuItemPtr VisualStudioMenus::explorerMenu() const {
    // Works as a toggle, and hands over its own view as the anchor from which the panel's place is
    // measured.
    return entry("", "explorer", false, [](VisualStudioViewController& self, MenuItem& item) {
        if (self.explorerVisible()) self.hideExplorer();
        else self.showExplorer(item.view());
    });
}

// ----- Solution -----

MenuItemPtr VisualStudioMenus::solutionMenu() const {
    return menuOf(
        "Solution", "",
        {entry("Open", "opensolution", true,
               [](VisualStudioViewController& self, MenuItem&) { self.solutionCommands().browseForSolution(); }),
         entry("New", "newsolution", true,
               [](VisualStudioViewController& self, MenuItem&) { self.solutionCommands().browseForNewSolution(); }),
         // Remembered only with a solution open.
         entry("Close", "closesolution", false,
               [](VisualStudioViewController& self, MenuItem& item) {
                   // The test has to come before the item is recorded. Passing true to entry would
                   // record it first, even when there is nothing to close.
                   if (!self.solution()) return;
                   self.setLastClickedMenuItem(std::static_pointer_cast<MenuItem>(item.shared_from_this()));
                   self.solutionCommands().closeSolution();
               }),
         addSolutionFolderMenu(),
         entry("Exit", "exit", true, [](VisualStudioViewController& self, MenuItem&) { self.solutionCommands().exit(); })});
}

MenuItemPtr VisualStudioMenus::addSolutionFolderMenu() const {
    return entry("Add Solution Folder", "addfolder", true,
                 [](VisualStudioViewController& self, MenuItem&) { self.solutionCommands().addSolutionFolder(); });
}

// ----- View -----

MenuItemPtr VisualStudioMenus::viewMenu() const {
    return menuOf(
        "View", "windowvs",
        {entry("Solution Explorer", "explorer", false,
               [](VisualStudioViewController& self, MenuItem&) {
                   // The anchor is the bar's first item rather than this menu row, because the
                   // panel is placed from a bar entry. An empty bar gives a null anchor.
                   self.showExplorer(self.menuItems().empty() ? nullptr : self.menuItems().front()->view());
               }),
         entry("Errors", "errorvs", true, [](VisualStudioViewController& self, MenuItem&) { self.listCommands().showErrorList(); }),
         entry("Unit Test", "unittestvs", true,
               [](VisualStudioViewController& self, MenuItem&) {
                   self.browseFiles(false, "*.dll", "Unit Test", "", LocalizedStrings::OpenTestDll());
               }),
         entry("Object Browser", "reflectorvs", true,
               [](VisualStudioViewController& self, MenuItem&) { self.listCommands().showAssemblyBrowser(); })});
}

// ----- Project -----

MenuItemPtr VisualStudioMenus::projectMenu() const {
    return menuOf("Project", "newproject",
                  {addFolderMenu(), newProjectMenu(), newItemMenu(), existingProjectMenu(), existingItemMenu(), addReferenceMenu()});
}

MenuItemPtr VisualStudioMenus::addFolderMenu() const {
    return entry("Add Folder", "addfolder", true,
                 [](VisualStudioViewController& self, MenuItem&) { self.solutionCommands().addFolder(); });
}

MenuItemPtr VisualStudioMenus::newProjectMenu() const {
    return entry("New Project", "newproject", true,
                 [](VisualStudioViewController& self, MenuItem&) { self.solutionCommands().newProject(); });
}

MenuItemPtr VisualStudioMenus::newItemMenu() const {
    return entry("New Item", "newitem", true, [](VisualStudioViewController& self, MenuItem&) { self.solutionCommands().newItem(); });
}

MenuItemPtr VisualStudioMenus::existingProjectMenu() const {
    return entry("Add Existing Project", "newproject", true,
                 [](VisualStudioViewController& self, MenuItem&) { self.solutionCommands().browseForExistingProject(); });
}

MenuItemPtr VisualStudioMenus::existingItemMenu() const {
    return entry("Add Existing Item", "newitem", true,
                 [](VisualStudioViewController& self, MenuItem&) { self.solutionCommands().browseForExistingItem(); });
}

MenuItemPtr VisualStudioMenus::addReferenceMenu() const {
    return entry("Add Reference", "addreference", true, [](VisualStudioViewController& self, MenuItem&) {
        // Only the solution is tested here. Whether a project is selected is left to
        // showAddReference, which tells the user when none is.
        if (self.solution()) self.listCommands().showAddReference();
    });
}

// ----- Build -----

MenuItemPtr VisualStudioMenus::buildMenu() const {
    // The six build items differ only in label, image, scope and action; Clean Project, for
    // instance, stores false and "Clean". The captured this is used only while the menu is being
    // built. The stored handler copies the action as a bare pointer, so it must be a string
    // literal or something else that outlives the item.
    auto building = [this](const char* text, const char* image, bool wholeSolution, const char* action) {
        return entry(text, image, true, [wholeSolution, action](VisualStudioViewController& self, MenuItem&) {
            self.buildCommands().build(wholeSolution, action);
        });
    };
    return menuOf("Build", "buildvs",
                  {building("Build Solution", "buildvs", true, "Build"), building("Rebuild Solution", "rebuildvs", true, "Rebuild"),
                   building("Clean Solution", "clean", true, "Clean"), building("Build Project", "buildvs", false, "Build"),
                   building("Rebuild Project", "rebuildvs", false, "Rebuild"), building("Clean Project", "clean", false, "Clean"),
                   entry("Configuration", "buildconfig", true,
                         [](VisualStudioViewController& self, MenuItem&) { self.buildCommands().showBuildConfig(); })});
}
