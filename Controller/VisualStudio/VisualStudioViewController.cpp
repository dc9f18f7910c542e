/*
 * Runs the workspace screen: the menu bar, the strip of tabs under it and the explorer panel, with
 * the solution they belong to. Answers of the file browsers are sorted by type in
 * fileBrowseCompleted, and replies from the machine open source tabs. A selected page becomes a
 * child controller through containPage, beside the explorer's own navigation stack.
 * setScrollViewSize lays everything out again after a turn, a selection or a new source page. A
 * solution being closed waits in closing_ until the machine has answered.
 */
#include "Controller/VisualStudio/VisualStudioViewController.h"

#include <algorithm>

#include "Controller/VisualStudio/ReplyReading.h"
#include "Controller/VisualStudio/VisualStudioExplorerViewController.h"
#include "Controller/VisualStudio/VisualStudioHomeDataController.h"
#include "Controller/VisualStudio/VisualStudioMenus.h"
#include "Controller/VisualStudio/VisualStudioScreenFactory.h"
#include "bridge/ReplyContent.h"
#include "foundation/DeviceHelper.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/MessageHelper.h"
#include "foundation/Theme.h"
#include "foundation/UIAlertView+Blocks.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/ui/UIDevice.h"
#include "screens/BarUnderlayView.h"

namespace {

// "Ok" of the confirmation.
constexpr std::int64_t okButton = 1;

// Where the bar's menu of the entry hangs from, in the window; none while the entry is not shown.
std::optional<CGPoint> pointUnder(const MenuItem& entry) {
    // The result is the lower left corner of the entry's cell in window coordinates, which the
    // null target view stands for. A cell 44 high whose top left corner is at (100, 20) in the
    // window gives (100, 64).
    UIView* cell = entry.view();
    if (!cell || !cell->window()) return std::nullopt;
    return cell->convertPointToView({0, cell->bounds().size.height}, nullptr);
}

// Whether the entry stands whole in what the bar shows, clear of the signs at its ends.
bool shownWhole(const MenuItem& entry, const MenuBarView& bar) {
    UIView* cell = entry.view();
    if (!cell || !cell->window()) return false;
    const CGRect inBar = cell->convertRectToView(cell->bounds(), &bar);
    // The visible stretch starts at the bounds' origin and shrinks by the width of each sign that
    // is showing. Were the bar 320 wide with a sign 20 wide at its far end, it would run from 0 to
    // 300: an entry ending at 300.4 is still whole, one ending at 301 is not.
    double from = bar.bounds().origin.x, to = from + bar.bounds().size.width;
    if (bar.moreBefore() && !bar.moreBefore()->isHidden()) from += MenuBarMoreHint::width;
    if (bar.moreAfter() && !bar.moreAfter()->isHidden()) to -= MenuBarMoreHint::width;
    return CGRectGetMinX(inBar) >= from - 0.5 && CGRectGetMaxX(inBar) <= to + 0.5;
}

}  // namespace

// ----- The screen -----

void VisualStudioViewController::initProperties() {
    BaseViewController::initProperties();
    if (auto data = std::dynamic_pointer_cast<VisualStudioHomeDataController>(dataController())) data->setWorkspace(workspaceSelf());
}

void VisualStudioViewController::loadView() {
    BaseViewController::loadView();
    // The bar comes first because setupMultitab reads its frame to place the tab strip below it.
    setupMenu();
    setupMultitab();
}

void VisualStudioViewController::setupMenu() {
    menuItems_ = VisualStudioMenus(workspaceSelf()).barItems();
    auto style = currentStyle();
    menubarView_ = style ? MenuBarView::initWithViewController(self(), menuItems_, style->toolbarColor())
                         : MenuBarView::initWithViewController(self(), menuItems_);
    // Under the notch and the status bar, the menu bar's colour, as the navigation bar's elsewhere.
    BarUnderlayView::addBehind(menubarView_);
}

