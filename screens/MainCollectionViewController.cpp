/*
 * Runs a grid screen between its data controller and the screens it opens. Loading goes through
 * the data controller and ends in afterLoad, which settles the table picker and the selection
 * before the base class takes over. A child screen gets its Parent node from createParent, so the
 * selected row decides what the child is about, whether the child comes by segue, by push or in a
 * popup. Menu entries hold the grid weakly and come back into navigatePage, showPopup or
 * AddEditDeleteAction, each of which closes the open popup first. A change of page or table clears
 * the selection, because a row index means something only within the rows it was taken from.
 */
#include "screens/MainCollectionViewController.h"

#include "foundation/DeviceHelper.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/MessageHelper.h"
#include "foundation/NSManagedObjectContext+Operations.h"
#include "foundation/QuorAppDelegate.h"
#include "foundation/Theme.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/ActionTable.h"
#include "platform/foundation/NSException.h"
#include "platform/foundation/StringFormat.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UINavigationItem.h"
#include "platform/ui/UIStoryboard.h"
#include "platform/ui/UIStoryboardSegue.h"
#include "screens/BridgeScreenData.h"
#include "screens/BridgeScreenFactory.h"
#include "screens/FileBrowserDialog.h"
#include "screens/ScreenConstants.h"
#include "screens/SegueRequest.h"
#include "screens/VerticalMenuViewController.h"
#include "toolkit/PopoverController.h"

namespace {

// These ids go to viewForButton, which gives the toolbar view that a menu's popup is anchored on.
constexpr std::int64_t searchButtonId = 7;
constexpr std::int64_t addEditDeleteButtonId = 30;
constexpr CGSize filterPopupSize{500, 500};

// The maker lives in a function-local static, built on first use, so registering it works even
// while other static objects are still being set up. Until setRowDetailMaker runs it is an empty
// function, which ShowRowDetail tests for.
MainCollectionViewController::RowDetailMaker& rowDetailMaker() {
    static MainCollectionViewController::RowDetailMaker shared;
    return shared;
}

std::shared_ptr<QuorAppDelegate> application() { return QuorAppDelegate::ApplicationDelegate(); }

}  // namespace

void MainCollectionViewController::setRowDetailMaker(RowDetailMaker maker) { rowDetailMaker() = std::move(maker); }

// ----- Set-up and loading -----

void MainCollectionViewController::initProperties() {
    UINavigationController* navigation = navigationController();
    // True when this very controller is the root and sole member of its stack. A grid pushed on
    // top of another has at least two entries below the bar and keeps whatever screen its opener
    // gave it, even none.
    const bool alone = navigation && navigation->viewControllers().size() == 1 && navigation->viewControllers().front().get() == this;
    // The first screen of the application is the bridge list.
    if (alone && !screen()) setScreen(application()->GetScreen(SCREEN_BRIDGE, nullptr));
    // The base part runs after the screen is chosen and before the title is asked for, so a title
    // from the data controller is the last one set. Without one, the title stays as the base part
    // left it.
    CollectionViewController::initProperties();
    if (std::optional<std::string> title = dataController()->getTitle()) setTitle(*title);
}

void MainCollectionViewController::loadData() {
    showHud();
    dataController()->loadData(parent());
    // Asked after the load call. A load that is not asynchronous has no reply to wait for, so the
    // indicator goes at once.
    if (!dataController()->isAsyncLoad()) {
        hideHud();
        return;
    }
    // The load sent a request, whose start the bridge caller has posted already: hidden after
    // that start, the indicator stays up from here to the reply, shown once.
    DispatchQueue::main()->asyncFor(std::weak_ptr<MainCollectionViewController>(mainSelf()),
                                    [](MainCollectionViewController& grid) { grid.hideHud(); });
}

