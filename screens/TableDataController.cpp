/*
 * Runs a grid screen whose rows come from a bridge call or from a menu of child screens. A load
 * goes from loadData through navigatePage and loadPageData to the bridge caller, and the reply
 * comes back in receivePage, which sets the answer, the table and the rows before it tells the
 * grid. Toolbar actions reach their methods through the action table, and most work on the grid's
 * selected row. The host, the grid and the description are looked up on each use, and a missing
 * one ends the step quietly.
 */
#include "screens/TableDataController.h"

#include <exception>

#include "bridge/BridgeCaller.h"
#include "bridge/ReplyContent.h"
#include "foundation/AlertViewHelper.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/MailHelper.h"
#include "foundation/MessageHelper.h"
#include "foundation/QuorAppDelegate.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/StringFormat.h"
#include "platform/store/NSManagedObject.h"
#include "platform/ui/UIViewController.h"
#include "screens/AddEditDeleteProtocol.h"
#include "screens/BridgeScreenData.h"
#include "screens/DataControllerHost.h"
#include "screens/GridViewControllerProtocol.h"
#include "screens/MenuItem.h"
#include "screens/PagingProtocol.h"
#include "screens/ScreenConstants.h"
#include "screens/SegueRequest.h"
#include "screens/TableCsvText.h"
#include "toolkit/ImageButton.h"

namespace {

// Both callers set the table before they replace the rows with this list, so that a row's cells
// are read against the columns of its own table.
Array rowsOf(const ResponseTable& table) {
    Array rows;
    rows.reserve(table.Rows.size());
    for (const ResponseRowPtr& row : table.Rows) rows.emplace_back(row);
    return rows;
}

// The data controller's hook of that name, asked with the argument; Nil after telling the user
// when the data controller has no such hook.
Value callHook(TableDataController& self, const std::string& hook, const Value& argument = Value()) {
    if (respondsToSelector(self, hook)) return performSelector(self, hook, argument);
    MessageHelper::ShowMessage("Method not found: " + hook, true);
    return Value();
}

// The module home screens the home button goes back to.
constexpr std::pair<const char*, const char*> kHomeScreens[] = {
    {APP_MYSQL, "SCREEN_MYSQL_HOME"},
    {APP_SQLSERVER, "SCREEN_SQLSERVER_HOME"},
    {APP_ORACLE, "SCREEN_ORACLE_USER_HOME"},
    {APP_POSTGRESQL, "SCREEN_POSTGRESQL_HOME"},
    {APP_DB2, "SCREEN_DB2_SCHEMA_HOME"},
    {APP_WINDOWS, "SCREEN_WIN_HOME_ID"},
    {APP_TFS, "SCREEN_TFS_COLLECTION_HOME_ID"},
    {APP_ACCESS, "SCREEN_ACCESS_HOME"},
};

constexpr std::int64_t columnsButton = 37;

// An action that runs the virtual member of the same purpose, so that subclasses override it
// either way.
template <void (TableDataController::*member)(const Value&)>
Value runAction(TableDataController& self, const Value& sender) {
    (self.*member)(sender);
    return Value();
}

}  // namespace

// Built once, on top of the base class's actions. The entries from startTouched: to
// suspendTouched: share toolbarAction, which passes the sender on to the one method the
// description names.
const ActionTable& TableDataController::classActions() {
    using Self = TableDataController;
    static const ActionTable table = ActionTable::declare<Self>(BaseDataController::classActions())
                                         .action("refresh:", &runAction<&Self::refresh>)
                                         .action("query:", &runAction<&Self::query>)
                                         .action("addTouched:", &runAction<&Self::addTouched>)
                                         .action("editTouched:", &runAction<&Self::editTouched>)
                                         .action("removeTouched:", &runAction<&Self::removeTouched>)
                                         .action("detailTouched:", &runAction<&Self::detailTouched>)
                                         .action("searchTouched:", &runAction<&Self::searchTouched>)
                                         .action("addeditdeleteTouched:", &runAction<&Self::addeditdeleteTouched>)
                                         .action("columnsTouched:", &runAction<&Self::columnsTouched>)
                                         .action("expandcollapseTouched:", &runAction<&Self::expandcollapseTouched>)
                                         .action("orderTouched:", &runAction<&Self::orderTouched>)
                                         .action("mailTouched:", &runAction<&Self::mailTouched>)
                                         .action("shareTouched:", &runAction<&Self::shareTouched>)
                                         .action("homeTouched:", &runAction<&Self::homeTouched>)
                                         .action("startTouched:", &Self::toolbarAction)
                                         .action("stopTouched:", &Self::toolbarAction)
                                         .action("pauseTouched:", &Self::toolbarAction)
                                         .action("restartTouched:", &Self::toolbarAction)
                                         .action("suspendTouched:", &Self::toolbarAction);
    return table;
}

