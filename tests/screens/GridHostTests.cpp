// The grid host: the selection after a load (added, removed, gone), the delayed reselection
// and highlight, the page picker of paged screens, the search bar, rotation, and the busy
// state of a screen whose reply cannot be read.

#include <gtest/gtest.h>

#include "foundation/Theme.h"
#include "platform/dispatch/TestClock.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UINavigationBar.h"
#include "platform/ui/UINavigationItem.h"
#include "tests/screens/GridTesting.h"

namespace {

// Tiles that count how often the host asks them to forget what they measured.
class CountingTiles : public GenericRowViewController {
public:
    // The base's clear() is not called, so the counter shows only that the host asked; nothing
    // measured is dropped through this override.
    void clear() override { ++clears; }
    int clears = 0;
};

class GridHost : public GridScreenTest {
protected:
    void SetUp() override {
        GridScreenTest::SetUp();
        // Registered under a name because a screen record refers to its row view by class name;
        // the rotation test looks it up again with Class<RowViewContoller>::named.
        registerClass(Class<Object>::of<CountingTiles>("CountingTiles"));
    }
    // After a load with that button as the last one clicked, and that many rows.
    static void reloadAfter(const MainCollectionViewControllerPtr& grid, std::uint64_t button, int rows) {
        // The new rows and the button have to be in place before refreshView(), since the load
        // compares them with the selection and then uses the button up: the first test finds it
        // back at 0.
        TileData::tiles = numberedTiles(rows);
        grid->dataController()->setLastClickedButton(button);
        grid->refreshView();
    }
    // Empty when the row has no cell as well as when the cell has no colour, so a check on a row
    // that is not there fails as a plain mismatch instead of dereferencing null.
    static std::optional<UIColor> background(const MainCollectionViewControllerPtr& grid, std::int64_t row) {
        UIView* cell = content(grid, row);
        return cell ? cell->backgroundColor() : std::nullopt;
    }
};

// Four loads run on one grid, and each starts from the selection the step before it left. Button 1
// with 4 rows growing to 5 selects index 4, and button 3 selects nothing. Button 0 keeps the index
// only while the new rows still hold it: 3 is dropped when 2 rows remain, 1 stays.
TEST_F(GridHost, TheSelectionFollowsWhatTheLoadDid) {
    // The delay after a load passes through advance(), so the test can look at the grid before the
    // reselection and again after it without waiting.
    TestClock clock;
    UIDriver driver("ipad");
    TileData::tiles = numberedTiles(4);
    auto grid = showMain(driver, tileScreen());
    auto data = tileData(grid);

    reloadAfter(grid, 1, 5);  // added: the new last row
    EXPECT_EQ(grid->selectedRow(), 4);
    EXPECT_EQ(data->lastClickedButton(), 0u);
    EXPECT_FALSE(grid->refresh());
    // Selected and highlighted once the grid has reloaded, 0.1 s later.
    clock.advance(0.1);
    driver.settle();
    // The delayed selection also reaches the data controller, which records it as a tapped item
    // although nobody touched the tile.
    EXPECT_EQ(data->tappedItems.back(), 4u);
    EXPECT_EQ(background(grid, 4), std::optional<UIColor>(delegate()->currentStyle()->RowHighLightColor()));
    // Row 3 was the last row before the load; its plain colour shows that the highlight went to
    // the new last row and not to the old one.
    EXPECT_EQ(background(grid, 3), std::optional<UIColor>(delegate()->currentStyle()->MetroRowBackColor()));

    reloadAfter(grid, 3, 4);  // removed: nothing
    EXPECT_EQ(grid->selectedRow(), -1);

    grid->setSelectedRow(3);
    reloadAfter(grid, 0, 2);  // the selected row is gone
    EXPECT_EQ(grid->selectedRow(), -1);

    grid->setSelectedRow(1);
    reloadAfter(grid, 0, 2);  // still there
    EXPECT_EQ(grid->selectedRow(), 1);
}

// The clock is not advanced between a tap and its checks, unlike after a load, where the highlight
// is checked 0.1 s later. The second tap shows that the highlight moves: row 1 has to return to
// the plain colour when row 2 takes it.
TEST_F(GridHost, TappingARowSelectsAndHighlightsIt) {
    TestClock clock;
    UIDriver driver("iphone");
    TileData::tiles = numberedTiles(3);
    auto grid = showMain(driver, tileScreen(false));
    auto data = tileData(grid);
    ASSERT_TRUE(driver.tap("Tile 1"));
    EXPECT_EQ(grid->selectedRow(), 1);
    EXPECT_EQ(data->tappedItems, (std::vector<std::uint64_t>{1}));
    EXPECT_EQ(background(grid, 1), std::optional<UIColor>(delegate()->currentStyle()->RowHighLightColor()));

    ASSERT_TRUE(driver.tap("Tile 2"));
    EXPECT_EQ(grid->selectedRow(), 2);
    EXPECT_EQ(background(grid, 1), std::optional<UIColor>(delegate()->currentStyle()->MetroRowBackColor()));
    EXPECT_EQ(background(grid, 2), std::optional<UIColor>(delegate()->currentStyle()->RowHighLightColor()));
}

// The picker needs three things at once: button 7 among the screen's buttons, no top toolbar, and
// a table with pages. Each case after the first takes away just one of them. Pages count from 1
// and picker items from 0, so page 3 of 10 gives ten items with item 2 selected.
TEST_F(GridHost, OnlyPagedScreensShowThePagePicker) {
    UIDriver driver("ipad");
    TileData::tiles = numberedTiles(3);
    const struct {
        const char* name;
        std::vector<std::uint32_t> buttons;
        bool topButtons;
        std::optional<std::pair<std::uint64_t, std::uint64_t>> pages;
        std::optional<std::int64_t> shownItem;  // none: no picker
    } cases[] = {
        {"page 3 of 10", {7, 4}, false, std::pair<std::uint64_t, std::uint64_t>{3, 10}, 2},
        {"no pages", {7, 4}, false, std::pair<std::uint64_t, std::uint64_t>{0, 0}, std::nullopt},
        {"no table", {7, 4}, false, std::nullopt, std::nullopt},
        {"no search button", {4}, false, std::pair<std::uint64_t, std::uint64_t>{3, 10}, std::nullopt},
        {"a top toolbar", {7, 4}, true, std::pair<std::uint64_t, std::uint64_t>{3, 10}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The pages are static and outlive a round, so each case sets its own before showMain()
        // loads the grid.
        TileData::pages = c.pages;
        auto screen = tileScreen();
        screen->buttonBits = BitManager::createButtonVector(c.buttons);
        if (c.topButtons) screen->topButtonBits = BitManager::createButtonVector({12});
        auto grid = showMain(driver, screen);
        if (!c.shownItem) {
            EXPECT_FALSE(grid->pagePicker());
            continue;
        }
        ASSERT_TRUE(grid->pagePicker());
        EXPECT_EQ(grid->pagePicker()->frame().size, (CGSize{60, 25}));
        EXPECT_EQ(grid->pagePicker()->itemCount(), 10);
        EXPECT_EQ(grid->pagePicker()->selectedItem(), *c.shownItem);
        ASSERT_TRUE(grid->navigationItem()->rightBarButtonItem());
        // The picker is the custom view of the bar button item, so the two have to go together: an
        // item left behind would keep a dead picker in the bar.
        EXPECT_EQ(grid->navigationItem()->rightBarButtonItem()->customView(), grid->pagePicker());

        // The next load reports no pages: the picker goes.
        TileData::pages = {{0, 0}};
        grid->refreshView();
        EXPECT_FALSE(grid->pagePicker());
        EXPECT_FALSE(grid->navigationItem()->rightBarButtonItem());
    }
}

// "alp" matches "Alpha" and "Alphabet", which are rows 0 and 1 of the result but rows 0 and 3 of
// the full list. The tapped row 1 therefore has to be found again by its data and become 3 when
// the search ends.
TEST_F(GridHost, ClearingTheSearchKeepsTheSameRowSelected) {
    TestClock clock;
    UIDriver driver("ipad");
    TileData::tiles = {{"Alpha", ""}, {"Beta", ""}, {"Gamma", ""}, {"Alphabet", ""}, {"Delta", ""}};
    auto grid = showMain(driver, tileScreen(false));
    auto data = tileData(grid);

    ASSERT_TRUE(driver.tapView(grid->searchBar()->searchField()));
    ASSERT_TRUE(driver.type("alp"));
    EXPECT_EQ(data->count(), 2u);
    EXPECT_EQ(grid->selectedRow(), -1);
    ASSERT_TRUE(driver.tap("Alphabet"));
    EXPECT_EQ(grid->selectedRow(), 1);

    // Cancel: every row again, and "Alphabet" still the selected one, not "Beta".
    ASSERT_TRUE(driver.tap("Cancel"));
    EXPECT_FALSE(data->isSearchActive());
    EXPECT_EQ(data->count(), 5u);
    EXPECT_EQ(grid->selectedRow(), 3);
    // The highlight is checked after the same 0.1 s as after a load; the selected index is already
    // right before that.
    clock.advance(0.1);
    driver.settle();
    EXPECT_EQ(background(grid, 3), std::optional<UIColor>(delegate()->currentStyle()->RowHighLightColor()));
    EXPECT_EQ(background(grid, 1), std::optional<UIColor>(delegate()->currentStyle()->MetroRowBackColor()));
    EXPECT_TRUE(driver.viewWithText("Gamma"));

    // A selection that the search's result does not hold ends as none.
    ASSERT_TRUE(driver.tapView(grid->searchBar()->searchField()));
    ASSERT_TRUE(driver.type("delta"));
    // The result of "delta" is a single row, so 4 lies outside it. It would be a valid index in
    // the full list, where "Delta" itself stands, which shows that the index is read against the
    // result and not carried over.
    grid->setSelectedRow(4);
    ASSERT_TRUE(driver.tap("Cancel"));
    EXPECT_EQ(grid->selectedRow(), -1);
}

TEST_F(GridHost, RotatingClearsTheHeadersAndRedraws) {
    UIDriver driver("ipad");
    TileData::tiles = numberedTiles(6);
    auto screen = tileScreen();
    screen->rowView = Class<RowViewContoller>::named("CountingTiles");
    auto grid = showMain(driver, screen);
    // The cast to a reference throws if the host built another class, so the test cannot go on
    // counting on the wrong object.
    auto& tiles = dynamic_cast<CountingTiles&>(*grid->rowViewContoller());
    const double landscapeWidth = content(grid, 0)->frame().size.width;
    // The first layout may have asked for a clear already, so only the growth across the turn
    // counts.
    const int clearsBefore = tiles.clears;

    UIDevice::currentDevice().setOrientation(UIInterfaceOrientation::Portrait);
    driver.settle();
    EXPECT_GT(tiles.clears, clearsBefore);
    // Two columns of the narrower width now.
    EXPECT_EQ(tiles.dynamicColumns(), 2u);
    EXPECT_EQ(content(grid, 0)->frame().size.width, tiles.getRowSize().width);
    EXPECT_NE(content(grid, 0)->frame().size.width, landscapeWidth);
    // The device is shared by the tests of the process, so its orientation is turned back before
    // this one ends.
    UIDevice::currentDevice().setOrientation(UIInterfaceOrientation::LandscapeRight);
    driver.settle();
}

// The landscape screen is 812 wide with an inset of 44 at each side, so the grid spans 44 to 768
// and the first tile starts at 44 + 10 = 54. An inset applied twice would put it at 98.
TEST_F(GridHost, OnANotchedPhoneOpenedSidewaysTheTilesStandInTheSafeAreaOnceAsAfterTurning) {
    UIDriver driver("iphone-notch");
    UIDevice::currentDevice().setOrientation(UIInterfaceOrientation::LandscapeRight);
    driver.settle();
    const CGRect screen = driver.window().bounds();
    ASSERT_EQ(screen.size.width, 812);
    TileData::tiles = numberedTiles(4);
    // Where the tiles stand on the screen: the first tile's left edge, the right edge of the
    // widest row.
    auto tileEdges = [&](const MainCollectionViewControllerPtr& grid) {
        // The start values give way to the first tile found. With no tile on show they stay, and
        // the check for 54 fails.
        double left = 1e9, right = 0;
        for (std::int64_t row = 0; row < 4; ++row) {
            UIView* tile = content(grid, row);
            if (!tile) continue;
            const CGRect frame = tile->convertRectToView(tile->bounds(), nullptr);
            left = std::min(left, CGRectGetMinX(frame));
            right = std::max(right, CGRectGetMaxX(frame));
        }
        return std::pair{left, right};
    };
    auto root = showMain(driver, tileScreen());
    // The first screen, and one opened on it (sliding in, as a tap on a tile opens it).
    auto child = std::make_shared<MainCollectionViewController>();
    child->setScreen(tileScreen());
    navigation->pushViewController(child, true);
    driver.settle();
    // The pushed screen comes first because it is on top; the round for the first screen pops it
    // before measuring.
    for (const auto& [name, grid] : {std::pair{"opened", MainCollectionViewControllerPtr(child)}, std::pair{"first", root}}) {
        if (grid == root) {
            navigation->popViewControllerAnimated(false);
            driver.settle();
        }
        const auto [left, right] = tileEdges(grid);
        EXPECT_DOUBLE_EQ(left, 44 + 10) << name << ": one inset and the tiles' spacing";
        EXPECT_LE(right, screen.size.width - 44) << name << ": the disclosure arrows stay clear of the corner";
        const CGRect frame = grid->gridCollectionView()->convertRectToView(grid->gridCollectionView()->bounds(), nullptr);
        EXPECT_DOUBLE_EQ(CGRectGetMinX(frame), 44) << name;
        EXPECT_DOUBLE_EQ(CGRectGetMaxX(frame), screen.size.width - 44) << name;
        if (grid == root) driver.snap("grid-notch-landscape.png");
        // Turning the phone and back leaves the tiles where they were.
        UIDevice::currentDevice().setOrientation(UIInterfaceOrientation::Portrait);
        driver.settle();
        UIDevice::currentDevice().setOrientation(UIInterfaceOrientation::LandscapeRight);
        driver.settle();
        // Both edges must come back exactly, so an inset that is added again with each turn would
        // show here.
        EXPECT_EQ(tileEdges(grid), (std::pair{left, right})) << name;
    }
    UIDevice::currentDevice().setOrientation(UIInterfaceOrientation::Portrait);
}

TEST_F(GridHost, AReplyThatCannotBeReadLeavesTheScreenUsable) {
    UIDriver driver("ipad");
    // The reply claims success, but its table has a name and nothing else, so the failure comes
    // from reading it and not from the connection.
    bridge.setOverride(FakeBridge::Override{.body = R"({"Success":true,"Tables":[{"Name":"T"}]})"});
    auto screen = tablesScreen();
    screen->rowView = Class<RowViewContoller>::named("GenericRowViewController");
    auto grid = showMain(driver, screen, databasesNode());
    ASSERT_TRUE(runUntil([&] { return !alerts().empty(); }));
    driver.settle();
    // The failure has to undo everything the request set up. A count stuck above zero would keep
    // the indicator up, and bars left disabled would leave no way off the screen.
    EXPECT_EQ(grid->hudCount(), 0u);
    EXPECT_FALSE(grid->HUD());
    EXPECT_TRUE(navigation->navigationBar()->isUserInteractionEnabled());
    EXPECT_TRUE(navigation->toolbar()->isUserInteractionEnabled());
    EXPECT_EQ(alerts().size(), 1u);
}

}  // namespace
