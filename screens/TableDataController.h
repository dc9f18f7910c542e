#pragma once

// The data controller of every screen whose rows come from the bridge, and of every menu
// screen; each module subclasses it. A menu gets one tile per child screen. A bridge screen
// gets one page of a bridge table through a paged matrix call whose positional parameters are
// column values of the rows selected on the screens above it (the description's recipe, or
// its determinBridgeParameters hook). It also pages ("First", "Next", "Previous", "Laset";
// the arithmetic and the request are its TablePager's), answers the page and table pickers,
// searches the rows (the search that stays on across pages is its RowSearch), makes tiles of
// bridge rows, titles the screen and opens the child screen of a row.
//
// It reaches its screen only as its host (description, node, refresh flag, busy indicator,
// forms and popovers: DataControllerHost) and the host's grid (GridViewControllerProtocol),
// and the view controller for segues. Main queue only; a reply that arrives after the screen
// has gone is dropped.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bridge/BridgeResponse.h"
#include "bridge/ReplyNeed.h"
#include "bridge/SingleRequest.h"
#include "foundation/OrderedDictionary.h"
#include "screens/BaseDataController.h"
#include "screens/MenuGridData.h"
#include "screens/Parent.h"
#include "screens/RowSearch.h"
#include "screens/TablePager.h"

class BridgeScreenData;
class DataControllerHost;
class TableDataController;
using TableDataControllerPtr = std::shared_ptr<TableDataController>;

class TableDataController : public BaseDataController {
public:
    // True for a row that a search keeps.
    using SearchBlock = RowSearch::Block;

    // The delete question's tag.
    static constexpr std::int64_t deleteAlertTag = 3;
    // Where the CSV mail goes: the user writes in the real address.
    static constexpr const char* mailRecipient = "name@example.com";

    static const ActionTable& classActions();
    const ActionTable& actions() const override { return classActions(); }
    std::string className() const override { return "TableDataController"; }

    // ----- Loading -----

    // A menu lists its child screens as tiles; any other screen loads its first page.
    void loadData(const ParentPtr& parent) override;
    // True when the last loadData sent a page request: its reply redraws the grid.
    bool isAsyncLoad() const override { return pageRequested_; }
    // The page the word leads to from the one shown; loads it unless it is that page and
    // neither the query changed nor a refresh is due. True when a call was made.
    bool navigatePage(const std::string& paging) override;
    // Asks for that page: the shown table's name, page size, filters and sorts once a table
    // was loaded here, the page size always, the last answer's Id while it still holds.
    bool navigateToPageNumber(std::int64_t page);
    // The bridge call of the screen's service with the request; false when it could not be
    // made for a parameter the recipe could not find.
    virtual bool loadPageData(const Dictionary& request);
    // What a page needs of its reply: a table with named columns, the screen's key fields among
    // them (its tiles, its children and its actions read them). A page without it is told and
    // the rows shown stay.
    virtual ReplyNeed pageNeed() const;

    // The positional parameters of the screen's call, in a fresh list (the bridge caller puts
    // the token first). nullptr when a recipe value is missing from a screen on the chain,
    // after telling the user: the values after it would land in the wrong places.
    MutableArray getBridgeParameters();
    MutableArray buildParameters(const OrderedDictionary& recipe);

    // ----- Pickers -----

    // "T1" ... "Tn" for an answer of two tables or more; no titles otherwise.
    void initTablePickerData();
    // Shows that table of the answer; an index past its tables changes nothing.
    void selectTable(std::uint64_t index) override;
    // The page picker: one item per page of the shown table, "page/pages".
    std::int64_t numberOfItemsInPickerView(HorizontalPickerView& pickerView) override;
    std::optional<std::string> titleForItem(HorizontalPickerView& pickerView, std::int64_t index) override;
    void didSelectItem(HorizontalPickerView& pickerView, std::int64_t index) override;

    // ----- Search -----

    // Keeps the rows with a cell that contains the text, case and accents aside (hidden
    // columns too, numbers by their text); an empty text ends the search.
    void searchData(const std::string& text) override;
    // Searches the rows with the block; it stays applied to the rows of later pages.
    void filterRows(SearchBlock block);
    static SearchBlock getTableSearchBlock(const std::string& text) { return RowSearch::anyCellContains(text); }
    static SearchBlock getMenuSearchBlock(const std::string& text) { return RowSearch::tileTextContains(text); }

