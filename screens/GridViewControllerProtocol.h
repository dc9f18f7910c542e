#pragma once

// What a data controller asks of the grid screen that shows its rows, beyond what every
// screen controller offers (its description, Parent node and refresh flag: BaseViewController).
// The grid host adopts it; the data controller reaches it through its view controller.

#include <cstdint>
#include <memory>

#include "platform/foundation/Class.h"

class Parent;
class RowViewContoller;

class GridViewControllerProtocol {
public:
    virtual ~GridViewControllerProtocol() = default;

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
};