void VisualStudioViewController::menuOpened(MenuItem& item) {
    std::optional<CGPoint> point = pointUnder(item);
    if (!point || !menubarView_ || !menubarView_->popover()) return;
    // The entry, its corner and whether it stood whole are what keepMenuWithItsEntry compares with
    // later; without a popover nothing is recorded. The entry is held weakly, so this record does
    // not keep a replaced menu alive.
    openMenuEntry_ = std::static_pointer_cast<MenuItem>(item.shared_from_this());
    openMenuPoint_ = *point;
    openMenuEntryWhole_ = shownWhole(item, *menubarView_);
}

void VisualStudioViewController::keepMenuWithItsEntry() {
    if (!menubarView_ || !menubarView_->popover()) return;
    auto entry = openMenuEntry_.lock();
    std::optional<CGPoint> point = entry ? pointUnder(*entry) : std::nullopt;
    // An entry the turn left in its place but cut at the bar's end (a phone held upright cuts the
    // last ones under the chevron) no longer shows where its menu hangs from.
    const bool cut = entry && openMenuEntryWhole_ && !shownWhole(*entry, *menubarView_);
    // The menu goes when its entry is gone or off the window, when the corner has moved at all,
    // such as from (100, 64) to (100, 44), or when the entry was whole at opening and is cut now.
    // One already cut at opening is not dismissed for that.
    if (!point || *point != openMenuPoint_ || cut) menubarView_->dismissPopup();
}

void VisualStudioViewController::setupMultitab() {
    // The strip starts at the bar's lower edge, less the top of the safe area. A bar at y 20 and
    // 44 high ends at 64, and with a safe area of 20 the strip is placed at 44.
    const double top = menubarView_ ? menubarView_->frame().origin.y + menubarView_->frame().size.height : 0;
    multiTab_ = MultiTabView::initWithParent(self(), CGPointMake(0, top - DeviceHelper::safeArea().y), false, false);
}

void VisualStudioViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    auto style = currentStyle();
    if (!style) return;
    view()->setBackgroundColor(style->BackColor());
}

void VisualStudioViewController::customViewWillAppear() {
    BaseViewController::customViewWillAppear();
    UINavigationController* navigation = navigationController();
    if (!navigation) return;
    navigation->setNavigationBarHidden(true, true);
    if (explorer_ && explorerVisible_) navigation->setToolbarHidden(true);
}

void VisualStudioViewController::viewWillDisappear(bool animated) {
    BaseViewController::viewWillDisappear(animated);
    if (UINavigationController* navigation = navigationController()) navigation->setNavigationBarHidden(false, true);
}

void VisualStudioViewController::orientationChanged() {
    BaseViewController::orientationChanged();
    if (!multiTab_) return;
    multiTab_->reloadData();
    std::weak_ptr<VisualStudioViewController> weak = workspaceSelf();
    // The tab is selected again shortly after the reload and the layout follows a little later, so
    // sizes are set with the selected page in place. Tabs may close during the wait, hence the
    // second test.
    if (!multiTab_->tabPages().empty()) {
        DispatchQueue::main()->after(0.01, [weak] {
            auto self = weak.lock();
            if (self && !self->multiTab_->tabPages().empty())
                self->multiTab_->selectTab(NSIndexPath::indexPathForItem(std::int64_t(self->multiTab_->currentIndex()), 0));
        });
    }
    DispatchQueue::main()->after(0.02, [weak] {
        if (auto self = weak.lock()) self->setScrollViewSize();
    });
}

