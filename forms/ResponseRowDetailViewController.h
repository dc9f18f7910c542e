#pragma once

// The read-only detail of one bridge row: one row per shown column, the header as title and
// the value beside it, or under it as a text block when the two do not fit the grid's width
// together or the value has lines of its own. Built by its class method alone; it has no
// Save button.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bridge/ResponseColumn.h"
#include "bridge/ResponseRow.h"
#include "forms/QuickDetailViewController.h"

class ResponseRowDetailViewController : public QuickDetailViewController {
public:
    std::string className() const override { return "ResponseRowDetailViewController"; }

    // The tree of the row's shown columns (neither "QDGUDP" image columns nor those whose
    // Hide is not "N"), in column order, titled `title` or "Detail". Values are trimmed of
    // spaces and tabs; a column without a cell in the row shows an empty value. Widths are
    // measured in the grid's DetailRowLabelFont against the grid's view width.
    static FormRootElementPtr createResponseRowDetailWithTitle(const std::optional<std::string>& title,
                                                               const std::vector<ResponseColumnPtr>& Columns,
                                                               const ResponseRowPtr& ResponseRow,
                                                               const std::shared_ptr<BaseViewController>& parentController);
};
