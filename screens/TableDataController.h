#pragma once

// The data controller of every screen whose rows come from the bridge, and of every menu
// screen; each module subclasses it. A menu gets one tile per child screen. A bridge screen
// gets one page of a bridge table through a paged matrix call whose positional parameters are
// column values of the rows selected on the screens above it (the description's recipe, or
// its determinBridgeParameters hook). It also pages ("First", "Next", "Previous", "Laset"),
// answers the page and table pickers, searches the rows, makes tiles of bridge rows, titles
// the screen and opens the child screen of a row.
//
// It reaches its screen only through its view controller: a BaseViewController (description,
// node, refresh flag, busy indicator) that is the grid (GridViewControllerProtocol). Main
// queue only; a reply that arrives after the screen has gone is dropped.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bridge/BridgeResponse.h"
#include "bridge/SingleRequest.h"
#include "foundation/OrderedDictionary.h"
#include "screens/BaseDataController.h"
#include "screens/MenuGridData.h"
#include "screens/Parent.h"

class BaseViewController;
class BridgeScreenData;
class GridViewControllerProtocol;
class TableDataController;
using TableDataControllerPtr = std::shared_ptr<TableDataController>;

class TableDataController : public BaseDataController {
public:
    // True for a row that a search keeps.
    using SearchBlock = std::function<bool(const Value& row)>;

    std::string className() const override { return "TableDataController"; }

    // The grid screen showing the rows, and the screen controller it is; nullptr when the
    // view controller is not one.
    std::shared_ptr<GridViewControllerProtocol> mainGridViewController() const;
    std::shared_ptr<BaseViewController> screenViewController() const;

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
    void filterRows(const std::string& text, SearchBlock block);
    static SearchBlock getTableSearchBlock(const std::string& text);
    static SearchBlock getMenuSearchBlock(const std::string& text);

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
    // description's childscreen, by the description's segue or the child's selectMethod.
    void tapOnDisclosure(std::uint64_t row) override;

protected:
    // New rows, searched again while a search is on.
    void replaceRows(Array rows);

private:
    void receivePage(const BridgeResponsePtr& reply);
    bool gridRefresh() const;
    std::shared_ptr<BridgeScreenData> bridgeScreen() const;

    std::string searchText_;
    SearchBlock searchBlock_;
    bool pageRequested_ = false;
};