void VisualStudioViewController::setScrollViewSize() {
    // The bar gets its new frame before the open menu is checked, because that check compares the
    // entry's present corner with the one recorded at opening.
    if (menubarView_) menubarView_->resetFrame();
    keepMenuWithItsEntry();
    if (multiTab_) multiTab_->resetContentFrame();
    UINavigationController* navigation = navigationController();
    const CGRect bounds = navigation ? navigation->view()->bounds() : view()->bounds();
    const double width = bounds.size.width, height = bounds.size.height;
    for (const TabPagePtr& tab : multiTab_ ? multiTab_->tabPages() : std::vector<TabPagePtr>{}) {
        const UIViewControllerPtr& page = tab->tabpageController();
        if (auto source = std::dynamic_pointer_cast<SourceContentViewController>(page)) {
            // The content is as tall as the longer side: 390 by 844 upright gives 844, and 844 by
            // 390 on its side gives 844 too. A page whose view is not loaded is left for a later
            // layout.
            if (source->isViewLoaded()) source->scrollView()->setContentSize(CGSizeMake(width, std::max(width, height)));
        } else if (auto stack = std::dynamic_pointer_cast<UINavigationController>(page)) {
            for (const UIViewControllerPtr& level : stack->viewControllers())
                if (auto grid = std::dynamic_pointer_cast<MainCollectionViewController>(level)) grid->refreshGrid();
        }
    }
    // Taking the panel down and up again lets its levels hear a new appearance after the layout
    // changed. The controllers are kept, so the levels the user opened are still there.
    if (explorerVisible_ && !menuItems_.empty()) {
        hideExplorer();
        showExplorer(menuItems_.front()->view());
    }
}

void VisualStudioViewController::dismissPopup() {
    if (DeviceHelper::isIPAD()) {
        BaseViewController::dismissPopup();
        return;
    }
    UINavigationController* navigation = navigationController();
    // Off the iPad, whatever was pushed over the workspace is popped from the navigation stack;
    // when the workspace is already the visible screen, nothing is popped.
    if (navigation && navigation->visibleViewController().get() != this) navigation->popToViewController(this, true);
}

// ----- The explorer -----

std::shared_ptr<VisualStudioExplorerViewController> VisualStudioViewController::currentExplorer() const {
    return controller_ ? std::dynamic_pointer_cast<VisualStudioExplorerViewController>(controller_->topViewController()) : nullptr;
}

std::size_t VisualStudioViewController::explorerDepth() const { return controller_ ? controller_->viewControllers().size() : 0; }

double VisualStudioViewController::tabStripHeight() const { return multiTab_ ? multiTab_->frame().size.height : 0; }

void VisualStudioViewController::showExplorer(UIView* anchor) {
    if (!solution_) {
        browseFiles(false, "*.sln", "ROOT", "", LocalizedStrings::OpenSolution());
        return;
    }
    if (explorerVisible_) return;
    // Built on the first showing after a solution is set and kept while merely hidden. A new
    // explorer also clears the tabs and the page shown; one given back by restoreClosedSolution
    // skips this block, so the tabs stay.
    if (!explorer_) {
        explorer_ = VisualStudioExplorerViewController::initWithSolution(solution_);
        explorer_->setScreen(VisualStudioScreenFactory::GetScreen("SCREEN_VISUALSTUDIO_EXPLORER", nullptr));
        explorer_->setDelegate(workspaceSelf());
        controller_ = std::make_shared<UINavigationController>(explorer_);
        controller_->view()->setAutoresizingMask(UIViewAutoresizingNone);
        if (multiTab_) multiTab_->resetTabs();
        containPage(nullptr);
        explorer_->setupView(anchor);
    }
    UINavigationController* navigation = navigationController();
    // Remembered before the toolbar is hidden, so that hideExplorer brings back a toolbar that was
    // showing and leaves one that was already hidden alone.
    isToolbarHidden_ = navigation && navigation->isToolbarHidden();
    if (navigation && !isToolbarHidden_) navigation->setToolbarHidden(true);
    // A contained child: its levels hear that they appear, and the root loads its rows then.
    addChildViewController(controller_);
    view()->addSubview(controller_->viewPtr());
    controller_->didMoveToParentViewController(this);
    controller_->beginAppearanceTransition(true, false);
    controller_->endAppearanceTransition();
    explorerVisible_ = true;
}

