// The workspace's menus: the bar's five entries and what each child entry runs. The texts are
// the system's own (the explorer compares them), not translated.

#include "Controller/VisualStudio/VisualStudioViewController.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/Theme.h"

namespace {

using Handler = std::function<void(VisualStudioViewController& workspace, MenuItem& item)>;

// An entry whose handler reaches the workspace weakly; a remembered entry is stored as the
// workspace's lastClickedMenuItem first.
MenuItemPtr makeEntry(const std::shared_ptr<VisualStudioViewController>& workspace, std::string text, std::string image,
                      bool remembered, Handler handler) {
    // The workspace keeps its menus in menuItems_, and each entry keeps its handler. A strong
    // pointer captured here would close that circle and keep the workspace alive for good.
    std::weak_ptr<VisualStudioViewController> weak = workspace;
    return MenuItem::initWithText(std::move(text), std::move(image), [weak, remembered, handler = std::move(handler)](MenuItem& item) {
        auto self = weak.lock();
        // A click that arrives after the workspace has gone does nothing.
        if (!self) return;
        // Stored before the handler runs, so anything the handler starts already finds this entry
        // as the last clicked one. It stays stored even when the handler then decides to do
        // nothing. shared_from_this needs the item to be owned by a shared_ptr.
        if (remembered) self->setLastClickedMenuItem(std::static_pointer_cast<MenuItem>(item.shared_from_this()));
        // Handler takes both lambdas and member functions such as
        // &VisualStudioViewController::exitMenuHandler: std::function calls a member pointer on
        // its first argument, here the workspace, and passes the item on.
        handler(*self, item);
    });
}

// Builds a menu that has children but is given no handler of its own. The order of the vector is
// the order in which the children are added.
MenuItemPtr menuOf(std::string text, std::string image, std::vector<MenuItemPtr> children) {
    MenuItemPtr menu = MenuItem::initWithText(std::move(text), std::move(image));
    // Taken by reference so that each pointer is moved out of the vector, which is not read again
    // afterwards.
    for (MenuItemPtr& child : children) menu->addChild(std::move(child));
    return menu;
}

}  // namespace

void VisualStudioViewController::setupMenu() {
    // The explorer entry has to stay first: solutionExplorerMenuHandler and openSolution take
    // menuItems_.front()->view() as the view to show the explorer from. The list is filled before
    // the bar is made, because the bar is built from it.
    menuItems_ = {explorerMenu(), solutionMenu(), viewMenu(), projectMenu(), buildMenu()};
    auto style = currentStyle();
    // Without a current style no colour is passed and the bar is made by the shorter initializer.
    menubarView_ = style ? MenuBarView::initWithViewController(self(), menuItems_, style->toolbarColor())
                         : MenuBarView::initWithViewController(self(), menuItems_);
}

// ----- The explorer -----

MenuItemPtr VisualStudioViewController::explorerMenu() {
    // Image only, no text. Not remembered, so opening or hiding the explorer leaves
    // lastClickedMenuItem as it was.
    return makeEntry(workspaceSelf(), "", "explorer", false, &VisualStudioViewController::explorerMenuHandler);
}

// Works as a toggle on explorerVisible_, and shows the explorer from the view of the clicked entry
// itself.
void VisualStudioViewController::explorerMenuHandler(MenuItem& item) {
    if (explorerVisible_) hideExplorer();
    else showExplorer(item.view());
}

MenuItemPtr VisualStudioViewController::solutionExplorerMenu() {
    return makeEntry(workspaceSelf(), "Solution Explorer", "explorer", false, &VisualStudioViewController::solutionExplorerMenuHandler);
}

void VisualStudioViewController::solutionExplorerMenuHandler(MenuItem&) {
    // Shows the explorer from the bar's first entry, not from the clicked child, so it gets the
    // same view as a click on the explorer entry. Unlike that entry it does not hide an explorer
    // already on show. Before setupMenu has run there is no entry, and nullptr is passed.
    showExplorer(menuItems_.empty() ? nullptr : menuItems_.front()->view());
}

// ----- Solution -----

MenuItemPtr VisualStudioViewController::solutionMenu() {
    return menuOf("Solution", "", {openSolutionMenu(), newSolutionMenu(), closeSolutionMenu(), addSolutionFolderMenu(), exitMenu()});
}

MenuItemPtr VisualStudioViewController::openSolutionMenu() {
    return makeEntry(workspaceSelf(), "Open", "opensolution", true, &VisualStudioViewController::openSolutionMenuHandler);
}

MenuItemPtr VisualStudioViewController::newSolutionMenu() {
    return makeEntry(workspaceSelf(), "New", "newsolution", true, &VisualStudioViewController::newSOlutionMenuHandler);
}

MenuItemPtr VisualStudioViewController::closeSolutionMenu() {
    // Remembered only with a solution open: the handler decides.
    return makeEntry(workspaceSelf(), "Close", "closesolution", false, &VisualStudioViewController::closeSolutionMenuHandler);
}

MenuItemPtr VisualStudioViewController::addSolutionFolderMenu() {
    // Shares its image with Add Folder of the Project menu but runs another handler: this one ends
    // in addSolutionFolder() of the explorer level, the other in addFolder().
    return makeEntry(workspaceSelf(), "Add Solution Folder", "addfolder", true, &VisualStudioViewController::addSolutionMenuHandler);
}

MenuItemPtr VisualStudioViewController::exitMenu() {
    // Remembered before exit() asks about unsaved edits, so it is the last clicked entry whether
    // or not the workspace is then left.
    return makeEntry(workspaceSelf(), "Exit", "exit", true, &VisualStudioViewController::exitMenuHandler);
}

