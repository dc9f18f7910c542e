#pragma once

// What the screen framework asks of a screen's data controller, beyond its rows and toolbar
// actions. Every member is optional: the defaults do nothing, and where the caller must know
// whether a data controller answers, the default answers std::nullopt. The toolbar hooks
// ("addTouched:" and the like) are not here: a data controller declares those it implements
// in its action table (see BaseDataController).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <vector>

#include "platform/foundation/Value.h"
#include "platform/ui/UIImage.h"

class Parent;
class MenuGridData;
class DetailForm;

class DataControllerPtotocol {
public:
    virtual ~DataControllerPtotocol() = default;

    // Fills the rows when the grid loads; the node is the screen's Parent (nullptr on the
    // first screen).
    virtual void loadData(const std::shared_ptr<Parent>& parent) {}
    // The tile of a row; nullptr when the data controller makes none.
    virtual std::shared_ptr<MenuGridData> getMenuGridData(std::uint64_t row) { return nullptr; }
    // A tap on a row's disclosure control, and on the row itself.
    virtual void tapOnDisclosure(std::uint64_t row) {}
    virtual void tapOnItem(std::uint64_t row) {}
    virtual void searchData(const std::string& text) {}
    // "First", "Next", "Previous" or "Laset"; true when a load was started.
    virtual bool navigatePage(const std::string& paging) { return false; }
    // The screen's title; std::nullopt keeps the description's.
    virtual std::optional<std::string> getTitle() { return std::nullopt; }
    // The table picker chose a table of a multi-table answer.
    virtual void selectTable(std::uint64_t index) {}

    // ----- Editing rows -----

    // True when the selected row was deleted.
    virtual bool deleteRow() { return false; }
    virtual void editRow() {}
    virtual void addRow() {}
    // A form's synchronous save of the edited row; true when it was saved.
    virtual bool saveRow(const Value& row) { return false; }
    // A form's asynchronous save: the data controller tells the form when it is done.
    virtual void saveRow(const Value& row, const std::shared_ptr<DetailForm>& sender) {}
    // Where the row an add made sits once the rows have loaded again: its index, or -1 for no
    // selection. std::nullopt lets the grid take the last row, where an appended row lands.
    virtual std::optional<std::int64_t> rowAfterAdd() { return std::nullopt; }
    // A fresh row for a form that goes on adding; Nil when there is none.
    virtual Value getnewRow() { return Value(); }
    // Called with the row about to be edited.
    virtual void beforeEdit(const Value& row) {}
    // False forbids deletion, silently.
    virtual bool canDelete() { return true; }
    // The question asked before deleting; std::nullopt asks the usual one.
    virtual std::optional<std::string> deleteMessage() { return std::nullopt; }
    // Logs on with a saved-server row.
    virtual void getToken(const Value& row) {}

    // The image name of a bridge row's tile; std::nullopt when the data controller has none.
    virtual std::optional<std::string> getImage() { return std::nullopt; }
    // Redraw the grid, or reload the whole screen.
    virtual void refreshGrid() {}
    virtual void refreshView() {}

    // ----- What the tiles ask -----

    // The tile buttons the rows offer (see RowViewContoller::tilesButtons); std::nullopt: none.
    virtual std::optional<std::int8_t> tilesButtons() { return std::nullopt; }
    // A row's picture made at run time; std::nullopt when the data controller makes none (a
    // nullptr answer shows no picture).
    virtual std::optional<UIImagePtr> getDynamicUIImage(std::uint64_t row) { return std::nullopt; }
    // A row's image name in place of its tile's; std::nullopt keeps the tile's.
    virtual std::optional<std::string> getDynamicImage(std::uint64_t row) { return std::nullopt; }
    // Whether getDynamicImage is answered (the column grids then ask every row for its image).
    virtual bool implementsGetDynamicImage() const { return false; }
    // ----- What the column grids of a data controller's own columns ask -----

    // The captions, in display order; a caption starting "QDGUDP" marks an image column.
    virtual std::vector<std::string> columnHeaders() { return {}; }
    // One width in points per caption.
    virtual std::vector<double> columnWidths() { return {}; }
    // The row's values, one per caption, in caption order.
    virtual Array columnValues(std::uint64_t row) { return {}; }
    // The caption of that column was tapped.
    virtual void headerLabelTouched(std::uint64_t column) {}

    // The search bar's bookmark button was tapped.
    virtual void searchBarBookmarkClicked() {}
    // The bookmark's images, normal then selected; empty keeps the bar's own.
    virtual std::vector<std::string> searchbarBookmarkImage() { return {}; }
};