void VisualStudioViewController::hideExplorer() {
    if (!explorer_ || !explorerVisible_) return;
    // Mirrors showExplorer: the controller is told that it is leaving before its view goes, and
    // leaves the parent afterwards. explorer_ and controller_ survive, so the next showing returns
    // to the same level; dropExplorer is what forgets them.
    controller_->beginAppearanceTransition(false, false);
    controller_->willMoveToParentViewController(nullptr);
    controller_->view()->removeFromSuperview();
    controller_->removeFromParentViewController();
    controller_->endAppearanceTransition();
    explorerVisible_ = false;
    if (UINavigationController* navigation = navigationController(); navigation && !isToolbarHidden_)
        navigation->setToolbarHidden(false);
}

void VisualStudioViewController::dropExplorer() {
    hideExplorer();
    explorer_.reset();
    controller_.reset();
}

void VisualStudioViewController::showSolution(const FileInfoPtr& file) {
    hideExplorer();
    // solution_ has to be set before showExplorer, which would otherwise open the file browser. A
    // solution still waiting for its close is forgotten, so a late refusal cannot bring it back
    // over this one, and dropping the old explorer makes showExplorer build a new one.
    solution_ = file;
    closing_.reset();
    dropExplorer();
    showExplorer(menuItems_.empty() ? nullptr : menuItems_.front()->view());
}

void VisualStudioViewController::putSolutionAside() {
    // Hidden first, as hideExplorer needs explorer_ and controller_ still set. The copy in
    // closing_ keeps the whole stack of levels alive, so a refused close can return it as it was.
    hideExplorer();
    closing_ = ClosedSolution{solution_, explorer_, controller_};
    explorer_.reset();
    controller_.reset();
    solution_.reset();
}

void VisualStudioViewController::restoreClosedSolution() {
    // Not when another solution was opened meanwhile.
    if (!closing_ || solution_) return;
    // The explorer comes back hidden; the next showExplorer puts up the kept stack instead of
    // building one. With closing_ emptied, a second call does nothing.
    solution_ = closing_->solution;
    explorer_ = closing_->explorer;
    controller_ = closing_->controller;
    closing_.reset();
}

std::vector<MenuItemPtr> VisualStudioViewController::addMenuItems() { return VisualStudioMenus(workspaceSelf()).addMenuItems(); }

// ----- Tabs -----

std::optional<std::uint64_t> VisualStudioViewController::findTab(const std::function<bool(const TabPagePtr&)>& test) const {
    if (!multiTab_) return std::nullopt;
    const auto& tabs = multiTab_->tabPages();
    for (std::size_t i = 0; i < tabs.size(); ++i)
        if (test(tabs[i])) return i;
    return std::nullopt;
}

bool VisualStudioViewController::selectTab(const std::function<bool(const TabPagePtr&)>& test) {
    std::optional<std::uint64_t> index = findTab(test);
    if (index) multiTab_->selectTab(NSIndexPath::indexPathForItem(std::int64_t(*index), 0));
    return index.has_value();
}

bool VisualStudioViewController::selectSource(const std::string& sourceId) {
    // The id tells source tabs apart, not the title or the path, so two files of the same name get
    // a tab each. Callers try this before they send a request, and a source already open is then
    // shown again at no cost to the machine.
    return selectTab([&](const TabPagePtr& tab) {
        auto source = std::dynamic_pointer_cast<SourceContentViewController>(tab->tabpageController());
        return source && source->sourceId() == sourceId;
    });
}

void VisualStudioViewController::addPage(const UIViewControllerPtr& page, const std::string& title) { multiTab_->addPage(page, title); }

void VisualStudioViewController::closeTabs() {
    multiTab_->resetTabs();
    containPage(nullptr);
}

