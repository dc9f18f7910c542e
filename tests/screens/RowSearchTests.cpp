// The search on its own, over a data controller's rows: which rows each kind of search keeps,
// and how an applied search follows rows that replace the shown ones.

#include <gtest/gtest.h>

#include "screens/BaseDataController.h"
#include "screens/MenuGridData.h"
#include "screens/RowSearch.h"
#include "tests/screens/ScreenTesting.h"

namespace {

TEST(RowSearch, EachSearchReadsOnlyItsKindOfRow) {
    const Value bridgeRow(responseRow({{1, Value("Café Noir")}, {2, Value(1233)}, {3, Value()}}));
    const Value tile(MenuGridData::initWithMenu("Ünïts", "units"));
    struct Case {
        const char* text;
        bool rowKept;   // by the bridge-row search
        bool tileKept;  // by the tile search
    };
    const std::vector<Case> cases = {
        {"cafe noir", true, false},  // case and accents aside
        {"23", true, false},         // a number by its text
        {"units", false, true},
        {"Noir Café", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const RowSearch::Block cells = RowSearch::anyCellContains(c.text);
        const RowSearch::Block tiles = RowSearch::tileTextContains(c.text);
        EXPECT_EQ(cells(bridgeRow), c.rowKept);
        EXPECT_EQ(tiles(tile), c.tileKept);
        // Each search passes over the other kind of row, and over anything else.
        EXPECT_FALSE(cells(tile));
        EXPECT_FALSE(tiles(bridgeRow));
        EXPECT_FALSE(cells(Value(c.text)));
        EXPECT_FALSE(tiles(Value(c.text)));
    }
}

// Rows that replace the shown ones (the next page) are searched while the search is applied;
// once the grid has ended it, or the search is ended, every row is shown.
TEST(RowSearch, AnAppliedSearchFollowsNewRows) {
    auto data = std::make_shared<BaseDataController>();
    RowSearch search(*data);
    const auto hasL = [](const Value& row) { return row.asString().find('l') != std::string::npos; };
    data->setRows({Value("alpha"), Value("beta"), Value("delta")});
    search.start(hasL);
    EXPECT_TRUE(data->isSearchActive());
    EXPECT_EQ(data->activeRows(), (Array{Value("alpha"), Value("delta")}));

    data->setRows({Value("gamma"), Value("lambda"), Value("kilo")});
    search.rowsReplaced();
    EXPECT_EQ(data->activeRows(), (Array{Value("lambda"), Value("kilo")}));

    data->setIsSearchActive(false);  // the grid's search bar emptied
    data->setRows({Value("lima")});
    search.rowsReplaced();
    EXPECT_FALSE(data->isSearchActive());
    EXPECT_EQ(data->activeRows(), Array{Value("lima")});

    search.start(hasL);
    search.end();
    EXPECT_FALSE(data->isSearchActive());
    EXPECT_TRUE(data->searchRows().empty());
}

}  // namespace
