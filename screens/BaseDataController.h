#pragma once

// The data side of one screen: the rows the grid shows, the last bridge answer and its shown
// table, the filters and sorts sent with every page request, the search and the table-picker
// titles. It is the target of every toolbar button.
//
// Toolbar actions by name ("add:", "remove:", ...): each of the 39 it implements records the
// button's code in lastClickedButton, then runs the matching hook ("addTouched:") when the
// receiver's class declares it in its action table, with the tapped button as argument.
// "home:" without "homeTouched:" pops to the root screen. "refresh:" and "query:" belong to
// the table data controller; "next:" and "checkin:" to the data controllers that show them.
// A subclass declares its hooks (and the record's hooks, such as "fileBrowserParameters")
// in its own table:
//
//     const ActionTable& MyDataController::classActions() {
//         static const ActionTable table = ActionTable::declare<MyDataController>(BaseDataController::classActions())
//             .action("addTouched:", &MyDataController::addTouched);
//         return table;
//     }
//
// Made with a plain constructor by the screen's view controller, which keeps it for the life
// of the screen. Main queue only.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bridge/Filter.h"
#include "bridge/MatrixResponse.h"
#include "bridge/ResponseTable.h"
#include "bridge/SingleResponse.h"
#include "bridge/Sort.h"
#include "platform/foundation/ActionTable.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"
#include "platform/ui/UIAlertView.h"
#include "screens/DataControllerHost.h"
#include "screens/DataControllerPtotocol.h"
#include "screens/GridViewControllerProtocol.h"
#include "toolkit/HorizontalPickerView.h"
#include "toolkit/ProgressHUD.h"

class Parent;
class DetailForm;
class UIViewController;
class BaseDataController;
using BaseDataControllerPtr = std::shared_ptr<BaseDataController>;