// nullptr stands both for a host that is missing and for a description that is not a bridge
// screen. Callers take either as nothing to call.
std::shared_ptr<BridgeScreenData> TableDataController::bridgeScreen() const {
    auto screen = host();
    return screen ? std::dynamic_pointer_cast<BridgeScreenData>(screen->screen()) : nullptr;
}

bool TableDataController::gridRefresh() const {
    auto screen = host();
    return screen && screen->refresh();
}

// ----- Loading -----

void TableDataController::loadData(const ParentPtr& parent) {
    // Cleared here and set in loadPageData just before the call, so after a load it tells whether
    // a request went out. A menu screen or a screen without a bridge method leaves it false.
    pageRequested_ = false;
    auto controller = host();
    ScreenDataPtr screen = controller ? controller->screen() : nullptr;
    if (screen && screen->contentismenu) {
        // A menu makes no bridge call. With no child screens listed, the rows already set are left
        // alone.
        if (!screen->childScreens.empty()) replaceRows(buildContentMenu(screen->childScreens, parent));
        return;
    }
    navigatePage(PAGE_FIRST);
}

bool TableDataController::navigatePage(const std::string& paging) {
    const std::int64_t page = pager_.pageFor(paging);
    // Asking for the current page again does nothing and answers false, unless the query changed
    // or the host is refreshing; then the same page is requested anew.
    if (page == pager_.currentPage() && !queryChanged() && !gridRefresh()) return false;
    // A call that was refused keeps the query change for the next try.
    if (!navigateToPageNumber(page)) return false;
    setQueryChanged(false);
    return true;
}

// Leaves the query change flag alone; navigatePage clears it once this has answered true. Without
// a grid the pager is handed -1 as the page size.
bool TableDataController::navigateToPageNumber(std::int64_t page) {
    auto grid = mainGridViewController();
    return loadPageData(pager_.requestFor(page, grid ? grid->pageSize() : -1, gridRefresh()));
}

// The answer tells whether the request was accepted, not whether data arrived: true also when the
// screen has no bridge method to call, false only when the parameters could not be built. The rows
// change later, in receivePage.
bool TableDataController::loadPageData(const Dictionary& request) {
    auto screen = bridgeScreen();
    if (!screen || screen->bridgeMethod.empty()) return true;
    MutableArray parameters = getBridgeParameters();
    if (!parameters) return false;
    // The reply holds neither the screen nor this data controller: one that has gone drops it.
    std::weak_ptr<TableDataController> weak = std::static_pointer_cast<TableDataController>(shared_from_this());
    pageRequested_ = true;
    BridgeCaller::InvokeAppMatrix(
        screen->brigeType, screen->bridgeMethod, request, parameters, pageNeed(), host(),
        [weak](const BridgeResponsePtr& reply) {
            if (auto self = weak.lock()) self->receivePage(reply);
        },
        Value());
    return true;
}

ReplyNeed TableDataController::pageNeed() const {
    auto screen = bridgeScreen();
    return ReplyNeed::table(screen ? screen->keyFields : std::vector<std::string>{});
}

void TableDataController::receivePage(const BridgeResponsePtr& reply) {
    auto grid = mainGridViewController();
    auto controller = host();
    if (!grid || !controller) return;
    // A failure, or a page without its table, was told by the bridge caller; the rows stay.
    ResponseTablePtr shown = replyTable(reply);
    if (!shown) return;
    // The order matters: the rows need their table for column lookups, the picker counts the
    // tables of the answer just set, and afterLoad comes last so that the grid finds all of it in
    // place.
    setResponse(reply->matrixResponse);
    setTable(shown);
    replaceRows(rowsOf(*shown));
    const ScreenDataPtr& screen = controller->screen();
    // The table picker is filled unless the button bits include ScreenSearchButton. A screen
    // without button bits gets it too.
    if (!(screen && screen->buttonBits && screen->buttonBits->getBit(ScreenSearchButton))) initTablePickerData();
    grid->afterLoad();
}