std::vector<SourceContentViewControllerPtr> VisualStudioViewController::sourcePages() const {
    std::vector<SourceContentViewControllerPtr> pages;
    for (const TabPagePtr& tab : multiTab_ ? multiTab_->tabPages() : std::vector<TabPagePtr>{})
        if (auto source = std::dynamic_pointer_cast<SourceContentViewController>(tab->tabpageController())) pages.push_back(source);
    return pages;
}

std::shared_ptr<EditedSource> VisualStudioViewController::currentSource() const {
    return multiTab_ ? std::dynamic_pointer_cast<SourceContentViewController>(multiTab_->currentPage()) : nullptr;
}

std::vector<SourceContentViewControllerPtr> VisualStudioViewController::modifiedPages() const {
    std::vector<SourceContentViewControllerPtr> pages = sourcePages();
    std::erase_if(pages, [](const SourceContentViewControllerPtr& page) { return !page->isModified(); });
    return pages;
}

void VisualStudioViewController::confirmDiscarding(const std::vector<SourceContentViewControllerPtr>& pages,
                                                   std::function<void()> action) {
    // Modified pages are listed by tab title, or by source path when no tab holds them, as in
    // "A.cs, B.cs". With none modified the action runs at once, before this returns; otherwise it
    // waits for the alert's answer, so it must not hold references into the caller.
    std::string names;
    for (const SourceContentViewControllerPtr& page : pages) {
        if (!page->isModified()) continue;
        std::string title = page->sourceFile();
        for (const TabPagePtr& tab : multiTab_->tabPages())
            if (tab->tabpageController() == page) title = tab->title();
        names += (names.empty() ? "" : ", ") + title;
    }
    if (names.empty()) {
        action();
        return;
    }
    showWithTitle(LocalizedStrings::Confirmation(),
                  LocalizedStrings::getMessageWithFormat("The changes to %@ have not been saved. Discard them?", {Value(names)}),
                  LocalizedStrings::Cancel(), {LocalizedStrings::OK()},
                  [action = std::move(action)](UIAlertView&, std::int64_t buttonIndex) {
                      if (buttonIndex == okButton) action();
                  });
}

// Keeps one page at most as a child beside the explorer's stack. The children are copied before
// the loop because removing one changes the parent's list. A page already contained hears no
// second appearance, and null just clears the page shown.
void VisualStudioViewController::containPage(const UIViewControllerPtr& page) {
    // The page shown before leaves; the explorer panel is a child of its own and stays.
    for (const UIViewControllerPtr& child : std::vector(childViewControllers())) {
        if (child == page || child == controller_) continue;
        child->beginAppearanceTransition(false, false);
        child->removeFromParentViewController();
        child->endAppearanceTransition();
    }
    if (!page || page->parentViewController() == this) return;
    addChildViewController(page);
    page->beginAppearanceTransition(true, false);
    page->endAppearanceTransition();
}

void VisualStudioViewController::tabSelected(const TabPagePtr& page) {
    UIViewControllerPtr shown = page ? page->tabpageController() : nullptr;
    // A contained child: lists in a tab load when they appear.
    containPage(shown);
    // A tab may hold a navigation stack: containPage needs the stack itself, while the toolbar
    // depends on the level it shows. Source pages get the toolbar and others hide it, before the
    // layout, where a visible explorer is shown again and reads the toolbar's state.
    if (auto stack = std::dynamic_pointer_cast<UINavigationController>(shown)) shown = stack->visibleViewController();
    const bool source = std::dynamic_pointer_cast<SourceContentViewController>(shown) != nullptr;
    if (UINavigationController* navigation = navigationController()) navigation->setToolbarHidden(!source);
    setScrollViewSize();
}