void MainCollectionViewController::afterLoad() {
    // Three cases: titles and a refresh build a new picker, titles without a refresh keep the
    // present one, and no titles drop it.
    if (refresh() && !dataController()->pickerData().empty()) initPickerView();
    else if (dataController()->pickerData().empty()) dropPickerView();
    const BaseDataControllerPtr& data = dataController();
    // Button 1 is the add button. If the data controller cannot name the new row yet, the button
    // is not taken, so a later load can ask again; once the row is known the button is taken, and
    // later loads leave the user's own selection alone.
    if (data->lastClickedButton() == 1) {
        if (std::optional<std::int64_t> added = data->rowAfterAdd()) {
            data->takeLastClickedButton();
            setSelectedRow(*added);
        }
    }
    // Comes last, so the base class finds the added row already selected.
    CollectionViewController::afterLoad();
}

MenuGridDataPtr MainCollectionViewController::getMenuGridData(std::uint64_t row) { return dataController()->getMenuGridData(row); }

void MainCollectionViewController::tapOnDisclosure(std::uint64_t row) { dataController()->tapOnDisclosure(row); }

void MainCollectionViewController::tapOnItem(std::uint64_t row) { dataController()->tapOnItem(row); }

ParentPtr MainCollectionViewController::createParent() {
    // A negative row means no selection. It must not reach the cast, where -1 would turn into the
    // largest 64-bit index; the node is built on an empty value instead.
    const std::int64_t row = selectedRow();
    return nodeForChild(row >= 0 ? dataController()->getRowData(std::uint64_t(row)) : Value());
}

// ----- Child screens -----

void MainCollectionViewController::prepareForSegue(UIStoryboardSegue& segue, const Value& sender) {
    // A destination that is not one of the application's own screens takes no node or screen and
    // is left as it is.
    auto destination = std::dynamic_pointer_cast<BaseViewController>(segue.destinationViewController());
    if (!destination) return;
    SegueRequestPtr request = SegueRequest::carriedBy(sender, screen().get());
    // Built once per opening: by the data controller when it had to look at the child first.
    ParentPtr node = request->builtNode() ? request->builtNode() : createParent();
    destination->setParent(node);
    // The screen is looked up against the node, so the node has to exist first. The two query
    // segues then override whatever the request named.
    std::string childId = request->childScreenUnder(*node);
    if (segue.identifier() == SEGUE_QUERY) childId = SCREEN_QUERY_DATABASE;
    else if (segue.identifier() == SEGUE_QUERY_STUDIO) childId = SCREEN_QUERY_STUDIO;
    // A child the request already built for this id is used as it stands; otherwise the
    // application makes the screen from the id and the node.
    ScreenDataPtr child = request->builtChild(childId);
    destination->setScreen(child ? child : application()->GetScreen(childId, node));
    destination->setCallingViewController(self());
}

void MainCollectionViewController::showScreen(const std::string& screenId, const std::string& segue) {
    if (!screen()) return;
    auto request = SegueRequest::of(screen().get());
    request->childScreen = screenId;
    request->segue = segue;
    request->contentIsMenu = false;
    request->performFrom(*this);
}

std::shared_ptr<FileBrowserDialog> MainCollectionViewController::openFileBrowserLevel(
    const std::string& screenId, const std::string& title, const std::function<void(FileBrowserDialog&)>& configure) {
    // A grid that was made in code has no storyboard of its own and falls back to the main one.
    UIStoryboardPtr board = storyboard() ? storyboard() : UIStoryboard::mainStoryboard();
    UIViewControllerPtr made;
    try {
        made = board->instantiateViewControllerWithIdentifier("FileBrowserViewController");
    } catch (const NSException& exception) {
        MessageHelper::ShowException(exception);
        return nullptr;
    }
    // The scene must be both a screen, to take the node and the caller, and a file dialog, to be
    // configured and returned. If either cast fails, nothing is pushed.
    auto level = std::dynamic_pointer_cast<BaseViewController>(made);
    auto dialog = std::dynamic_pointer_cast<FileBrowserDialog>(made);
    if (!level || !dialog) {
        MessageHelper::ShowMessage("Not a file dialog: FileBrowserViewController", true);
        return nullptr;
    }
    ParentPtr node = createParent();
    level->setParent(node);
    level->setScreen(BridgeScreenFactory::GetScreen(screenId, node));
    level->setCallingViewController(self());
    if (!title.empty()) level->setTitle(title);
    // The caller's set-up runs after node, screen and title are in place and before the push, so
    // it can override them and the level appears fully configured.
    if (configure) configure(*dialog);
    if (UINavigationController* navigation = navigationController()) navigation->pushViewController(level, true);
    return dialog;
}