// An empty array and nullptr differ for the caller: with an empty array the call goes out without
// parameters, with nullptr it is not made. A hook that is missing or answers something other than
// an array gives the empty one.
MutableArray TableDataController::getBridgeParameters() {
    auto screen = bridgeScreen();
    if (!screen) return std::make_shared<Array>();
    if (screen->determinBridgeParameters.empty()) return buildParameters(screen->bridgeParameters);
    const Value answer = callHook(*this, screen->determinBridgeParameters);
    return std::make_shared<Array>(answer.isArray() ? answer.asArray() : Array{});
}

// Parameters go by position, in the order of the recipe. Take columns A, B and C from screens S1,
// S2 and S3. If S2 is not on the chain, the result holds the values of A and C. If S2 is on the
// chain but has no value for B, the user is told and nullptr stops the whole call.
MutableArray TableDataController::buildParameters(const OrderedDictionary& recipe) {
    auto parameters = std::make_shared<Array>();
    auto controller = host();
    const ParentPtr parent = controller ? controller->parent() : nullptr;
    const ScreenDataPtr own = controller ? controller->screen() : nullptr;
    for (const auto& [column, screenId] : recipe) {
        // The placeholder is passed on as it stands, without a lookup, so it keeps its position
        // among the parameters.
        if (column == PLACEHOLDER_PARAM) {
            parameters->emplace_back(PLACEHOLDER_PARAM);
            continue;
        }
        Value value = getColumnValueInScreen(screenId, column, parent);
        if (!value.isNil()) {
            parameters->push_back(std::move(value));
            continue;
        }
        // A screen that is not on the chain leaves its parameter out, as some services expect.
        // One that is, without the value, would shift the others into the wrong places.
        const std::string id = screenId.isString() ? screenId.asString() : std::string();
        // On the chain means this very screen or one of the node's parent screens. A recipe entry
        // whose screen id is not a string has an empty id and counts as off the chain.
        const bool onChain = !id.empty() && ((own && own->id == id) || (parent && parent->isParentScreen(id)));
        if (!onChain) continue;
        MessageHelper::ShowMessage(LocalizedStrings::getMessageWithFormat("No value for %@.", {Value(column)}), true);
        return nullptr;
    }
    return parameters;
}

// ----- Pickers -----

void TableDataController::initTablePickerData() {
    MatrixResponsePtr answer = matrixResponse();
    const std::size_t tables = answer ? answer->Tables.size() : 0;
    // Emptied before the count is checked, so the titles of an earlier answer do not outlive it.
    // An answer with three tables gives "T1", "T2" and "T3"; one with a single table gives none.
    pickerData().clear();
    if (tables < 2) return;
    for (std::size_t number = 1; number <= tables; ++number) pickerData().push_back("T" + std::to_string(number));
}

// Switches to another table of the answer already held, without a bridge call. The index counts
// from 0, so "T1" is index 0. An index past the end or an empty table slot changes nothing.
void TableDataController::selectTable(std::uint64_t index) {
    MatrixResponsePtr answer = matrixResponse();
    if (!answer || index >= answer->Tables.size() || !answer->Tables[index]) return;
    setTable(answer->Tables[index]);
    replaceRows(rowsOf(*table()));
}

std::int64_t TableDataController::numberOfItemsInPickerView(HorizontalPickerView&) { return pager_.pickerItemCount(); }

std::optional<std::string> TableDataController::titleForItem(HorizontalPickerView&, std::int64_t index) {
    return pager_.pickerTitle(index);
}

void TableDataController::didSelectItem(HorizontalPickerView&, std::int64_t index) {
    // A single page that is already shown is not fetched again, unless the query changed or a
    // refresh is under way.
    if (!queryChanged() && table() && table()->TotalPages == 1 && !gridRefresh()) return;
    // The selection is an index into the rows about to be replaced, so it is dropped before the
    // new page is requested.
    if (auto grid = mainGridViewController()) grid->setSelectedRow(-1);
    // Picker items count from 0 and pages from 1: item 0 asks for page 1.
    navigateToPageNumber(index + 1);
}

// ----- Search -----

void TableDataController::searchData(const std::string& text) {
    if (!text.empty()) {
        filterRows(getTableSearchBlock(text));
        return;
    }
    // An empty text ends the search instead of filtering by nothing. The rows were kept all along,
    // so a redraw of the grid is enough.
    search_.end();
    if (auto grid = mainGridViewController()) grid->refreshGrid();
}

