/*
 * Carries out the commands that open, change or leave the solution, for the workspace that owns
 * this object. The browse commands just open a file browser; the choice comes back through the
 * workspace's fileBrowseCompleted, which calls openSolution, newSolution, existingProject or
 * existingItem. Their replies refresh the explorer, replace the solution or put a closed one back.
 * Confirmations and replies come later, so the callbacks hold the workspace weakly and lock it
 * before they touch it or this object.
 */
#include "Controller/VisualStudio/VisualStudioSolutionCommands.h"

#include "Controller/VisualStudio/VisualStudioExplorerViewController.h"
#include "Controller/VisualStudio/VisualStudioWorkspace.h"
#include "bridge/BridgeCaller.h"
#include "bridge/ReplyContent.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/MessageHelper.h"
#include "screens/BaseViewController.h"

namespace {

// The explorer level on top refreshed after a change the machine made, and what it said.
std::function<void(const BridgeResponsePtr&)> refreshExplorer(std::weak_ptr<VisualStudioWorkspace> weak) {
    // The sentence is shown even when the workspace has gone by then. The level is looked up when
    // the reply arrives, so the refresh goes to the one on top at that moment.
    return [weak = std::move(weak)](const BridgeResponsePtr& response) {
        MessageHelper::ShowMessage(replySentence(response), false);
        if (auto workspace = weak.lock())
            if (auto level = workspace->currentExplorer()) level->refreshView();
    };
}

}  // namespace

// ----- The solution -----

void VisualStudioSolutionCommands::browseForSolution() { workspace_.browseFiles(false, "*.sln", "ROOT", "", "Open Solution"); }

void VisualStudioSolutionCommands::browseForNewSolution() {
    workspace_.browseFiles(true, "*.sln", "ROOT", "", LocalizedStrings::NewSolution());
}

void VisualStudioSolutionCommands::openSolution(const FileInfoPtr& file) {
    if (!file) return;
    // The new explorer closes every tab.
    workspace_.confirmDiscardingEdits([weak = workspace_.weakWorkspace(), file] {
        if (auto workspace = weak.lock()) workspace->showSolution(file);
    });
}

void VisualStudioSolutionCommands::newSolution(const FileInfoPtr& file) {
    if (!file) return;
    Array parameters;
    // The parameters are a folder and a name. A file with a full name, such as C:\Work\Demo.sln,
    // sends an empty folder and that whole path; one with just the name Demo under C:\Work sends
    // C:\Work and Demo, and without a parent the folder is empty.
    if (!file->fullName().empty()) parameters = {Value(""), Value(file->fullName())};
    else parameters = {Value(file->parent() ? file->parent()->fullName() : std::string()), Value(file->name())};
    std::weak_ptr<VisualStudioWorkspace> weak = workspace_.weakWorkspace();
    // The new solution closes every tab once it opens.
    workspace_.confirmDiscardingEdits([weak, this, file, parameters = std::move(parameters)]() mutable {
        auto workspace = weak.lock();
        if (!workspace) return;
        // The new solution's path and name.
        workspace->call("NewSolution", std::move(parameters), ReplyNeed::texts(2), [weak, this, file](const BridgeResponsePtr& response) {
            const std::optional<std::string> path = replyText(response), name = replyText(response, 1);
            if (!path || !name) return;
            MessageHelper::ShowMessage(LocalizedStrings::SolutionCreated(), false);
            auto workspace = weak.lock();
            if (!workspace) return;
            // The machine's path and name replace the ones asked for, so openSolution works with
            // the solution as it was created. The tabs close first, which leaves openSolution's
            // own question about edits nothing to ask about.
            file->setFullName(*path);
            file->setName(*name);
            workspace->closeTabs();
            openSolution(file);
        });
    });
}

void VisualStudioSolutionCommands::closeSolution() {
    std::weak_ptr<VisualStudioWorkspace> weak = workspace_.weakWorkspace();
    workspace_.confirmDiscardingEdits([weak] {
        auto workspace = weak.lock();
        if (!workspace || !workspace->solution()) return;
        // Set aside before the request goes out, so the workspace has no solution while the
        // machine works. The tabs close after a success and not before, so a refused close leaves
        // them open. A transport failure is handled in the workspace's requestCompleted.
        workspace->putSolutionAside();
        BridgeCaller::InvokeAppSingle(
            VisualStudioWorkspace::service, "CloseSolution", std::make_shared<Array>(), ReplyNeed::nothing(), workspace->bridgeDelegate(),
            [weak](const BridgeResponsePtr& response) {
                auto workspace = weak.lock();
                if (!workspace || !response || !response->singleResponse) return;
                if (!response->singleResponse->Success) {
                    workspace->restoreClosedSolution();
                    return;
                }
                workspace->forgetClosedSolution();
                MessageHelper::ShowMessage(replySentence(response), false);
                workspace->closeTabs();
            },
            Value(0), false);
    });
}

void VisualStudioSolutionCommands::exit() {
    workspace_.confirmDiscardingEdits([weak = workspace_.weakWorkspace()] {
        auto workspace = weak.lock();
        if (UINavigationController* navigation = workspace ? workspace->screenController().navigationController() : nullptr)
            navigation->popViewControllerAnimated(true);
    });
}

// ----- Folders, projects and items -----

void VisualStudioSolutionCommands::addSolutionFolder() {
    if (auto level = workspace_.currentExplorer(); level && workspace_.solution()) level->addSolutionFolder();
}

void VisualStudioSolutionCommands::addFolder() {
    if (auto level = workspace_.currentExplorer(); level && workspace_.solution()) level->addFolder();
}

void VisualStudioSolutionCommands::newProject() {
    if (!workspace_.solution()) {
        MessageHelper::ShowMessage(LocalizedStrings::CreateBlankSolution(), false);
        return;
    }
    showTemplate("ProjectTemplates");
}

void VisualStudioSolutionCommands::newItem() {
    // Depth 1 is the root level and depth 0 means that no explorer exists; neither offers a
    // project or folder to put an item into.
    if (!workspace_.solution() || workspace_.explorerDepth() <= 1) return;
    showTemplate("ItemTemplates");
}

void VisualStudioSolutionCommands::browseForExistingProject() {
    if (workspace_.solution()) workspace_.browseFiles(false, "*.*", "Add Existing Project", "", LocalizedStrings::AddExistingProject());
}

void VisualStudioSolutionCommands::browseForExistingItem() {
    if (workspace_.solution()) workspace_.browseFiles(false, "*.*", "Add Existing Item", "", LocalizedStrings::AddExistingitem());
}

void VisualStudioSolutionCommands::showTemplate(const std::string& kind) {
    workspace_.browseFiles(false, "*.vstemplate", kind, kind, LocalizedStrings::SelectTemplate());
}

void VisualStudioSolutionCommands::existingProject(const FileInfoPtr& file) {
    // The file must not be null, which fileBrowseCompleted checks before it calls. NewProject
    // takes the path as its second parameter, whereas AddItem below takes it as its third and
    // leaves the second empty.
    workspace_.call("NewProject", {Value(workspace_.containerId()), Value(file->fullName()), Value("")}, ReplyNeed::nothing(),
                    refreshExplorer(workspace_.weakWorkspace()));
}

void VisualStudioSolutionCommands::existingItem(const FileInfoPtr& file) {
    workspace_.call("AddItem", {Value(workspace_.containerId()), Value(""), Value(file->fullName())}, ReplyNeed::nothing(),
                    refreshExplorer(workspace_.weakWorkspace()));
}