void MainCollectionViewController::showPopup(const std::string& kind, const std::optional<std::string>& segue) {
    dismissPopup();
    std::string through = segue.value_or("");
    // Only a missing segue falls back, first to the parent node's and, without a parent, to the
    // screen's own. An empty string passed on purpose is kept as given.
    if (!segue) through = parent() ? parent()->nextSegue() : (screen() ? screen()->toSegue : std::string());
    std::string childId;
    if (kind == POPUP_INQUERY) {
        // On a pad the segue worked out above is not used: the filter or sort grid is built
        // directly and shown in a popup.
        if (DeviceHelper::isIPAD()) return showFilterInPopup();
        childId = SCREEN_INQUERY_GENERAL;
    } else if (kind == POPUP_SORT) {
        if (DeviceHelper::isIPAD()) return showSortInPopup();
        childId = SCREEN_SORT_GENERA;
    }
    if (!screen()) return;
    auto request = SegueRequest::of(screen().get());
    request->childScreen = childId;
    request->segue = through;
    request->performFrom(*this);
}

void MainCollectionViewController::showFilterInPopup() { showGridInPopup(SCREEN_INQUERY_GENERAL); }

void MainCollectionViewController::showSortInPopup() { showGridInPopup(SCREEN_SORT_GENERA); }

void MainCollectionViewController::showGridInPopup(const char* screenId) {
    UIStoryboardPtr board = storyboard() ? storyboard() : UIStoryboard::mainStoryboard();
    std::shared_ptr<BaseViewController> grid;
    // Instantiating a scene the storyboard does not hold raises an exception; it is shown to the
    // user and the popup is given up.
    try {
        grid = std::dynamic_pointer_cast<BaseViewController>(board->instantiateViewControllerWithIdentifier("MainCollectionViewController"));
    } catch (const NSException& exception) {
        MessageHelper::ShowException(exception);
        return;
    }
    if (!grid) return;
    ParentPtr node = createParent();
    // The screen has to be set before the popup shows. The grid will stand alone on its new
    // navigation stack, and initProperties gives a lone grid without a screen the bridge list.
    grid->setScreen(application()->GetScreen(screenId, node));
    grid->setParent(node);
    grid->setCallingViewController(self());
    // The navigation controller gives the popup a bar and a stack of its own, so screens pushed
    // inside it stay off this grid's stack.
    showSimplePopupcontroller(std::make_shared<UINavigationController>(grid), filterPopupSize, CGPointZero, true);
}

// ----- Paging and menus -----

void MainCollectionViewController::navigatePage(const std::string& paging) {
    dismissPopup();
    const BaseDataControllerPtr& data = dataController();
    const ResponseTablePtr& table = data->table();
    // With an unchanged query, one page and no refresh, the call ends here. A changed query, a
    // refresh, a missing table or a table of, say, 3 pages goes on to load.
    if (!data->queryChanged() && table && table->TotalPages == 1 && !refresh()) return;
    // Cleared before the load, since the index belongs to the page being left.
    setSelectedRow(-1);
    data->navigatePage(paging);
}

