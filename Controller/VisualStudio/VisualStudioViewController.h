#pragma once

// The Visual Studio workspace: a small remote IDE for one solution on the machine the user
// logged on to. A menu bar across the top (explorer toggle, Solution, View, Project, Build), a
// tab strip of source files, build output, unit tests and object browsers, and the solution
// explorer laid over the screen as a side panel. Every command is a call of
// "Dornvale.Bridge.VisualStudio.Service" on the machine's bridge, the per-server token first.
//
// The class is one screen, written in five files along its parts: this one's .cpp holds the
// layout, the explorer panel, the tabs and the routing of the file browsers' answers;
// ...Menus.cpp the menu structure; ...Solution.cpp the solution and project commands;
// ...Build.cpp the build with its live output and the configuration; ...Lists.cpp the error
// list, the references, the unit tests and the object browser.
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
#include "Controller/VisualStudio/SyntaxHighlight.h"
#include "Controller/VisualStudio/VisualStudioExplorerProtocol.h"
#include "bridge/BridgeResponse.h"
#include "foundation/FileInfo.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UITextView.h"
#include "screens/BaseViewController.h"
#include "screens/FileBrowserDialog.h"
#include "screens/FileBrowserProtocol.h"
#include "screens/ListSelectViewController.h"
#include "screens/MenuBarView.h"
#include "screens/MenuItem.h"
#include "screens/MultiTabView.h"

class RequestHandler;
class VisualStudioExplorerViewController;
class VisualStudioViewController;
using VisualStudioViewControllerPtr = std::shared_ptr<VisualStudioViewController>;