class BaseDataController : public Object,
                           public DataControllerPtotocol,
                           public UIAlertViewDelegate,
                           public ProgressHUDDelegate,
                           public HorizontalPickerViewDataSource,
                           public HorizontalPickerViewDelegate {
public:
    static const ActionTable& classActions();
    const ActionTable& actions() const override { return classActions(); }

    // ----- Rows -----

    // The rows of the screen: response rows, tiles, stored entities, filters, sorts, file
    // entries, as the subclass decides.
    const Array& rows() const { return rows_; }
    void setRows(Array rows) { rows_ = std::move(rows); }
    // The rows that match the active search.
    const Array& searchRows() const { return searchRows_; }
    void setSearchRows(Array rows) { searchRows_ = std::move(rows); }
    // A search is applied: row lookups go to searchRows.
    bool isSearchActive() const { return isSearchActive_; }
    void setIsSearchActive(bool active) { isSearchActive_ = active; }

    const Array& activeRows() const { return isSearchActive_ ? searchRows_ : rows_; }
    std::uint64_t count() const { return activeRows().size(); }
    bool doesRowExist() const { return !activeRows().empty(); }
    // The row at that index of activeRows; Nil at or past count.
    Value getRowData(std::uint64_t index) const;
    // Keeps the row in detailRowInAction; an index at or past count changes nothing.
    void tapOnItem(std::uint64_t index) override;
    // Data controllers that load on their own (and call the grid's afterLoad themselves)
    // answer true.
    virtual bool isAsyncLoad() const { return false; }
    // The row to select after loading; -1: none.
    virtual std::int64_t determineSelectedRow() const { return -1; }

    // The value of `column` in the row selected on the screen `screenId`: this screen's own
    // selected row when the grid showing it is that screen (Nil when nothing is selected:
    // the chain is not walked then), else the data of the nearest node up from `parent` that
    // is for that screen, read with the columns of that node's data controller's table. Nil
    // when there is no such row, or it is not a response row. The id may come straight from
    // a recipe: anything but a non-empty string counts as missing.
    Value getColumnValueInScreen(const Value& screenId, const std::string& column,
                                 const std::shared_ptr<Parent>& parent) const;

    // ----- The bridge answer -----

    const SingleResponsePtr& response() const { return response_; }
    void setResponse(SingleResponsePtr response) { response_ = std::move(response); }
    // The answer as the kind the caller expects; nullptr when it is not of that kind.
    MatrixResponsePtr matrixResponse() const { return std::dynamic_pointer_cast<MatrixResponse>(response_); }
    SingleResponsePtr singleResponse() const { return response_; }
    // The table of the answer that is shown.
    const ResponseTablePtr& table() const { return table_; }
    void setTable(ResponseTablePtr table) { table_ = std::move(table); }
    // A second answer kept for a child screen.
    const Value& extraData() const { return extraData_; }
    void setExtraData(Value data) { extraData_ = std::move(data); }

    // ----- Query -----

    // The filters and sorts sent with every page request.
    std::vector<FilterPtr>& filters() { return filters_; }
    const std::vector<FilterPtr>& filters() const { return filters_; }
    std::vector<SortPtr>& sorts() { return sorts_; }
    const std::vector<SortPtr>& sorts() const { return sorts_; }
    // Filters or sorts changed since the last page load.
    bool queryChanged() const { return queryChanged_; }
    void setQueryChanged(bool changed) { queryChanged_ = changed; }
    Dictionary& searchColumns() { return searchColumns_; }
    // Titles of the table picker ("T1", "T2", ...).
    std::vector<std::string>& pickerData() { return pickerData_; }
    const std::vector<std::string>& pickerData() const { return pickerData_; }

    // ----- Screen -----

    // The code of the last toolbar action; 0: none.
    std::uint64_t lastClickedButton() const { return lastClickedButton_; }
    void setLastClickedButton(std::uint64_t code) { lastClickedButton_ = code; }
    // The code of the action the rows just loaded follow, handed to the grid once: the next
    // load follows no action until another button is tapped.
    std::uint64_t takeLastClickedButton() { return std::exchange(lastClickedButton_, 0); }
    // The screen's view controller, for its segues and navigation stack; not owned.
    std::shared_ptr<UIViewController> viewController() const { return viewController_.lock(); }
    void setViewController(const std::shared_ptr<UIViewController>& controller) { viewController_ = controller; }
    // The screen as far as a data controller may ask of it, and its grid part; nullptr once it
    // has gone, and the grid part on a screen that is not a grid.
    std::shared_ptr<DataControllerHost> host() const;
    std::shared_ptr<GridViewControllerProtocol> mainGridViewController() const;
    // The add or edit form opened last for this screen; not owned.
    std::shared_ptr<DetailForm> lastDetailViewController() const { return lastDetailViewController_.lock(); }
    void setLastDetailViewController(const std::shared_ptr<DetailForm>& form) { lastDetailViewController_ = form; }
    // The row last tapped as an item.
    const Value& detailRowInAction() const { return detailRowInAction_; }
    void setDetailRowInAction(Value row) { detailRowInAction_ = std::move(row); }
    // Tile columns chosen with the columns chooser; 0: the row view's own.
    std::uint64_t ipadColumns() const { return ipadColumns_; }
    void setIpadColumns(std::uint64_t columns) { ipadColumns_ = columns; }

    // ----- The page picker (the table data controller answers it) -----

    std::int64_t numberOfItemsInPickerView(HorizontalPickerView& pickerView) override { return 0; }
    std::optional<std::string> titleForItem(HorizontalPickerView& pickerView, std::int64_t index) override {
        return std::nullopt;
    }
    void didSelectItem(HorizontalPickerView& pickerView, std::int64_t index) override {}

private:
    struct ToolbarHook;
    void toolbarAction(const ToolbarHook& hook, const Value& sender);

    bool queryChanged_ = false;
    bool isSearchActive_ = false;
    Array rows_;
    SingleResponsePtr response_;
    ResponseTablePtr table_;
    std::vector<FilterPtr> filters_;
    std::vector<SortPtr> sorts_;
    std::uint64_t lastClickedButton_ = 0;
    Array searchRows_;
    std::vector<std::string> pickerData_;
    Value extraData_;
    std::weak_ptr<UIViewController> viewController_;
    std::weak_ptr<DetailForm> lastDetailViewController_;
    Value detailRowInAction_;
    Dictionary searchColumns_;
    std::uint64_t ipadColumns_ = 0;
};
