/*
 * Shows one level of the explorer in a navigation controller whose view lies over the workspace as
 * a panel. Opening a row pushes another level of the same class, tied to the one above by a parent
 * node; that chain tells which container and project the user is in. All levels share one anchor,
 * from which the panel's frame is worked out at each appearance and turn. The add methods check
 * the place in the tree where it matters and leave the name and the request to the data
 * controller.
 */
#include "Controller/VisualStudio/VisualStudioExplorerViewController.h"

#include "Controller/VisualStudio/ReplyReading.h"
#include "Controller/VisualStudio/VisualStudioExplorerDataController.h"
#include "Controller/VisualStudio/VisualStudioScreenFactory.h"
#include "foundation/DeviceHelper.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/MessageHelper.h"
#include "foundation/Theme.h"
#include "platform/foundation/NSException.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UINavigationController.h"
#include "toolkit/UIView+SelectiveBorders.h"

namespace {

// Where the workspace's first menu-bar entry lies: one place for every level of every
// explorer, as the panel always hangs from it.
struct Anchor {
    // Measured in the coordinates of the view's superview, and 0 until a view has been given.
    double x = 0;
    double y = 0;
    double height = 0;
    // The view the numbers were read from. The bar moves when the device turns (under the
    // notch upright, beside it sideways; under the status bar or not), so its place is read
    // again at every layout while it is there.
    std::weak_ptr<UIView> view;
};
Anchor& anchor() {
    static Anchor shared;
    // Once the view has gone, the numbers read last stay in force.
    if (auto view = shared.view.lock()) {
        const CGRect frame = view->frame();
        shared.x = frame.origin.x;
        shared.y = frame.origin.y;
        shared.height = frame.size.height;
    }
    return shared;
}

bool isType(const Value& row, const std::vector<ResponseColumnPtr>& columns, const char* type) {
    return columnText(row, "Type", columns) == type;
}

}  // namespace

// Makes the root level. Deeper ones come from openSelectedRow, which gives them a parent node
// instead of a solution.
VisualStudioExplorerViewControllerPtr VisualStudioExplorerViewController::initWithSolution(const FileInfoPtr& solution) {
    auto level = std::make_shared<VisualStudioExplorerViewController>();
    level->setSolution(solution);
    return level;
}

std::shared_ptr<VisualStudioExplorerDataController> VisualStudioExplorerViewController::explorerData() const {
    return std::dynamic_pointer_cast<VisualStudioExplorerDataController>(dataController());
}

// ----- Appearing -----

void VisualStudioExplorerViewController::initProperties() {
    MainCollectionViewController::initProperties();
    // Without this link the data controller's explorer() is nullptr, and its opening and adding
    // actions return at once.
    if (auto data = explorerData()) data->setExplorer(explorerSelf());
}

void VisualStudioExplorerViewController::viewDidLoad() {
    MainCollectionViewController::viewDidLoad();
    if (FileInfoPtr file = solution(); file && isRootLevel()) setTitle(file->name());
}

void VisualStudioExplorerViewController::viewWillAppear(bool animated) {
    // The device may have turned while another level was on top, so the frame is worked out again.
    // An unchanged one costs nothing further.
    setupView();
    MainCollectionViewController::viewWillAppear(animated);
}

void VisualStudioExplorerViewController::orientationChanged() {
    MainCollectionViewController::orientationChanged();
    setupView();
}

void VisualStudioExplorerViewController::afterLoad() {
    // The base would select the last row after an add: here it is the entry just added, if
    // the reload brought it.
    if (auto data = explorerData()) {
        const std::uint64_t button = data->takeLastClickedButton();
        if (button == 1) {
            // Gives -1, no selection, when no row has the remembered name.
            setSelectedRow(data->determineSelectedRow());
            // Forgotten after one use, so that a later reload cannot select an old entry again.
            data->forgetAddedItem();
        } else if (button == 3) {
            setSelectedRow(-1);
        }
    }
    // Called last, when the selection has already been decided.
    MainCollectionViewController::afterLoad();
}

