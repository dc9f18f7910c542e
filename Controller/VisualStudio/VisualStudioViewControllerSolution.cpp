// The Solution and Project menus: opening, creating and closing the solution on the machine,
// leaving the workspace, and adding folders, projects and items (the explorer asks for the
// names and sends the requests that need one).

#include "Controller/VisualStudio/ReplyReading.h"
#include "Controller/VisualStudio/VisualStudioExplorerViewController.h"
#include "Controller/VisualStudio/VisualStudioViewController.h"
#include "bridge/BridgeCaller.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/MessageHelper.h"

// ----- Menu entries -----

void VisualStudioViewController::openSolutionMenuHandler(MenuItem&) {
    showFileBrowser(false, "*.sln", "ROOT", "", "Open Solution", workspaceSelf());
}

void VisualStudioViewController::newSOlutionMenuHandler(MenuItem&) {
    // The first argument is true here, unlike in the other file browsers of these menus: this one
    // names a solution to be created instead of picking a file that exists.
    showFileBrowser(true, "*.sln", "ROOT", "", LocalizedStrings::NewSolution(), workspaceSelf());
}

void VisualStudioViewController::closeSolutionMenuHandler(MenuItem& item) {
    // Leaves before the entry is stored, so a click without a solution keeps the previous
    // lastClickedMenuItem.
    if (!solution_) return;
    // Stored here because closeSolutionMenu() passes false for remembered, so makeEntry has not
    // done it.
    setLastClickedMenuItem(std::static_pointer_cast<MenuItem>(item.shared_from_this()));
    closeSolution();
}

void VisualStudioViewController::addSolutionMenuHandler(MenuItem&) {
    // Needs both an explorer level to work on and an open solution; if either is missing, the
    // click is ignored without a message.
    if (auto level = currentExplorer(); level && solution_) level->addSolutionFolder();
}

void VisualStudioViewController::exitMenuHandler(MenuItem&) { exit(); }

void VisualStudioViewController::addFolderMenuHandler(MenuItem&) {
    if (auto level = currentExplorer(); level && solution_) level->addFolder();
}

void VisualStudioViewController::newProjectMenuHandler(MenuItem&) {
    // A new project needs a solution to go into. Here the user is told so, while the other entries
    // return silently.
    if (!solution_) {
        MessageHelper::ShowMessage(LocalizedStrings::CreateBlankSolution(), false);
        return;
    }
    showTemplate("ProjectTemplates");
}

// The size counts the explorer's levels: 1 is the root alone, where nothing happens, and 2 means a
// project or folder has been opened, so the templates are shown.
void VisualStudioViewController::newItemMenuHandler(MenuItem&) {
    // Items go into a project or folder: never on the root level.
    if (!solution_ || !controller_ || controller_->viewControllers().size() <= 1) return;
    showTemplate("ItemTemplates");
}

void VisualStudioViewController::existingProjectMenuHandler(MenuItem&) {
    if (solution_) showFileBrowser(false, "*.*", "Add Existing Project", "", LocalizedStrings::AddExistingProject(), workspaceSelf());
}

void VisualStudioViewController::existingItemMenuHandler(MenuItem&) {
    if (solution_) showFileBrowser(false, "*.*", "Add Existing Item", "", LocalizedStrings::AddExistingitem(), workspaceSelf());
}

void VisualStudioViewController::showTemplate(const std::string& kind) {
    // The kind is passed twice, as the third and the fourth argument; the other browsers opened
    // here leave the fourth one empty.
    showFileBrowser(false, "*.vstemplate", kind, kind, LocalizedStrings::SelectTemplate(), workspaceSelf());
}

// ----- The solution -----

void VisualStudioViewController::openSolution(const FileInfoPtr& file) {
    if (!file) return;
    std::weak_ptr<VisualStudioViewController> weak = workspaceSelf();
    // The new explorer closes every tab.
    confirmDiscarding(sourcePages(), [weak, file] {
        // The action may run only after the user has answered, and the workspace can be gone by
        // then.
        auto self = weak.lock();
        if (!self) return;
        self->hideExplorer();
        self->solution_ = file;
        // Forgets a solution that closeSolution put aside. If the machine then refuses that close,
        // restoreClosedSolution finds nothing to give back and the solution opened here stays.
        self->closing_.reset();
        // The old explorer goes after solution_ has changed and before showExplorer, so no level
        // of the former solution is shown for the new one.
        self->dropExplorer();
        self->showExplorer(self->menuItems_.empty() ? nullptr : self->menuItems_.front()->view());
    });
}