void MainCollectionViewController::showMenuPopup(std::vector<MenuItemPtr> items, std::int64_t buttonId, bool closesOnChoice) {
    if (items.empty()) return;
    auto style = currentStyle();
    // A null closer leaves the popup open after a choice, so the entry's handler must close it.
    std::shared_ptr<Object> closer = closesOnChoice ? self() : nullptr;
    auto menu = style ? VerticalMenuViewController::initWithMenuItems(std::move(items), closer, style->toolbarColor())
                      : VerticalMenuViewController::initWithMenuItems(std::move(items), closer);
    const CGSize size = menu->menuSize();
    // The popup is larger than the menu by a fixed margin: a menu of 200 by 132 gets 230 by 142.
    showPopupController(menu, {size.width + 30, size.height + 10}, PopoverArrowDirectionNone, viewForButton(buttonId), false, 0,
                        false);
}

void MainCollectionViewController::showPagerPopup() {
    // The menu holds these handlers, so they keep only a weak pointer: a menu that outlives the
    // grid neither keeps it alive nor calls into it.
    std::weak_ptr<MainCollectionViewController> weak = mainSelf();
    auto paging = [weak](const char* word) {
        // The word is captured as a bare pointer, not copied, so only text that lasts for the
        // whole run may be passed, such as a string constant.
        return [weak, word](MenuItem&) {
            if (auto self = weak.lock()) self->navigatePage(word);
        };
    };
    auto popup = [weak](const char* kind) {
        return [weak, kind](MenuItem&) {
            if (auto self = weak.lock()) self->showPopup(kind);
        };
    };
    // The menu is opened without closesOnChoice because navigatePage and showPopup dismiss it
    // themselves. Closing it again after the handler could hit the popup that the handler has just
    // opened.
    showMenuPopup({MenuItem::initWithText(LocalizedStrings::Last(), "last", paging(PAGE_LAST)),
                   MenuItem::initWithText(LocalizedStrings::Next(), "next", paging(PAGE_NEXT)),
                   MenuItem::initWithText(LocalizedStrings::Previous(), "prev", paging(PAGE_PREVIOUS)),
                   MenuItem::initWithText(LocalizedStrings::First(), "first", paging(PAGE_FIRST)),
                   MenuItem::initWithText(LocalizedStrings::Sort(), "sort", popup(POPUP_SORT)),
                   MenuItem::initWithText(LocalizedStrings::Filter(), "filter", popup(POPUP_INQUERY))},
                  searchButtonId);
}

void MainCollectionViewController::showAddEditDeletePopup() {
    std::weak_ptr<MainCollectionViewController> weak = mainSelf();
    // The numbers are the ones AddEditDeleteAction takes; they must stay in step with its table of
    // actions.
    auto action = [weak](std::int64_t type) {
        return [weak, type](MenuItem&) {
            if (auto self = weak.lock()) self->AddEditDeleteAction(type);
        };
    };
    showMenuPopup({MenuItem::initWithText(LocalizedStrings::Add(), "add", action(1)),
                   MenuItem::initWithText(LocalizedStrings::Edit(), "edit", action(2)),
                   MenuItem::initWithText(LocalizedStrings::Delete(), "delete", action(3))},
                  addEditDeleteButtonId);
}

void MainCollectionViewController::AddEditDeleteAction(std::int64_t type) {
    dismissPopup();
    static const char* const actions[] = {"add:", "edit:", "remove:"};
    if (type < 1 || type > 3) return;
    // Types count from 1 and the table from 0, so type 2 runs "edit:". The action is found by name
    // on the data controller, so renaming it there means changing the text here.
    performSelector(*dataController(), actions[type - 1]);
}

// ----- The table picker -----

