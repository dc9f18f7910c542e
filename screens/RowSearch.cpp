/*
 * Filters a data controller's rows through a stored test and hands the matches back to it as its
 * search rows. start stores the block and raises the flag before it calls rowsReplaced, which does
 * nothing unless both are set.
 */
#include "screens/RowSearch.h"

#include "bridge/ResponseRow.h"
#include "platform/store/StringSearch.h"
#include "screens/BaseDataController.h"
#include "screens/MenuGridData.h"

RowSearch::Block RowSearch::anyCellContains(const std::string& text) {
    // The needle is folded once, when the block is made, and kept in it instead of being folded
    // again for each row.
    return [needle = foldForComparison(text, caseAndDiacriticInsensitive)](const Value& row) {
        auto responseRow = row.asObjectOf<ResponseRow>();
        if (!responseRow) return false;
        for (const ResponseRowColumn& cell : responseRow->Columns) {
            const Value& value = cell.Value;
            if (value.isString() ? containsFolded(value.asString(), needle, caseAndDiacriticInsensitive)
                                 : value.isNumber() && containsFolded(value.stringValue(), needle, caseAndDiacriticInsensitive))
                return true;
        }
        return false;
    };
}

RowSearch::Block RowSearch::tileTextContains(const std::string& text) {
    return [needle = foldForComparison(text, caseAndDiacriticInsensitive)](const Value& row) {
        auto tile = row.asObjectOf<MenuGridData>();
        return tile && containsFolded(tile->Menu, needle, caseAndDiacriticInsensitive);
    };
}

void RowSearch::start(Block block) {
    block_ = std::move(block);
    data_.setIsSearchActive(true);
    rowsReplaced();
}

// Dropping the block as well means a later rowsReplaced finds no test to run, even if the flag
// were raised again.
void RowSearch::end() {
    block_ = nullptr;
    data_.setIsSearchActive(false);
    data_.setSearchRows({});
}

void RowSearch::rowsReplaced() {
    // A search the grid ended (an emptied search bar) keeps its block but is no longer applied.
    if (!data_.isSearchActive() || !block_) return;
    // Matches keep the order of the rows. When none passes, an empty list is set and the search
    // stays active.
    Array found;
    for (const Value& row : data_.rows())
        if (block_(row)) found.push_back(row);
    data_.setSearchRows(std::move(found));
}