void VisualStudioViewController::newSolution(const FileInfoPtr& file) {
    if (!file) return;
    Array parameters;
    // Two forms of the same pair. With a full name it is ("", full name), for example ("",
    // "C:\a\b.sln"). Without one it is the folder and the name, as in ("C:\a", "b.sln"), with ""
    // for the folder when the file has no parent.
    if (!file->fullName().empty()) parameters = {Value(""), Value(file->fullName())};
    else parameters = {Value(file->parent() ? file->parent()->fullName() : std::string()), Value(file->name())};
    std::weak_ptr<VisualStudioViewController> weak = workspaceSelf();
    // The new solution closes every tab once it opens.
    confirmDiscarding(sourcePages(), [weak, file, parameters = std::move(parameters)]() mutable {
        auto self = weak.lock();
        if (!self) return;
        // Moves the parameters out of the lambda, which is why it is mutable and good for one run
        // only.
        self->call("NewSolution", std::move(parameters), [weak, file](const BridgeResponsePtr& response) {
            std::optional<Array> rows = expectRows(response, "NewSolution", 2);
            if (!rows) return;
            MessageHelper::ShowMessage(LocalizedStrings::SolutionCreated(), false);
            // Locked after the message, so the user hears that the solution was created even if
            // the workspace has gone meanwhile.
            auto self = weak.lock();
            if (!self) return;
            // The path and name the machine answered replace those asked for, before openSolution
            // shows this file.
            file->setFullName(textOf((*rows)[0]));
            file->setName(textOf((*rows)[1]));
            // The user has already agreed to lose the edits. Closing the tabs first leaves
            // openSolution no source pages to ask about a second time.
            self->multiTab_->resetTabs();
            self->containPage(nullptr);
            self->openSolution(file);
        });
    });
}

void VisualStudioViewController::closeSolution() {
    std::weak_ptr<VisualStudioViewController> weak = workspaceSelf();
    confirmDiscarding(sourcePages(), [weak] {
        auto self = weak.lock();
        // Tested again when the action runs: putting an empty solution aside would overwrite the
        // one already waiting in closing_.
        if (!self || !self->solution_) return;
        // Closed here at once; given back if the machine does not close it.
        self->hideExplorer();
        // Must come before the resets below, as it holds what restoreClosedSolution needs. The
        // empty solution_ then makes the menu handlers ignore clicks that need a solution.
        self->closing_ = ClosedSolution{self->solution_, self->explorer_, self->controller_};
        self->explorer_.reset();
        self->controller_.reset();
        self->solution_.reset();
        BridgeCaller::InvokeAppSingle(
            service, "CloseSolution", std::make_shared<Array>(), self,
            [weak](const BridgeResponsePtr& response) {
                auto self = weak.lock();
                if (!self || !response || !response->singleResponse) return;
                // Replies without Success matter here too, since they bring the solution back.
                if (!response->singleResponse->Success) {
                    self->restoreClosedSolution();
                    return;
                }
                self->closing_.reset();
                MessageHelper::ShowMessage(replySentence(response), false);
                // The tabs stay open until the machine has confirmed, so a refused close loses
                // none of them.
                self->multiTab_->resetTabs();
                self->containPage(nullptr);
            },
            Value(0), false);
    });
}

void VisualStudioViewController::restoreClosedSolution() {
    // Not when another solution was opened meanwhile.
    if (!closing_ || solution_) return;
    // The explorer returns with the levels it had but stays hidden, because nothing here calls
    // showExplorer.
    solution_ = closing_->solution;
    explorer_ = closing_->explorer;
    controller_ = closing_->controller;
    closing_.reset();
}

void VisualStudioViewController::exit() {
    std::weak_ptr<VisualStudioViewController> weak = workspaceSelf();
    confirmDiscarding(sourcePages(), [weak] {
        auto self = weak.lock();
        // The pointer is null when the workspace has gone or is on no navigation stack; then
        // nothing is popped.
        if (UINavigationController* navigation = self ? self->navigationController() : nullptr) navigation->popViewControllerAnimated(true);
    });
}

// ----- Existing projects and items -----

void VisualStudioViewController::existingProject(const FileInfoPtr& file) {
    std::weak_ptr<VisualStudioViewController> weak = workspaceSelf();
    // containerId() is read as the call is made, so moving through the explorer while waiting does
    // not change the target. The file must not be null.
    call("NewProject", {Value(containerId()), Value(file->fullName()), Value("")}, [weak](const BridgeResponsePtr& response) {
        MessageHelper::ShowMessage(replySentence(response), false);
        if (auto self = weak.lock())
            if (auto level = self->currentExplorer()) level->refreshView();
    });
}

void VisualStudioViewController::existingItem(const FileInfoPtr& file) {
    std::weak_ptr<VisualStudioViewController> weak = workspaceSelf();
    // The path is the third parameter here but the second one for NewProject; the empty text keeps
    // it in its place.
    call("AddItem", {Value(containerId()), Value(""), Value(file->fullName())}, [weak](const BridgeResponsePtr& response) {
        MessageHelper::ShowMessage(replySentence(response), false);
        if (auto self = weak.lock())
            if (auto level = self->currentExplorer()) level->refreshView();
    });
}