class VisualStudioViewController : public BaseViewController,
                                   public FileBrowserProtocol,
                                   public MultiTabProtocol,
                                   public VisualStudioExplorerProtocol,
                                   public ReflectorProtocol {
public:
    static constexpr const char* service = "Dornvale.Bridge.VisualStudio.Service";

    ~VisualStudioViewController() override;
    std::string className() const override { return "VisualStudioViewController"; }
    VisualStudioViewControllerPtr workspaceSelf() { return std::static_pointer_cast<VisualStudioViewController>(self()); }

    // ----- The screen -----

    // The base's view, then the menu bar and the tab strip.
    void loadView() override;
    void viewDidLoad() override;
    void customViewWillAppear() override;
    void viewWillDisappear(bool animated) override;
    void orientationChanged() override;
    void setupMenu();
    void setupMultitab();
    // Lays the strip, the pages and the explorer panel out again.
    void setScrollViewSize();
    void dismissPopup() override;
    void SimplePopoverControllerDidDismissPopover(SimplePopupViewController& popup) override;

    const MenuBarViewPtr& menubarView() const { return menubarView_; }
    const MultiTabViewPtr& multiTab() const { return multiTab_; }
    const std::vector<MenuItemPtr>& menuItems() const { return menuItems_; }
    MenuItemPtr lastClickedMenuItem() const override { return lastClickedMenuItem_; }
    void setLastClickedMenuItem(MenuItemPtr item) override { lastClickedMenuItem_ = std::move(item); }
    const std::string& lastSelectedTemplate() const override { return lastSelectedTemplate_; }
    void setLastSelectedTemplate(std::string path) { lastSelectedTemplate_ = std::move(path); }
    // The open solution; nullptr while none is.
    const FileInfoPtr& solution() const { return solution_; }
    const std::shared_ptr<VisualStudioExplorerViewController>& explorer() const { return explorer_; }
    const std::shared_ptr<UINavigationController>& controller() const { return controller_; }
    bool explorerVisible() const { return explorerVisible_; }
    const ListSelectViewControllerPtr& selector() const { return selector_; }
    const std::shared_ptr<UINavigationController>& selectorController() const { return selectorController_; }
    const UIViewControllerPtr& buildViewController() const { return buildViewController_; }
    const std::shared_ptr<UITextView>& buildStatus() const { return buildStatus_; }

    // ----- The explorer -----

    // The level on top of the explorer's stack; nullptr without an explorer.
    std::shared_ptr<VisualStudioExplorerViewController> currentExplorer() const;
    // Without a solution, the "Open Solution" browser instead.
    void showExplorer(UIView* anchor);
    void hideExplorer();
    std::vector<MenuItemPtr> addMenuItems() override;
    UIViewController* workspaceViewController() override { return this; }
    double tabStripHeight() const override;

    // ----- Tabs -----

    // Hides the explorer; selects the file's tab when it is open, else asks for the file.
    void openFile(const Value& row) override;
    // The member's tab when it is open, else its decompiled source in a read-only tab.
    void decompile(const std::string& memberId, const std::string& assemblyId) override;
    SourceContentViewControllerPtr addSourcePage(const std::string& text, const std::string& title, const std::string& path,
                                                 const std::string& itemId, const SyntaxHighlightPtr& syntax);
    // Keywords separated by CR LF, and the comment pattern.
    static SyntaxHighlightPtr getSyntax(const std::string& keywords, const std::string& comments);
    void tabSelected(const TabPagePtr& page) override;
    void deleteTab(const TabPagePtr& page) override;
    // A closed tab's page is no child of the workspace any more.
    void tabClosed(const TabPagePtr& page) override;
    // The source pages of the strip, and those with edits the machine has not seen.
    std::vector<SourceContentViewControllerPtr> sourcePages() const;
    std::vector<SourceContentViewControllerPtr> modifiedPages() const;
    // Runs the action now when none of the pages has unsaved edits; otherwise asks whether to
    // drop them ("Ok" runs it, "Cancel" nothing).
    void confirmDiscarding(const std::vector<SourceContentViewControllerPtr>& pages, std::function<void()> action);

    // ----- The file browsers' answers, by the browser's type -----

    void fileBrowseCompleted(const FileInfoPtr& file, FileBrowserDialog& sender) override;

    // ----- Menus (VisualStudioViewControllerMenus.cpp) -----

    MenuItemPtr explorerMenu();
    MenuItemPtr solutionMenu();
    MenuItemPtr openSolutionMenu();
    MenuItemPtr newSolutionMenu();
    MenuItemPtr closeSolutionMenu();
    MenuItemPtr addSolutionFolderMenu();
    MenuItemPtr exitMenu();
    MenuItemPtr viewMenu();
    MenuItemPtr solutionExplorerMenu();
    MenuItemPtr errorsMenu();
    MenuItemPtr unitTestMenu();
    MenuItemPtr reflectorMenu();
    MenuItemPtr projectMenu();
    MenuItemPtr addFolderMenu();
    MenuItemPtr newProjectMenu();
    MenuItemPtr newItemMenu();
    MenuItemPtr existingProjectMenu();
    MenuItemPtr existingItemMenu();
    MenuItemPtr addReferenceMenu();
    MenuItemPtr buildMenu();
    MenuItemPtr buildSolutionMenu();
    MenuItemPtr rebuildSolutionMenu();
    MenuItemPtr cleanSolutionMenu();
    MenuItemPtr buildProjectMenu();
    MenuItemPtr rebuildProjectMenu();
    MenuItemPtr cleanProjectMenu();
    MenuItemPtr buildConfigMenu();

    void explorerMenuHandler(MenuItem& item);
    void solutionExplorerMenuHandler(MenuItem& item);

    // ----- Solution and project commands (VisualStudioViewControllerSolution.cpp) -----

    void openSolutionMenuHandler(MenuItem& item);
    void newSOlutionMenuHandler(MenuItem& item);
    void closeSolutionMenuHandler(MenuItem& item);
    void addSolutionMenuHandler(MenuItem& item);
    void exitMenuHandler(MenuItem& item);
    void addFolderMenuHandler(MenuItem& item);
    void newProjectMenuHandler(MenuItem& item);
    void newItemMenuHandler(MenuItem& item);
    void existingProjectMenuHandler(MenuItem& item);
    void existingItemMenuHandler(MenuItem& item);
    void openSolution(const FileInfoPtr& file);
    void newSolution(const FileInfoPtr& file);
    void closeSolution();
    // Back to the machine list (after asking about unsaved edits); nothing is sent.
    void exit();
    void showTemplate(const std::string& kind);
    void existingProject(const FileInfoPtr& file);
    void existingItem(const FileInfoPtr& file);

    // ----- Build (VisualStudioViewControllerBuild.cpp) -----

    void build(bool wholeSolution, const std::string& action);
    void setupBuildView();
    void showBuildConfig();
    void showBuildConfigHandler(const Value& row);
    void activateBuildConfig(const std::string& config, const std::string& platform);
    // The status handler's work, on the main queue: the posted text replaces the tab's.
    void showBuildStatus(const std::string& text);

    // ----- Errors, references, unit tests, object browser (VisualStudioViewControllerLists.cpp) -----

    void showErrorList();
    void openErrorFile(const Value& row);
    void showAddReference();
    void showAddReferenceHandler(std::int64_t index);
    void showAddReferenceSolution();
    void showAddReferenceSolutionHandler(const Value& row);
    void showAddGAC();
    void showAddGACHandler(const Value& row);
    void openGAC(ListSelectViewController::Handler handler, const std::string& projectId);
    void addReference(const std::string& assembly, const std::string& referenceProject,
                      const std::shared_ptr<BridgeCallerProtocol>& delegate);
    void showUnitTest(const FileInfoPtr& file);
    void showAssemblyBrowser();
    void showAssemblyBrowserHandler(std::int64_t index);
    void showReflectGAC();
    void showReflectGACHandler(const Value& row);
    void openReflector(const FileInfoPtr& file);
    // The list on screen: the top of the popup's stack on a tablet, of the workspace's on a phone.
    UIViewControllerPtr listOnScreen() const;

    // A transport failure of "CloseSolution" gives the solution back, as a refusal does.
    void requestCompleted(const std::shared_ptr<BridgeResponse>& response) override;

private:
    // One call of the service, the token first, this screen as delegate unless another is
    // given; the handler hears only replies with Success.
    void call(const std::string& method, Array parameters, std::function<void(const BridgeResponsePtr&)> onSuccess,
              std::shared_ptr<BridgeCallerProtocol> delegate = nullptr);
    // The index of the first tab whose page passes the test.
    std::optional<std::uint64_t> findTab(const std::function<bool(const UIViewControllerPtr&)>& test) const;
    // The index of the first tab of that title.
    std::optional<std::uint64_t> findTitle(const std::string& title) const;
    void selectTab(std::uint64_t index);
    // A choice list: fixed rows, or none to load its record's.
    ListSelectViewControllerPtr makeList(Array rows, ListSelectViewController::Handler handler, const std::string& image,
                                         ScreenDataPtr screen, const std::string& title);
    // The first list of a command: in a new popup stack on a tablet, pushed on a phone.
    void presentList(const ListSelectViewControllerPtr& list, CGSize contentSize);
    // A second list: pushed on the popup's stack on a tablet, on the workspace's on a phone.
    void pushList(const ListSelectViewControllerPtr& list);
    // After a delay, the machine's file browser (the workspace held weakly).
    void showFileBrowserLater(double seconds, const std::string& defaultFileName, const std::string& type,
                              const std::string& title);
    void dropExplorer();
    // The "Id" of the row the explorer level on top was opened from; "" on the root.
    std::string containerId() const;
    // The explorer level on top, when there is one that can take the request.
    std::string selectedId() const;
    void addPage(const UIViewControllerPtr& page, const std::string& title);
    // Makes the selected tab's page the one contained child besides the explorer.
    void containPage(const UIViewControllerPtr& page);
    // What a refused or failed close gives back.
    struct ClosedSolution {
        FileInfoPtr solution;
        std::shared_ptr<VisualStudioExplorerViewController> explorer;
        std::shared_ptr<UINavigationController> controller;
    };
    void restoreClosedSolution();

    MenuBarViewPtr menubarView_;
    MultiTabViewPtr multiTab_;
    std::vector<MenuItemPtr> menuItems_;
    MenuItemPtr lastClickedMenuItem_;
    std::string lastSelectedTemplate_;
    FileInfoPtr solution_;
    std::shared_ptr<VisualStudioExplorerViewController> explorer_;
    std::shared_ptr<UINavigationController> controller_;
    bool explorerVisible_ = false;
    bool isToolbarHidden_ = false;
    ListSelectViewControllerPtr selector_;
    std::shared_ptr<UINavigationController> selectorController_;
    UIViewControllerPtr buildViewController_;
    std::shared_ptr<UITextView> buildStatus_;
    std::shared_ptr<RequestHandler> buildHandler_;
    std::optional<ClosedSolution> closing_;
    // The status-bar view added on a notched phone, taken away with the screen.
    UIViewPtr statusBarBackground_;
};
