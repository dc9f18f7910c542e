#pragma once

// The Visual Studio workspace: a small remote IDE for one solution on the machine the user
// logged on to. A menu bar across the top (explorer toggle, Solution, View, Project, Build), a
// tab strip of source files, build output, unit tests and object browsers, and the solution
// explorer laid over the screen as a side panel. Every command is a call of
// "Dornvale.Bridge.VisualStudio.Service" on the machine's bridge, the per-server token first.
//
// This class is the screen itself: the layout, the open solution and its explorer panel, the
// tabs and the routing of the file browsers' answers. The menus (VisualStudioMenus) and the
// command sets they run (VisualStudioSolutionCommands, VisualStudioBuildCommands,
// VisualStudioListCommands, with the choice lists they show) are parts it owns, working on it
// through VisualStudioWorkspace.
//
// Source edits the machine has not seen are never dropped silently: opening, creating or
// closing a solution, leaving the workspace and closing a tab ask first. A "CloseSolution"
// the machine refuses gives the solution and its explorer back. Main queue only; the build
// output arrives on the web server's queue and is moved to the main queue.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Controller/VisualStudio/ReflectorProtocol.h"
#include "Controller/VisualStudio/SourceContentViewController.h"
#include "Controller/VisualStudio/VisualStudioBuildCommands.h"
#include "Controller/VisualStudio/VisualStudioChoiceLists.h"
#include "Controller/VisualStudio/VisualStudioExplorerProtocol.h"
#include "Controller/VisualStudio/VisualStudioListCommands.h"
#include "Controller/VisualStudio/VisualStudioSolutionCommands.h"
#include "Controller/VisualStudio/VisualStudioWorkspace.h"
#include "Controller/VisualStudio/WorkspaceTabs.h"
#include "bridge/BridgeResponse.h"
#include "foundation/FileInfo.h"
#include "platform/ui/UINavigationController.h"
#include "screens/BaseViewController.h"
#include "screens/FileBrowserDialog.h"
#include "screens/FileBrowserProtocol.h"
#include "screens/MenuBarView.h"
#include "screens/MenuItem.h"
#include "screens/MultiTabView.h"

class VisualStudioExplorerViewController;
class VisualStudioViewController;
using VisualStudioViewControllerPtr = std::shared_ptr<VisualStudioViewController>;