// Takes a ready-made block, so that a subclass can match rows its own way and still share the
// search state and the redraw.
void TableDataController::filterRows(SearchBlock block) {
    search_.start(std::move(block));
    if (auto grid = mainGridViewController()) grid->refreshGrid();
}

// Rows are set and the search told in one place; setting them directly would leave search_ unaware
// that the rows it worked on are gone.
void TableDataController::replaceRows(Array newRows) {
    setRows(std::move(newRows));
    search_.rowsReplaced();
}

// ----- Tiles and title -----

std::shared_ptr<MenuGridData> TableDataController::getMenuGridData(std::uint64_t index) {
    const Value row = getRowData(index);
    // Rows of a content menu are tiles already and are returned as they are. A row that is neither
    // a tile nor a ResponseRow has no tile here.
    if (auto tile = row.asObjectOf<MenuGridData>()) return tile;
    auto responseRow = row.asObjectOf<ResponseRow>();
    if (!responseRow) return nullptr;
    auto tile = MenuGridData::initWithData(row);
    auto grid = mainGridViewController();
    // Text and image are filled in only for the generic tile view; with another row view the tile
    // just carries the row.
    if (!grid || !grid->isRowViewKindOf(Class<RowViewContoller>::named("GenericRowViewController"))) return tile;
    // Without key fields a tile has no text.
    auto screen = bridgeScreen();
    // The text is the value of the first key field, looked up in the columns of the current table.
    if (screen && !screen->keyFields.empty() && table())
        tile->Menu = textOf(responseRow->GetColumnValue(screen->keyFields.front(), table()->Columns));
    tile->Image = getImage().value_or("");
    return tile;
}

// Prefers the child's image, but only when the child has one and either this screen or the child
// lists child screens. In all other cases it is the screen's own image, and an empty string
// without a screen.
std::optional<std::string> TableDataController::getImage() {
    auto controller = host();
    ScreenDataPtr screen = controller ? controller->screen() : nullptr;
    if (!screen) return std::string();
    auto grid = mainGridViewController();
    if (!screen->childscreen.empty() && grid) {
        ScreenDataPtr child = QuorAppDelegate::ApplicationDelegate()->GetScreen(screen->childscreen, grid->createParent());
        if (child && (!screen->childScreens.empty() || !child->childScreens.empty()) && !child->image.empty())
            return child->image;
    }
    return screen->image;
}

Array TableDataController::buildContentMenu(const std::vector<std::string>& screenIds, const ParentPtr& parent) {
    Array tiles;
    for (const std::string& screenId : screenIds) {
        ScreenDataPtr screen = QuorAppDelegate::ApplicationDelegate()->GetScreen(screenId, parent);
        // An id that gives no description is left out, so the menu can have fewer tiles than ids.
        if (!screen) continue;
        auto tile = MenuGridData::initWithMenu(screen->title, screen->image);
        // tapOnDisclosure reads the screen back from Data to learn which id to open; without it a
        // tap on the tile would open nothing.
        tile->Data = Value(screen);
        tiles.emplace_back(tile);
    }
    return tiles;
}

Array TableDataController::buildContentMenu(const std::vector<std::string>& texts, const std::string& image) {
    Array tiles;
    for (const std::string& text : texts) tiles.emplace_back(MenuGridData::initWithMenu(text, image));
    return tiles;
}

// Texts and images are paired by index. Three texts with two images give the third tile an empty
// image name; images beyond the last text are ignored.
Array TableDataController::buildContentMenuWithImage(const std::vector<std::string>& texts, const std::vector<std::string>& images) {
    Array tiles;
    for (std::size_t i = 0; i < texts.size(); ++i)
        tiles.emplace_back(MenuGridData::initWithMenu(texts[i], i < images.size() ? images[i] : std::string()));
    return tiles;
}