void MainCollectionViewController::initPickerView() {
    auto style = currentStyle();
    HorizontalPickerView::Colors colors =
        style ? HorizontalPickerView::Colors{style->toolbarColor(), style->buttonTitleColor()} : HorizontalPickerView::Colors::defaults();
    pickerView_ = std::make_shared<HorizontalPickerView>(CGRectMake(0, 0, 100, 25), colors);
    if (style) {
        pickerView_->setItemFont(style->buttonTitleFont());
        pickerView_->setItemColor(style->buttonTitleColor());
    }
    pickerView_->setShowGlass(true);
    auto me = mainSelf();
    // The grid has several base classes, so each role is cast to its own interface; the pointers
    // still share ownership with the grid.
    pickerView_->setDataSource(std::static_pointer_cast<HorizontalPickerViewDataSource>(me));
    pickerView_->setDelegate(std::static_pointer_cast<HorizontalPickerViewDelegate>(me));
    navigationItem()->setRightBarButtonItem(UIBarButtonItem::initWithCustomView(pickerView_));
    // Loaded only after the data source is set, as the count and titles come from it.
    pickerView_->reloadData();
}

void MainCollectionViewController::dropPickerView() {
    if (!pickerView_) return;
    UIBarButtonItemPtr right = navigationItem()->rightBarButtonItem();
    // The bar button is removed only if it still carries this picker; a button that something else
    // put there meanwhile stays.
    if (right && right->customView() == pickerView_) navigationItem()->setRightBarButtonItem(nullptr);
    pickerView_.reset();
}

std::int64_t MainCollectionViewController::numberOfItemsInPickerView(HorizontalPickerView&) {
    return std::int64_t(dataController()->pickerData().size());
}

std::optional<std::string> MainCollectionViewController::titleForItem(HorizontalPickerView&, std::int64_t index) {
    const std::vector<std::string>& titles = dataController()->pickerData();
    // The titles are read afresh on each call, so an index from before a reload may lie past their
    // end; it gets no title.
    if (index < 0 || std::size_t(index) >= titles.size()) return std::nullopt;
    return titles[std::size_t(index)];
}

void MainCollectionViewController::didSelectItem(HorizontalPickerView&, std::int64_t index) {
    if (index < 0) return;
    // The table is switched first, so that the row view rebuilt below meets the new table's
    // columns. The old selection is dropped in between.
    dataController()->selectTable(std::uint64_t(index));
    setSelectedRow(-1);
    // The new table has columns of its own.
    changeRowViewController(screen() ? screen()->rowView : Class<RowViewContoller>());
}

// ----- Forms -----

void MainCollectionViewController::ShowDetail(const Value& object) {
    if (!screen() || !screen()->detailViewController) return;
    BaseViewController::ShowDetail(object, screen()->detailViewController, std::nullopt);
}

void MainCollectionViewController::ShowRowDetail(const ResponseRowPtr& row) {
    // Taken by reference, so a maker registered later is seen at the next call.
    const RowDetailMaker& maker = rowDetailMaker();
    const ResponseTablePtr& table = dataController()->table();
    if (!maker || !row || !table) return;
    std::string title = LocalizedStrings::Detail();
    auto bridge = std::dynamic_pointer_cast<BridgeScreenData>(screen());
    if (bridge && !bridge->keyFields.empty()) {
        // Only the first key field titles the form: with the fields ORDER and LINE, the value of
        // ORDER is shown. When it has no value the general detail title stays.
        const Value key = dataController()->getColumnValueInScreen(Value(bridge->id), bridge->keyFields.front(), parent());
        if (!key.isNone()) title = stringWithFormat("%@", {key});
    }
    UIViewControllerPtr form = maker(title, table->Columns, row, mainSelf());
    UINavigationController* navigation = navigationController();
    if (form && navigation) navigation->pushViewController(form, true);
}

void MainCollectionViewController::closebuttonClicked(PopoverController&) {
    // The button is read here but not taken. Buttons 1 and 2 are add and edit; after any other
    // button nothing is rolled back.
    const std::uint64_t button = dataController()->lastClickedButton();
    // The half-filled stored record goes with the form.
    if (button == 1 || button == 2) rollback();
}
