#pragma once

// A search over a screen's rows: it shows the rows that pass a test, and keeps the test while
// the search is applied so that rows that replace them (a later page, a reload) are searched
// too. The rows, the rows found and whether a search is applied stay the data controller's,
// which owns the search; the grid may end a search by clearing that flag. Main queue only.

#include <functional>
#include <string>

#include "platform/foundation/Value.h"

class BaseDataController;

class RowSearch {
public:
    // True for a row that the search keeps.
    using Block = std::function<bool(const Value& row)>;

    // A bridge row with a cell that contains the text, case and accents aside: every cell,
    // hidden columns too, a number by its text. Any other row fails.
    static Block anyCellContains(const std::string& text);
    // A tile whose text contains the text, case and accents aside. Any other row fails.
    static Block tileTextContains(const std::string& text);

    explicit RowSearch(BaseDataController& data) : data_(data) {}
    RowSearch(const RowSearch&) = delete;
    RowSearch& operator=(const RowSearch&) = delete;

    // Applies the search: the rows found are the rows that pass the block.
    void start(Block block);
    // Every row is shown again.
    void end();
    // The rows were replaced: while the search is applied, the rows found are searched anew.
    void rowsReplaced();

private:
    BaseDataController& data_;
    Block block_;
};