    // ----- Tiles and title -----

    // A tile row as it is; a bridge row as a tile holding it, with the text of the first key
    // field and getImage when the row view draws tiles; nullptr for anything else.
    std::shared_ptr<MenuGridData> getMenuGridData(std::uint64_t row) override;
    // The child screen's image when a menu is involved, else the screen's own.
    std::optional<std::string> getImage() override;
    // One tile per screen id, each holding that screen's description.
    static Array buildContentMenu(const std::vector<std::string>& screenIds, const ParentPtr& parent);
    static Array buildContentMenu(const std::vector<std::string>& texts, const std::string& image);
    static Array buildContentMenuWithImage(const std::vector<std::string>& texts, const std::vector<std::string>& images);
    // The description's title, or the titleField value of the row selected above.
    std::optional<std::string> getTitle() override;

    // ----- Opening a row -----

    // Opens the child screen of the grid's selected row (the index is not used): a menu's
    // tile opens its own screen, any other row the determineChildScreen hook's or the
    // description's childscreen, by the description's segue or the child's selectMethod. The
    // hook is handed this opening's SegueRequest and may set its segue.
    void tapOnDisclosure(std::uint64_t row) override;

    // ----- Toolbar actions -----
    // Each runs on the tapped button (the sender). Subclasses override them, or declare the
    // hook's name again in their own action table.

    // A row is selected on a screen with rows; otherwise says "Please select a Row.".
    bool isRowSelected();
    // The selected row; Nil with none.
    Value selectedRowData() const;
    // Discards unsaved store changes, then addRow.
    virtual void addTouched(const Value& sender);
    virtual void editTouched(const Value& sender);
    // Discards unsaved store changes, beforeEdit, then the screen's form on the selected row.
    void editRow() override;
    virtual void removeTouched(const Value& sender) { confirmDelete(); }
    // "Delete Record?" (or deleteMessage) as a Confirmation with Cancel and Ok, tag 3, when a
    // row is selected and canDelete allows it.
    void confirmDelete();
    // The delete question's Ok discards unsaved store changes, deletes and reloads; any other
    // alert this data controller was the delegate of goes to otherAlertDismissed.
    void alertViewDidDismissWithButtonIndex(UIAlertView& alertView, std::int64_t buttonIndex) override;
    // An alert other than the delete question closed: a module's own questions, or the
    // "Successfully Saved." of a file saved from this screen (tags 1000 and 1001).
    virtual void otherAlertDismissed(UIAlertView& alertView, std::int64_t buttonIndex) {}
    virtual void detailTouched(const Value& sender);
    // Query Studio, with no text handed over.
    virtual void query(const Value& sender);
    virtual void refresh(const Value& sender);
    void refreshGrid() override;
    void refreshView() override;
    // The top bar's search button shows or hides the search bar; the bottom one opens the pager.
    virtual void searchTouched(const Value& sender);
    virtual void addeditdeleteTouched(const Value& sender);
    // The menu of 1 to 4 tile columns, on tile screens only.
    virtual void columnsTouched(const Value& sender);
    void columnsHandler(std::uint64_t columns);
    // Between the screen's row view and its alternate one.
    virtual void expandcollapseTouched(const Value& sender);
    // The ordering form, on a screen with rows whose data controller has "getOrderingData".
    virtual void orderTouched(const Value& sender);
    // The tables as a CSV attachment ("Result", "data.csv"), built off the main queue.
    virtual void mailTouched(const Value& sender);
    virtual void shareTouched(const Value& sender);
    virtual void homeTouched(const Value& sender);
    // Back to the home screen of the screen's module; to the first screen for a module
    // without one.
    static void gotoHome(DataControllerHost& screen);
    static std::string homeScreenOf(const std::string& application);
    // Start, stop, pause, restart and suspend run the screen's toolbarMethod on the button.
    void toolbarAction(const Value& sender);

protected:
    // New rows, searched again while a search is on.
    void replaceRows(Array rows);
    std::shared_ptr<BridgeScreenData> bridgeScreen() const;
    // "%@" of a value; "" for none.
    static std::string textOf(const Value& value);
    // Shows the page of a reply to loadPageData's call (a failure was told by the bridge caller).
    void receivePage(const BridgeResponsePtr& reply);

private:
    bool gridRefresh() const;

    TablePager pager_{*this};
    RowSearch search_{*this};
    bool pageRequested_ = false;
};
