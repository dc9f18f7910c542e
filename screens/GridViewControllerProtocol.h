#pragma once

// What a data controller may ask of the grid screen that shows its rows, beyond what every
// screen offers it (DataControllerHost): the selection and the page size, a node for a child,
// redrawing after a load, the grid's own form and row detail, a menu from a toolbar button, its
// search bar, the other row view, a child screen of any id, and a further level of a file
// browser. The grid screen adopts it, and with it the roles of its pager (PagingProtocol) and
// of its add/edit/delete menu (AddEditDeleteProtocol).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Class.h"
#include "platform/foundation/Value.h"

class FileBrowserDialog;
class MenuItem;
class Parent;
class ResponseRow;
class RowViewContoller;

class GridViewControllerProtocol {
public:
    virtual ~GridViewControllerProtocol() = default;

    // ----- Rows -----

    // The selected row of the data controller's current rows; -1 when none is.
    virtual std::int64_t selectedRow() const = 0;
    virtual void setSelectedRow(std::int64_t row) = 0;
    // Rows per page of a bridge request, as the row view draws them; -1 asks for all rows.
    virtual std::int64_t pageSize() const = 0;
    // Whether the row view is an instance of that class or of a subclass of it.
    virtual bool isRowViewKindOf(const Class<RowViewContoller>& rowView) const = 0;
    // A node for this screen, its selected row as data (Nil with none), for a child to open.
    virtual std::shared_ptr<Parent> createParent() = 0;
    // The data controller's rows changed after a load: select, redraw, show the page.
    virtual void afterLoad() = 0;
    // Redraws the rows as they are.
    virtual void refreshGrid() = 0;
    // Replaces the row view with one of that class, keeping the selected row.
    virtual void changeRowViewController(const Class<RowViewContoller>& rowView) = 0;
    // The widths by column Name the row view laid the columns out with; std::nullopt when it
    // lays out no columns, or has not measured them yet.
    virtual std::optional<Dictionary> laidOutColumnWidths() const { return std::nullopt; }

    // ----- What it may be asked -----

    // The screen's add and edit form for the object (a new one, or the selected row).
    virtual void ShowDetail(const Value& object) = 0;
    // The read-only detail of a response row.
    virtual void ShowRowDetail(const std::shared_ptr<ResponseRow>& row) = 0;
    // A menu of the entries in a popup from the toolbar button of that id.
    virtual void showMenuPopup(std::vector<std::shared_ptr<MenuItem>> items, std::int64_t buttonId,
                               bool closesOnChoice = false) = 0;
    virtual void showHideSearchBar() = 0;
    // Opens that screen as this one's child through the segue.
    virtual void showScreen(const std::string& screenId, const std::string& segue) = 0;
    // The selected row (a folder) as a further level of a file browser: a file dialog on this
    // grid's node for the row and the screen of that id, titled (an empty title leaves the
    // level's own), set up by `configure` before it shows, and pushed on this grid's
    // navigation stack. nullptr, after telling the user, when the dialog cannot be made.
    virtual std::shared_ptr<FileBrowserDialog> openFileBrowserLevel(const std::string& screenId, const std::string& title,
                                                                    const std::function<void(FileBrowserDialog&)>& configure) = 0;
};