void VisualStudioViewController::tabClosed(const TabPagePtr& page) {
    const UIViewControllerPtr closed = page ? page->tabpageController() : nullptr;
    // A page in the background is no child of the workspace, since containPage removed it when
    // another was shown; there is nothing to take out for it.
    if (!closed || closed->parentViewController() != this) return;
    closed->beginAppearanceTransition(false, false);
    closed->removeFromParentViewController();
    closed->endAppearanceTransition();
}

void VisualStudioViewController::deleteTab(const TabPagePtr& page) {
    if (!page) return;
    // A page that is not source leaves this list empty, so confirmDiscarding closes it without
    // asking. The index is looked up after the answer, by page controller, and a tab gone by then
    // ends the callback.
    std::vector<SourceContentViewControllerPtr> closing;
    if (auto source = std::dynamic_pointer_cast<SourceContentViewController>(page->tabpageController())) closing.push_back(source);
    std::weak_ptr<VisualStudioViewController> weak = workspaceSelf();
    std::weak_ptr<TabPage> weakPage = page;
    confirmDiscarding(closing, [weak, weakPage] {
        auto self = weak.lock();
        auto tab = weakPage.lock();
        if (!self || !tab) return;
        // The strip may have moved the tab meanwhile.
        if (auto index = self->findTab([&](const TabPagePtr& shown) { return shown->tabpageController() == tab->tabpageController(); }))
            self->multiTab_->deletePage(*index);
    });
}

SourceContentViewControllerPtr VisualStudioViewController::addSourcePage(const std::string& text, const std::string& title,
                                                                         const std::string& path, const std::string& itemId,
                                                                         const SyntaxHighlightPtr& syntax) {
    auto page = std::make_shared<SourceContentViewController>();
    // selectSource finds the page by this id later. The layout runs 0.05 seconds after the page is
    // added and the colouring at 0.1, so the text is coloured in its final size; neither timer
    // keeps a closed page alive.
    page->setSourceId(itemId);
    page->setSourceFile(path);
    addPage(page, title);
    page->setSourceText(text);
    page->setSyntax(syntax);
    page->setVisualStudioViewController(workspaceSelf());
    std::weak_ptr<VisualStudioViewController> weak = workspaceSelf();
    std::weak_ptr<SourceContentViewController> weakPage = page;
    DispatchQueue::main()->after(0.05, [weak] {
        if (auto self = weak.lock()) self->setScrollViewSize();
    });
    DispatchQueue::main()->after(0.1, [weakPage] {
        if (auto shown = weakPage.lock()) shown->keywordHighlight();
    });
    return page;
}

void VisualStudioViewController::openFile(const Value& row) {
    auto level = currentExplorer();
    const std::vector<ResponseColumnPtr> columns =
        level && level->dataController()->table() ? level->dataController()->table()->Columns : std::vector<ResponseColumnPtr>{};
    const std::string id = columnText(row, "Id", columns);
    if (selectSource(id)) {
        hideExplorer();
        return;
    }
    const std::string name = columnText(row, "Name", columns), path = columnText(row, "Path", columns);
    std::weak_ptr<VisualStudioViewController> weak = workspaceSelf();
    // The explorer stays until the file's text is here: a download that fails leaves the
    // workspace as it was, with the file still there to choose again.
    // A file arrives only as a text, beside its keywords and comment pattern: anything else
    // opens no page that Save would write back over the file. Keywords or a pattern of another
    // kind colour nothing; the file opens all the same.
    call("DownloadFileContent", {Value(id)}, ReplyNeed::values(3, {0}, kFileNotOpened),
         [weak, id, name, path](const BridgeResponsePtr& response) {
             auto self = weak.lock();
             const std::optional<std::string> text = replyText(response);
             if (!self || !text) return;
             self->hideExplorer();
             // Asked for twice while the first answer was on its way: one tab.
             if (self->selectSource(id)) return;
             SourceContentViewControllerPtr page =
                 self->addSourcePage(*text, name, path, id, syntaxFromReply(response, 1));
             page->setSourceFile(path);
         });
}