// ----- Layout -----

void VisualStudioExplorerViewController::setupView(UIView* anchorView) {
    // The superview is remembered because its frame is the one that places the panel. A null view,
    // or one without a superview, leaves the earlier anchor as it was.
    if (UIView* superview = anchorView ? anchorView->superview() : nullptr) anchor().view = superview->self();
    setupView();
}

CGRect VisualStudioExplorerViewController::panelFrame() const {
    auto workspace = delegate();
    UIViewController* screen = workspace ? workspace->workspaceViewController() : nullptr;
    UINavigationController* navigation = screen ? screen->navigationController() : nullptr;
    if (!navigation) return CGRectZero;
    const CGRect bounds = navigation->view()->bounds();
    const double strip = workspace->tabStripHeight();
    const bool notch = DeviceHelper::isIPHONENOTCH();
    // The space taken at the top of the screen: the safe area's inset with a notch, otherwise the
    // status bar's height, or 0 while it is hidden.
    const double top = notch ? DeviceHelper::safeArea().y
                             : (UIApplication::sharedApplication().isStatusBarHidden()
                                    ? 0
                                    : UIApplication::sharedApplication().statusBarHeight());
    const Anchor& at = anchor();
    // The panel hangs from the lower edge of the anchor. With an anchor at x 10, y 20 and height
    // 44, bounds 1000 high, a strip of 50 and a top of 20, it starts at (10, 64) and is 930 high.
    if (DeviceHelper::isIPAD())
        return CGRectMake(at.x, at.y + at.height, panelWidth, bounds.size.height - strip - top);
    if (DeviceHelper::isIPHONE()) {
        // Turned sideways, the panel keeps its upright width: bounds of 390 by 844 and of 844 by
        // 390 both give 390.
        const double width = DeviceHelper::isPortrait() ? bounds.size.width : bounds.size.height;
        // With a notch the safe area's top stands in for the anchor's y; the anchor's height is
        // added in both cases.
        return CGRectMake(0, (notch ? DeviceHelper::safeArea().y : at.y) + at.height, width, bounds.size.height - strip - top);
    }
    return CGRectZero;
}

void VisualStudioExplorerViewController::setupView() {
    view()->setAutoresizingMask(UIViewAutoresizingNone);
    UINavigationController* panel = navigationController();
    if (!panel) return;
    const CGRect frame = panelFrame();
    // Ends repeated calls early, so the borders below are set only along with a new frame.
    if (CGRectEqualToRect(panel->view()->frame(), frame)) return;
    panel->view()->setFrame(frame);
    // Moved without a new size, it is not laid out by itself; its bars keep clear of the
    // home indicator by where it stands in the window.
    panel->view()->setNeedsLayout();
    // On a phone the panel starts at the left edge and needs no border to set it off from the
    // workspace.
    if (!DeviceHelper::isIPAD()) return;
    UIView& container = *panel->view();
    setSelectiveBorderFlag(container, 15);
    if (auto style = currentStyle()) setSelectiveBordersColor(container, style->toolbarColor());
    setSelectiveBordersWidth(container, borderWidth);
}

// ----- The chain of opened rows -----

bool VisualStudioExplorerViewController::isRootLevel() const {
    UINavigationController* panel = navigationController();
    // The depth of the stack is counted, not this level's own place in it, so the answer is about
    // the level on top. Without a panel a level counts as the root.
    return !panel || panel->viewControllers().size() <= 1;
}

Value VisualStudioExplorerViewController::openedFromRow() const { return parent() ? parent()->data() : Value(); }

// To be used together with openedFromRow: that row came from the level above, so only these
// columns fit it.
std::vector<ResponseColumnPtr> VisualStudioExplorerViewController::openedFromColumns() const {
    BaseDataControllerPtr above = parent() ? parent()->dataController() : nullptr;
    return above && above->table() ? above->table()->Columns : std::vector<ResponseColumnPtr>{};
}