// Reads the title from the field titleField of the row this screen was opened from. Each missing
// piece, from the node to the value itself, falls back to the description's fixed title; only a
// missing screen gives no title at all.
std::optional<std::string> TableDataController::getTitle() {
    auto controller = host();
    ScreenDataPtr screen = controller ? controller->screen() : nullptr;
    if (!screen) return std::nullopt;
    auto bridge = bridgeScreen();
    const ParentPtr& node = controller->parent();
    if (!bridge || bridge->titleField.empty() || !node) return screen->title;
    // A menu between this screen and the row: the row is the one selected above the menu.
    ParentPtr rowNode = node;
    if (ScreenDataPtr nodeScreen = node->screen(); nodeScreen && nodeScreen->contentismenu) rowNode = node->parent();
    if (!rowNode) return screen->title;
    Value title;
    // A stored record is asked by key, while a response row needs the columns of a table to find
    // its value.
    if (auto entity = rowNode->data().asObjectOf<NSManagedObject>()) {
        title = entity->valueForKey(bridge->titleField);
    } else if (auto row = rowNode->data().asObjectOf<ResponseRow>()) {
        // The columns of the table the row came from.
        BaseDataControllerPtr owner = rowNode->dataController();
        // When the row's own node has no data controller with a table, the table of this screen's
        // node is tried instead.
        if (!owner || !owner->table()) owner = node->dataController();
        if (owner && owner->table()) title = row->GetColumnValue(bridge->titleField, owner->table()->Columns);
    }
    return title.isNone() ? screen->title : textOf(title);
}

// ----- Opening a row -----

void TableDataController::tapOnDisclosure(std::uint64_t) {
    auto controller = host();
    auto grid = mainGridViewController();
    auto source = viewController();
    ScreenDataPtr screen = controller ? controller->screen() : nullptr;
    if (!screen || !grid || !source) return;
    // The node comes from the grid, not from the index passed in. It is made once and used for
    // looking up the child's description, for reading the tapped tile and for the child itself.
    const ParentPtr node = grid->createParent();
    // The hook may choose another child, and another segue, for this request only.
    auto request = SegueRequest::of(screen.get());
    auto open = [&](const std::string& childId) {
        ScreenDataPtr child = QuorAppDelegate::ApplicationDelegate()->GetScreen(childId, node);
        // A child with a selectMethod is not opened: the hook of that name runs in its place, and
        // no segue is performed.
        if (auto bridgeChild = std::dynamic_pointer_cast<BridgeScreenData>(child); bridgeChild && !bridgeChild->selectMethod.empty()) {
            callHook(*this, bridgeChild->selectMethod);
            return;
        }
        request->keepBuilt(node, childId, child);
        source->performSegueWithIdentifier(request->segue, Value(request));
    };
    // openShowingFailure runs the block before it returns, so capturing the locals by reference
    // holds. The hooks run inside it as well, so what they raise is shown in the same way.
    SegueRequest::openShowingFailure([&] {
        if (request->contentIsMenu) {
            // On a menu the tile decides: the id comes from the screen in its Data, and the
            // description's childscreen plays no part. A tile without a screen, or with an empty
            // id, does nothing.
            auto tile = node->data().asObjectOf<MenuGridData>();
            auto tileScreen = tile ? tile->Data.asObjectOf<ScreenData>() : nullptr;
            if (tileScreen && !tileScreen->id.empty()) open(tileScreen->id);
            return;
        }
        if (auto bridge = std::dynamic_pointer_cast<BridgeScreenData>(screen); bridge && !bridge->determineChildScreen.empty()) {
            // The hook gets the request itself, so it can also change the segue. Its answer
            // replaces the child id even when it is not a string, which leaves the id empty and
            // opens nothing.
            const Value answer = callHook(*this, bridge->determineChildScreen, Value(request));
            request->childScreen = answer.isString() ? answer.asString() : std::string();
        }
        if (!request->childScreen.empty()) open(request->childScreen);
    });
}

// ----- Toolbar actions -----

Value TableDataController::selectedRowData() const {
    auto grid = mainGridViewController();
    const std::int64_t selected = grid ? grid->selectedRow() : -1;
    // Any negative selection gives Nil, so the cast to an unsigned index never sees -1.
    return selected >= 0 ? getRowData(std::uint64_t(selected)) : Value();
}

// More than a test: it tells the user to select a row when none is, so it belongs in the path of a
// user action. A selection left over while there are no rows counts as none.
bool TableDataController::isRowSelected() {
    auto grid = mainGridViewController();
    if (grid && grid->selectedRow() != -1 && count() != 0) return true;
    MessageHelper::ShowMessage(LocalizedStrings::PleaseSelectRow(), false);
    return false;
}

void TableDataController::addTouched(const Value&) {
    QuorAppDelegate::ApplicationDelegate()->rollbackContext();
    addRow();
}

void TableDataController::editTouched(const Value&) {
    if (isRowSelected()) editRow();
}