void VisualStudioViewController::decompile(const std::string& memberId, const std::string& assemblyId) {
    if (selectSource(memberId)) return;
    std::weak_ptr<VisualStudioViewController> weak = workspaceSelf();
    // The member's source, keywords, comment pattern and title; the source and the title are
    // what the tab shows.
    call("Decompile", {Value(assemblyId), Value(memberId)}, ReplyNeed::values(4, {0, 3}), [weak, memberId](const BridgeResponsePtr& response) {
        auto self = weak.lock();
        const std::optional<std::string> text = replyText(response), title = replyText(response, 3);
        if (!self || !text || !title) return;
        SourceContentViewControllerPtr page =
            self->addSourcePage(*text, *title, SourceContentViewController::decompiledPath, memberId,
                                syntaxFromReply(response, 1));
        page->setSourceFile(SourceContentViewController::decompiledPath);
        // The text comes from an assembly member and not from a file on the machine, so the user
        // can read it but not type into it.
        page->source()->setEditable(false);
    });
}

// ----- The file browsers' answers -----

void VisualStudioViewController::fileBrowseCompleted(const FileInfoPtr& file, FileBrowserDialog& sender) {
    if (!file) return;
    // The type decides who gets the file, so the texts compared here must match those passed to
    // browseFiles. Types not named, "ROOT" among them, reach the last branch, where a save dialog
    // means a new solution and any other an existing one.
    const std::string& type = sender.type();
    std::weak_ptr<VisualStudioViewController> weak = workspaceSelf();
    if (type == "ProjectTemplates" || type == "ItemTemplates") {
        lastSelectedTemplate_ = file->fullName();
        if (auto level = currentExplorer()) {
            if (type == "ProjectTemplates") level->addNewProject();
            else level->addNewItem();
        }
        dismissPopup();
    } else if (type == "Add Existing Project") {
        solutionCommands_.existingProject(file);
        dismissPopup();
    } else if (type == "Add Existing Item") {
        solutionCommands_.existingItem(file);
        dismissPopup();
    } else if (type == "DLL") {
        // The browser stays up for another reference.
        auto* browser = dynamic_cast<BaseViewController*>(&sender);
        // The browser itself is the caller when it is a screen, since it is the one still showing;
        // any other sender falls back to the workspace.
        listCommands_.addReference(file->fullName(), "", browser ? std::shared_ptr<BridgeCallerProtocol>(browser->baseSelf()) : workspaceSelf());
    } else if (type == "Unit Test") {
        listCommands_.showUnitTest(file);
        dismissPopup();
    } else if (type == "Object Browser") {
        dismissPopup();
        DispatchQueue::main()->after(0.01, [weak, file] {
            if (auto self = weak.lock()) self->listCommands_.openReflector(file);
        });
    } else {
        dismissPopup();
        if (sender.saveDialog()) solutionCommands_.newSolution(file);
        else solutionCommands_.openSolution(file);
    }
}

void VisualStudioViewController::browseFiles(bool saveDialog, const std::string& defaultFileName, const std::string& type,
                                             const std::string& startupdir, const std::string& title) {
    showFileBrowser(saveDialog, defaultFileName, type, startupdir, title, workspaceSelf());
}

// ----- Transport failures -----

void VisualStudioViewController::requestCompleted(const std::shared_ptr<BridgeResponse>& response) {
    // The callback in closeSolution gives up when no single response came, so a CloseSolution
    // request that failed in transport is caught here and its solution put back, after the base
    // class has handled the response. If the solution was already restored, or another was opened
    // meanwhile, restoreClosedSolution changes nothing.
    const bool failedClose = response && response->error && response->bridgeRequest &&
                             response->bridgeRequest->bridgeMethod == std::optional<std::string>("CloseSolution");
    BaseViewController::requestCompleted(response);
    if (failedClose) restoreClosedSolution();
}