// ----- View -----

MenuItemPtr VisualStudioViewController::viewMenu() {
    return menuOf("View", "windowvs", {solutionExplorerMenu(), errorsMenu(), unitTestMenu(), reflectorMenu()});
}

MenuItemPtr VisualStudioViewController::errorsMenu() {
    // A lambda, because showErrorList() takes no MenuItem and so does not fit Handler directly.
    return makeEntry(workspaceSelf(), "Errors", "errorvs", true, [](VisualStudioViewController& self, MenuItem&) { self.showErrorList(); });
}

MenuItemPtr VisualStudioViewController::unitTestMenu() {
    return makeEntry(workspaceSelf(), "Unit Test", "unittestvs", true, [](VisualStudioViewController& self, MenuItem&) {
        // The lambda captures nothing and goes through the workspace it is handed, so it adds no
        // owner to the workspace.
        self.showFileBrowser(false, "*.dll", "Unit Test", "", LocalizedStrings::OpenTestDll(), self.workspaceSelf());
    });
}

MenuItemPtr VisualStudioViewController::reflectorMenu() {
    return makeEntry(workspaceSelf(), "Object Browser", "reflectorvs", true,
                     [](VisualStudioViewController& self, MenuItem&) { self.showAssemblyBrowser(); });
}

// ----- Project -----

MenuItemPtr VisualStudioViewController::projectMenu() {
    return menuOf("Project", "newproject",
                  {addFolderMenu(), newProjectMenu(), newItemMenu(), existingProjectMenu(), existingItemMenu(), addReferenceMenu()});
}

MenuItemPtr VisualStudioViewController::addFolderMenu() {
    return makeEntry(workspaceSelf(), "Add Folder", "addfolder", true, &VisualStudioViewController::addFolderMenuHandler);
}

MenuItemPtr VisualStudioViewController::newProjectMenu() {
    return makeEntry(workspaceSelf(), "New Project", "newproject", true, &VisualStudioViewController::newProjectMenuHandler);
}

MenuItemPtr VisualStudioViewController::newItemMenu() {
    return makeEntry(workspaceSelf(), "New Item", "newitem", true, &VisualStudioViewController::newItemMenuHandler);
}

MenuItemPtr VisualStudioViewController::existingProjectMenu() {
    // Remembered on every click, while the handler opens the file browser only with a solution
    // open.
    return makeEntry(workspaceSelf(), "Add Existing Project", "newproject", true,
                     &VisualStudioViewController::existingProjectMenuHandler);
}

MenuItemPtr VisualStudioViewController::existingItemMenu() {
    return makeEntry(workspaceSelf(), "Add Existing Item", "newitem", true, &VisualStudioViewController::existingItemMenuHandler);
}

MenuItemPtr VisualStudioViewController::addReferenceMenu() {
    return makeEntry(workspaceSelf(), "Add Reference", "addreference", true, [](VisualStudioViewController& self, MenuItem&) {
        // Tested when the entry is clicked, not when the menu is built: the entries are made once
        // in setupMenu, while solutions come and go.
        if (self.solution()) self.showAddReference();
    });
}

// ----- Build -----

MenuItemPtr VisualStudioViewController::buildMenu() {
    // Three actions for the whole solution, then the same three for a project, then the
    // configuration. The first six share buildHandler and differ in its two arguments.
    return menuOf("Build", "buildvs",
                  {buildSolutionMenu(), rebuildSolutionMenu(), cleanSolutionMenu(), buildProjectMenu(), rebuildProjectMenu(),
                   cleanProjectMenu(), buildConfigMenu()});
}

namespace {

// Makes the handler of one build entry: buildHandler(false, "Clean") gives a handler that runs
// build(false, "Clean"). The action is kept as a bare pointer for as long as the menu entry lives,
// so it must be a string literal or other text that lasts as long.
Handler buildHandler(bool wholeSolution, const char* action) {
    return [wholeSolution, action](VisualStudioViewController& self, MenuItem&) { self.build(wholeSolution, action); };
}

}  // namespace

MenuItemPtr VisualStudioViewController::buildSolutionMenu() {
    return makeEntry(workspaceSelf(), "Build Solution", "buildvs", true, buildHandler(true, "Build"));
}

MenuItemPtr VisualStudioViewController::rebuildSolutionMenu() {
    return makeEntry(workspaceSelf(), "Rebuild Solution", "rebuildvs", true, buildHandler(true, "Rebuild"));
}

MenuItemPtr VisualStudioViewController::cleanSolutionMenu() {
    return makeEntry(workspaceSelf(), "Clean Solution", "clean", true, buildHandler(true, "Clean"));
}

MenuItemPtr VisualStudioViewController::buildProjectMenu() {
    // The false makes this a build of the project, where Build Solution passes true with the same
    // action text.
    return makeEntry(workspaceSelf(), "Build Project", "buildvs", true, buildHandler(false, "Build"));
}

MenuItemPtr VisualStudioViewController::rebuildProjectMenu() {
    return makeEntry(workspaceSelf(), "Rebuild Project", "rebuildvs", true, buildHandler(false, "Rebuild"));
}

MenuItemPtr VisualStudioViewController::cleanProjectMenu() {
    return makeEntry(workspaceSelf(), "Clean Project", "clean", true, buildHandler(false, "Clean"));
}

MenuItemPtr VisualStudioViewController::buildConfigMenu() {
    // Opens the configuration through showBuildConfig() and does not call build().
    return makeEntry(workspaceSelf(), "Configuration", "buildconfig", true,
                     [](VisualStudioViewController& self, MenuItem&) { self.showBuildConfig(); });
}