void TableDataController::editRow() {
    // Pending changes in the store's context are rolled back before the row is read and beforeEdit
    // sees it, so the form starts from the stored state.
    QuorAppDelegate::ApplicationDelegate()->rollbackContext();
    const Value row = selectedRowData();
    beforeEdit(row);
    if (auto grid = mainGridViewController()) grid->ShowDetail(row);
}

// Only asks. The delete itself happens in alertViewDidDismissWithButtonIndex, which knows this
// question by deleteAlertTag. The selection is checked first, so canDelete is asked only when
// there is a row.
void TableDataController::confirmDelete() {
    if (!isRowSelected() || !canDelete()) return;
    const std::string message = deleteMessage().value_or(LocalizedStrings::DeleteRecord());
    AlertViewHelper::showAlertWithTitle(LocalizedStrings::Confirmation(), message,
                                        std::static_pointer_cast<TableDataController>(shared_from_this()), deleteAlertTag);
}

void TableDataController::alertViewDidDismissWithButtonIndex(UIAlertView& alertView, std::int64_t buttonIndex) {
    // Only the delete question deletes: this data controller also hears the alerts of saved
    // files and of a module's own questions.
    if (alertView.tag() != deleteAlertTag) {
        otherAlertDismissed(alertView, buttonIndex);
        return;
    }
    // Button 1 confirms; any other index leaves the record alone.
    if (buttonIndex != 1) return;
    QuorAppDelegate::ApplicationDelegate()->rollbackContext();
    // The view is loaded again only when deleteRow reports that something was deleted, so after a
    // refusal the rows stay as they are.
    if (deleteRow()) refreshView();
}

void TableDataController::detailTouched(const Value&) {
    if (!isRowSelected()) return;
    if (auto grid = mainGridViewController()) grid->ShowRowDetail(selectedRowData().asObjectOf<ResponseRow>());
}

void TableDataController::query(const Value&) {
    setExtraData(Value());
    auto controller = host();
    auto source = viewController();
    if (!controller || !controller->screen() || !source) return;
    auto request = SegueRequest::of(controller->screen().get());
    request->segue = SEGUE_QUERY_STUDIO;
    request->performFrom(*source);
}

void TableDataController::refresh(const Value&) { refreshView(); }

void TableDataController::refreshGrid() {
    if (auto grid = mainGridViewController()) grid->refreshGrid();
}

void TableDataController::refreshView() {
    if (auto controller = host()) controller->refreshView();
}

void TableDataController::searchTouched(const Value& sender) {
    auto controller = host();
    auto grid = mainGridViewController();
    if (!controller || !grid) return;
    auto button = sender.asObjectOf<ImageButton>();
    // The same action serves two places: a button in the top bar shows or hides the search bar,
    // while any other sender, also one that is not an ImageButton, brings up the pager popup if
    // the screen has one.
    if (button && button->button() && controller->isButtonInTopBar(*button->button())) grid->showHideSearchBar();
    else if (auto pager = std::dynamic_pointer_cast<PagingProtocol>(viewController())) pager->showPagerPopup();
}

void TableDataController::addeditdeleteTouched(const Value&) {
    if (auto editor = std::dynamic_pointer_cast<AddEditDeleteProtocol>(viewController())) editor->showAddEditDeletePopup();
}

void TableDataController::columnsTouched(const Value&) {
    auto grid = mainGridViewController();
    if (!grid || !grid->isRowViewKindOf(Class<RowViewContoller>::named("GenericRowViewController"))) return;
    std::weak_ptr<TableDataController> weak = std::static_pointer_cast<TableDataController>(shared_from_this());
    std::vector<MenuItemPtr> items;
    for (std::uint64_t columns = 1; columns <= 4; ++columns) {
        // The number is put in front of the placeholder first: for 2 the format is "2 %@", which
        // then takes the localized word for column.
        const std::string format = std::to_string(columns) + " %@";
        items.push_back(MenuItem::initWithText(LocalizedStrings::getMessageWithFormat(format, {Value(LocalizedStrings::Column())}),
                                               "columnselect", [weak, columns](MenuItem&) {
                                                   // The popup holds the data controller weakly, so a
                                                   // choice made after it has gone does nothing.
                                                   if (auto self = weak.lock()) self->columnsHandler(columns);
                                               }));
    }
    grid->showMenuPopup(std::move(items), columnsButton, true);
}