void VisualStudioExplorerViewController::openSelectedRow() {
    UINavigationController* panel = navigationController();
    if (!panel) return;
    // Made while the row is still selected here. The new level later reads its container's Id and
    // type from this node.
    ParentPtr node = createParent();
    auto next = std::make_shared<VisualStudioExplorerViewController>();
    auto record = VisualStudioScreenFactory::GetScreen("SCREEN_VISUALSTUDIO_EXPLORER", node);
    // The new level uses the explorer's screen record but asks for the children of one entry, with
    // the Id that explorerParameters gives below the root.
    record->bridgeMethod = "GetSolutionChild";
    next->setScreen(record);
    next->setParent(node);
    next->setCallingViewController(self());
    next->setDelegate(delegate());
    // Pushed last, because loading the level relies on its screen, parent and delegate. The push
    // is also what makes isRootLevel answer false for it.
    panel->pushViewController(next, true);
}

std::optional<std::string> VisualStudioExplorerViewController::getSelectedId() {
    const BaseDataControllerPtr& data = dataController();
    // A selected row comes first, then the row this level was opened from. The root without a
    // selection has no Id at all.
    if (selectedRow() >= 0 && data && data->table())
        return columnText(data->getRowData(std::uint64_t(selectedRow())), "Id", data->table()->Columns);
    if (!openedFromRow().isNone()) return columnText(openedFromRow(), "Id", openedFromColumns());
    return std::nullopt;
}

bool VisualStudioExplorerViewController::isProjectSelected() {
    try {
        const BaseDataControllerPtr& data = dataController();
        if (selectedRow() >= 0 && data && data->table()) {
            if (isType(data->getRowData(std::uint64_t(selectedRow())), data->table()->Columns, "Project")) return true;
        } else if (isType(openedFromRow(), openedFromColumns(), "Project")) {
            return true;
        }
        // Up the chain: the rows each level above was opened from.
        for (ParentPtr node = parent() ? parent()->parent() : nullptr; node; node = node->parent()) {
            // Each node's row is read with the columns of the level it was picked on, as the
            // tables may differ.
            BaseDataControllerPtr owner = node->dataController();
            if (owner && owner->table() && isType(node->data(), owner->table()->Columns, "Project")) return true;
        }
    } catch (const NSException& exception) {
        // A failed lookup is shown to the user and then counts as no project.
        MessageHelper::ShowException(exception);
    }
    return false;
}

// ----- Name forms -----

void VisualStudioExplorerViewController::addSolutionFolder() {
    auto data = explorerData();
    if (!data) return;
    // A solution folder can be made only at the root or inside another solution folder. Anywhere
    // else the call does nothing.
    if (!isRootLevel() && !isType(openedFromRow(), openedFromColumns(), "SolutionFolder")) return;
    data->openNameForm(VisualStudioExplorerDataController::NameOperation::AddSolutionFolder,
                       LocalizedStrings::CreateSolutionFolder(), "");
}

void VisualStudioExplorerViewController::addFolder() {
    auto data = explorerData();
    // A plain folder needs a project around it, so the root is ruled out before the rows are
    // looked at.
    if (!data || isRootLevel() || !isProjectSelected()) return;
    data->openNameForm(VisualStudioExplorerDataController::NameOperation::AddFolder, LocalizedStrings::CreateFolder(), "");
}

void VisualStudioExplorerViewController::addNewProject() {
    // The place is not checked here. At the root the request goes out with an empty container Id.
    if (auto data = explorerData())
        data->openNameForm(VisualStudioExplorerDataController::NameOperation::NewProject, LocalizedStrings::ProjectName(), "");
}

void VisualStudioExplorerViewController::addNewItem() {
    // The template path is not passed on here: saveRow asks the workspace for it, so it has to be
    // picked before the name is saved.
    if (auto data = explorerData())
        data->openNameForm(VisualStudioExplorerDataController::NameOperation::AddItem, LocalizedStrings::ItemName(), "");
}