class VisualStudioViewController : public BaseViewController,
                                   public FileBrowserProtocol,
                                   public MultiTabProtocol,
                                   public VisualStudioExplorerProtocol,
                                   public ReflectorProtocol,
                                   public VisualStudioWorkspace,
                                   public WorkspaceTabs {
public:
    std::string className() const override { return "VisualStudioViewController"; }
    VisualStudioViewControllerPtr workspaceSelf() { return std::static_pointer_cast<VisualStudioViewController>(self()); }

    // The command sets the menus run.
    VisualStudioSolutionCommands& solutionCommands() { return solutionCommands_; }
    VisualStudioBuildCommands& buildCommands() { return buildCommands_; }
    VisualStudioListCommands& listCommands() { return listCommands_; }
    VisualStudioChoiceLists& choiceLists() { return choiceLists_; }

    // ----- The screen -----

    // The workspace's data controller is handed the workspace.
    void initProperties() override;
    // The base's view, then the menu bar and the tab strip.
    void loadView() override;
    void viewDidLoad() override;
    void customViewWillAppear() override;
    void viewWillDisappear(bool animated) override;
    void orientationChanged() override;
    // Lays the strip, the pages and the explorer panel out again.
    void setScrollViewSize();
    void dismissPopup() override;

    const MenuBarViewPtr& menubarView() const { return menubarView_; }
    const MultiTabViewPtr& multiTab() const { return multiTab_; }
    const std::vector<MenuItemPtr>& menuItems() const { return menuItems_; }
    // The bar opened that entry's menu: it hangs under the entry, and a turn that moves the entry
    // or cuts it at the bar's end closes it rather than leave it where the entry was.
    void menuOpened(MenuItem& item);
    MenuItemPtr lastClickedMenuItem() const override { return lastClickedMenuItem_; }
    void setLastClickedMenuItem(MenuItemPtr item) override { lastClickedMenuItem_ = std::move(item); }
    const std::string& lastSelectedTemplate() const override { return lastSelectedTemplate_; }
    void setLastSelectedTemplate(std::string path) { lastSelectedTemplate_ = std::move(path); }

    // ----- The solution and its explorer -----

    const FileInfoPtr& solution() const override { return solution_; }
    const std::shared_ptr<VisualStudioExplorerViewController>& explorer() const { return explorer_; }
    const std::shared_ptr<UINavigationController>& controller() const { return controller_; }
    bool explorerVisible() const { return explorerVisible_; }
    std::shared_ptr<VisualStudioExplorerViewController> currentExplorer() const override;
    std::size_t explorerDepth() const override;
    // Without a solution, the "Open Solution" browser instead.
    void showExplorer(UIView* anchor);
    void hideExplorer() override;
    void showSolution(const FileInfoPtr& file) override;
    void putSolutionAside() override;
    void restoreClosedSolution() override;
    void forgetClosedSolution() override { closing_.reset(); }
    std::vector<MenuItemPtr> addMenuItems() override;
    UIViewController* workspaceViewController() override { return this; }
    double tabStripHeight() const override;

    // ----- Tabs -----

    // Hides the explorer; selects the file's tab when it is open, else asks for the file.
    void openFile(const Value& row) override;
    // The member's tab when it is open, else its decompiled source in a read-only tab.
    void decompile(const std::string& memberId, const std::string& assemblyId) override;
    bool selectTab(const std::function<bool(const TabPagePtr&)>& test) override;
    void addPage(const UIViewControllerPtr& page, const std::string& title) override;
    SourceContentViewControllerPtr addSourcePage(const std::string& text, const std::string& title, const std::string& path,
                                                 const std::string& itemId, const SyntaxHighlightPtr& syntax) override;
    void closeTabs() override;
    void tabSelected(const TabPagePtr& page) override;
    void deleteTab(const TabPagePtr& page) override;
    // A closed tab's page is no child of the workspace any more.
    void tabClosed(const TabPagePtr& page) override;
    // The source pages of the strip, and those with edits the machine has not seen.
    std::vector<SourceContentViewControllerPtr> sourcePages() const;
    std::vector<SourceContentViewControllerPtr> modifiedPages() const;
    void confirmDiscardingEdits(std::function<void()> action) override { confirmDiscarding(sourcePages(), std::move(action)); }
    std::shared_ptr<EditedSource> currentSource() const override;
    void leaveWorkspace() override { solutionCommands_.exit(); }

    // ----- Dialogs and calls -----

    // The file browsers' answers, by the browser's type.
    void fileBrowseCompleted(const FileInfoPtr& file, FileBrowserDialog& sender) override;
    void browseFiles(bool saveDialog, const std::string& defaultFileName, const std::string& type, const std::string& startupdir,
                     const std::string& title) override;
    std::weak_ptr<ReflectorProtocol> decompiler() override { return workspaceSelf(); }
    std::shared_ptr<BridgeCallerProtocol> bridgeDelegate() override { return workspaceSelf(); }
    std::weak_ptr<VisualStudioWorkspace> weakWorkspace() override { return workspaceSelf(); }
    BaseViewController& screenController() override { return *this; }
    // A transport failure of "CloseSolution" gives the solution back, as a refusal does.
    void requestCompleted(const std::shared_ptr<BridgeResponse>& response) override;

private:
    void setupMenu();
    void setupMultitab();
    // Closes the bar's open menu when its entry is no longer where the menu hangs from, or no
    // longer shown whole.
    void keepMenuWithItsEntry();
    // The index of the first tab that passes the test.
    std::optional<std::uint64_t> findTab(const std::function<bool(const TabPagePtr&)>& test) const;
    // Runs the action now when none of the pages has unsaved edits; otherwise asks whether to
    // drop them ("Ok" runs it, "Cancel" nothing).
    void confirmDiscarding(const std::vector<SourceContentViewControllerPtr>& pages, std::function<void()> action);
    // Selects the source tab of that id, when one is open.
    bool selectSource(const std::string& sourceId);
    void dropExplorer();
    // Makes the selected tab's page the one contained child besides the explorer.
    void containPage(const UIViewControllerPtr& page);
    // What a refused or failed close gives back.
    struct ClosedSolution {
        FileInfoPtr solution;
        std::shared_ptr<VisualStudioExplorerViewController> explorer;
        std::shared_ptr<UINavigationController> controller;
    };

    VisualStudioChoiceLists choiceLists_{*this};
    VisualStudioSolutionCommands solutionCommands_{*this};
    VisualStudioBuildCommands buildCommands_{*this, choiceLists_};
    VisualStudioListCommands listCommands_{*this, choiceLists_};
    MenuBarViewPtr menubarView_;
    MultiTabViewPtr multiTab_;
    std::vector<MenuItemPtr> menuItems_;
    MenuItemPtr lastClickedMenuItem_;
    // The entry whose menu the bar opened last, the point under it then, in the window, and
    // whether the bar showed it whole then.
    std::weak_ptr<MenuItem> openMenuEntry_;
    CGPoint openMenuPoint_{};
    bool openMenuEntryWhole_ = false;
    std::string lastSelectedTemplate_;
    FileInfoPtr solution_;
    std::shared_ptr<VisualStudioExplorerViewController> explorer_;
    std::shared_ptr<UINavigationController> controller_;
    bool explorerVisible_ = false;
    bool isToolbarHidden_ = false;
    std::optional<ClosedSolution> closing_;
};