void TableDataController::columnsHandler(std::uint64_t columns) {
    // The count is set before the redraw, which is what makes the grid lay out its tiles anew.
    setIpadColumns(columns);
    refreshGrid();
}

void TableDataController::expandcollapseTouched(const Value&) {
    auto controller = host();
    auto grid = mainGridViewController();
    ScreenDataPtr screen = controller && grid ? controller->screen() : nullptr;
    if (!screen || !screen->alternateRowView) return;
    // Toggles by what is on show: the normal row view gives way to the alternate one, and any
    // other view goes back to the normal one.
    grid->changeRowViewController(grid->isRowViewKindOf(screen->rowView) ? screen->alternateRowView : screen->rowView);
}

void TableDataController::orderTouched(const Value&) {
    // Without its items the ordering form would be an empty list.
    if (rows().empty() || !respondsToSelector(*this, "getOrderingData")) return;
    // Only a grid screen orders its rows.
    auto controller = host();
    if (controller && mainGridViewController())
        controller->ShowDetail(Value(Dictionary()), Class<DetailForm>::named("OrderingDetailViewController"), std::nullopt);
}

void TableDataController::mailTouched(const Value&) {
    auto controller = host();
    if (!controller) return;
    // Shown before the work leaves the main queue and hidden in the last block back on it. A
    // failure while building still reaches that block, so the indicator does not stay up.
    controller->showHud();
    // Copied here: the screen may load another page while the text is built.
    MatrixResponsePtr answer = matrixResponse();
    // Without an answer the text is made from no tables and comes out empty, which ends in the "no
    // data" message instead of a mail.
    auto csv = std::make_shared<TableCsvText>(answer ? TableCsvText(*answer) : TableCsvText(std::vector<ResponseTablePtr>{}));
    std::weak_ptr<DataControllerHost> weakController = controller;
    std::weak_ptr<UIViewController> weakSource = viewController();
    // The block owns the copied tables and refers to the host and the view controller weakly, so a
    // slow build does not keep a closed screen alive.
    DispatchQueue::global(DispatchQueue::Priority::High)->async([csv, weakController, weakSource] {
        std::string text;
        try {
            text = csv->build();
        } catch (const std::exception& failure) {
            // Alerts go up from the main queue, whether or not the screen is still there.
            DispatchQueue::main()->async([reason = std::string(failure.what())] {
                MessageHelper::ShowException(NSException("NSGenericException", reason));
            });
            text.clear();
        }
        DispatchQueue::main()->asyncFor(weakController, [text = std::move(text), weakSource](DataControllerHost& screen) {
            screen.hideHud();
            if (text.empty()) MessageHelper::ShowMessage(LocalizedStrings::NoDataEmail(), false);
            else if (auto source = weakSource.lock())
                MailHelper::sendEmailToWithAttachment(mailRecipient, LocalizedStrings::Result(), text, source);
        });
    });
}

void TableDataController::shareTouched(const Value&) {
    QuorAppDelegate::ApplicationDelegate()->showShareMenu(std::static_pointer_cast<TableDataController>(shared_from_this()));
}

void TableDataController::homeTouched(const Value&) {
    if (auto controller = host()) gotoHome(*controller);
}

// Compares the application with each entry in turn; one that is not listed, or an empty one, gives
// an empty id, which gotoHome passes on to poptoscreen.
std::string TableDataController::homeScreenOf(const std::string& application) {
    for (const auto& [app, home] : kHomeScreens)
        if (application == app) return home;
    return "";
}

void TableDataController::gotoHome(DataControllerHost& screen) {
    const ScreenDataPtr& shown = screen.screen();
    screen.poptoscreen(homeScreenOf(shown ? shown->application : std::string()));
}

// Runs the method the description names and drops its result. A screen that names none ignores the
// button, while a name the data controller does not answer to is reported, as it is in callHook.
void TableDataController::toolbarAction(const Value& sender) {
    auto screen = bridgeScreen();
    if (!screen || screen->toolbarMethod.empty()) return;
    if (!respondsToSelector(*this, screen->toolbarMethod)) {
        MessageHelper::ShowMessage("Method not found: " + screen->toolbarMethod, true);
        return;
    }
    performSelector(*this, screen->toolbarMethod, sender);
}

// No value becomes an empty text here, so the formatter never gets to print its own wording for a
// missing value in a tile or title.
std::string TableDataController::textOf(const Value& value) { return value.isNone() ? std::string() : stringWithFormat("%@", {value}); }
