#pragma once

// What the explorer's data controller asks of the level it serves: where the level sits in the
// solution (the solution on the root, the row it was opened from below), the workspace, a
// deeper level for the selected row, and to load again when it next appears. Every level hands
// itself to its data controller as it makes it. Main queue only.

#include <memory>
#include <vector>

#include "Controller/VisualStudio/VisualStudioExplorerProtocol.h"
#include "bridge/ResponseColumn.h"
#include "foundation/FileInfo.h"
#include "platform/foundation/Value.h"

class SolutionExplorerLevel {
public:
    virtual ~SolutionExplorerLevel() = default;

    // The root holds the solution; the navigation stack holds one level.
    virtual bool isRootLevel() const = 0;
    // Set on the root level only.
    virtual FileInfoPtr solution() const = 0;
    // The row this level was opened from (Nil on the root) and the columns that read it.
    virtual Value openedFromRow() const = 0;
    virtual std::vector<ResponseColumnPtr> openedFromColumns() const = 0;
    // The workspace.
    virtual std::shared_ptr<VisualStudioExplorerProtocol> delegate() const = 0;
    // The selected row as a deeper level, pushed on the panel's navigation stack.
    virtual void openSelectedRow() = 0;
    // The rows are loaded again when the level next appears.
    virtual void reloadWhenShown() = 0;
};
