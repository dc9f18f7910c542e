// Tile row views and the column grids' layout: how many tiles stand in a line and how wide,
// what a reused cell shows (image, text, disclosure, tile buttons), what tapping the tile
// buttons and the disclosure does, the page size, and the pinned header of GridFlowLayout.

#include <gtest/gtest.h>

#include "platform/dispatch/TestClock.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "screens/GridFlowLayout.h"
#include "screens/ListSelectRowViewController.h"
#include "toolkit/DisclosureView.h"
#include "toolkit/TilesButtonView.h"
#include "tests/screens/GridTesting.h"

namespace {

// Checks tile geometry and behaviour on a live grid by finding subviews through their tags: 4000
// for the image, 3000 for the text, 2000 for the disclosure, 2002 and 2001 for the tile buttons.
// Most tests put rows into the static fields of TileData, show a grid through the driver, act on
// it, then look the cell up again and compare frames and recorded calls. The static rows must be
// set before the grid is shown or refreshed. The layout tests at the end swap in a row controller
// of fixed size, so header and row positions come out in round numbers.
class RowViews : public GridScreenTest {
protected:
    // A tile grid whose view is that wide, off screen.
    MainCollectionViewControllerPtr gridOfWidth(double width) {
        auto grid = std::make_shared<MainCollectionViewController>();
        grid->setScreen(tileScreen());
        grid->view()->setFrame(CGRectMake(0, 0, width, 600));
        return grid;
    }
    static GenericRowViewController& tiles(const MainCollectionViewControllerPtr& grid) {
        // The cast is to a reference, so a grid with another kind of row controller throws
        // std::bad_cast here instead of handing back a null to go wrong later.
        return dynamic_cast<GenericRowViewController&>(*grid->rowViewContoller());
    }
    template <class T>
    static T* tagged(UIView* content, std::int64_t tag) {
        // Null means there is no content, no view with that tag, or a view of another type. Tests
        // use that null to assert that a control is absent.
        return content ? dynamic_cast<T*>(content->viewWithTag(tag)) : nullptr;
    }
};

using TileColumns = RowViews;

// TileColumns is only another name for the RowViews fixture, which lets these checks run as a
// suite of their own.
TEST_F(TileColumns, CountFollowsTheWidth) {
    UIDriver driver("ipad");
    const struct {
        double width;
        // The widths lie on both sides of each change in the count: 620 gives one column and 768
        // two, 950 still two and 1024 three. A width as small as 299 still gives one column, not
        // zero.
        std::uint64_t columns;
    } cases[] = {{768, 2}, {1024, 3}, {950, 2}, {620, 1}, {299, 1}, {1300, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        auto grid = gridOfWidth(c.width);
        EXPECT_EQ(tiles(grid).dynamicColumns(), c.columns);
        EXPECT_EQ(tiles(grid).ipadcolumns(), c.columns);
    }

    // The width at 1024: three columns, then the four the data controller chooses.
    auto grid = gridOfWidth(1024);
    // The sizes are compared exactly, so the expected width takes the same rounding to float: 964
    // / 3 has no exact binary form. The 964 is 1024 less 60, which fits four gaps of 15 around
    // three columns.
    EXPECT_EQ(tiles(grid).getRowSize(), (CGSize{double(float(964.0 / 3)), 50}));
    EXPECT_NEAR(tiles(grid).getRowSize().width, 321.333, 0.001);
    // A count set on the data controller wins over the one worked out from the width. Four tiles
    // of 237.25 take 949 of the 1024 points, leaving 75, or five gaps of 15; 237.25 is exact in
    // float and needs no rounding.
    grid->dataController()->setIpadColumns(4);
    EXPECT_EQ(tiles(grid).ipadcolumns(), 4u);
    EXPECT_EQ(tiles(grid).getRowSize(), (CGSize{237.25, 50}));
}

TEST_F(RowViews, OnAPhoneATileFillsTheWidth) {
    UIDriver driver("iphone");
    auto grid = gridOfWidth(375);
    // One tile to a line: 375 less a spacing of 10 on either side leaves 355.
    EXPECT_EQ(tiles(grid).getRowSize(), (CGSize{355, 50}));
    EXPECT_EQ(tiles(grid).getSpacing(), 10);
}

TEST_F(RowViews, ReusedCellsShowOnlyTheirOwnRow) {
    UIDriver driver("ipad");
    TileData::tiles = {{"With image", "add"}, {"Plain", ""}};
    auto grid = showMain(driver, tileScreen());
    // The frames below are all expressed through the real tile width, so they hold whatever width
    // the driver's screen gives the grid.
    const double w = tiles(grid).getRowSize().width;

    UIView* first = content(grid, 0);
    ASSERT_TRUE(first);
    auto* image = tagged<UIImageView>(first, 4000);
    ASSERT_TRUE(image);
    // The image is a 50-point square at the left edge, and the text starts one point after it, at
    // 51. In a tile 300 wide the text would span 51 to 250 and the disclosure 250 to 300.
    EXPECT_EQ(image->frame(), CGRectMake(0, 0, 50, 50));
    EXPECT_TRUE(image->image());
    // With the disclosure the text stops 50 points before the tile's right edge.
    EXPECT_EQ(tagged<UILabel>(first, 3000)->frame(), CGRectMake(51, 0, w - 51 - 50, 50));
    EXPECT_EQ(tagged<DisclosureView>(first, 2000)->frame(), CGRectMake(w - 50, 0, 50, 50));
    UIView* second = content(grid, 1);
    EXPECT_EQ(tagged<UILabel>(second, 3000)->frame(), CGRectMake(0, 0, w - 50, 50));
    EXPECT_FALSE(tagged<UIImageView>(second, 4000));

    // The first cell now shows the plain row: no image left over under its text.
    TileData::tiles = {{"Plain", ""}, {"With image", "add"}};
    // The two rows have changed places, so the refresh makes a cell that had an image show a row
    // without one, and the other way round.
    grid->refreshView();
    driver.settle();
    first = content(grid, 0);
    EXPECT_EQ(tagged<UILabel>(first, 3000)->text(), "Plain");
    EXPECT_EQ(tagged<UILabel>(first, 3000)->frame(), CGRectMake(0, 0, w - 50, 50));
    auto* leftOver = tagged<UIImageView>(first, 4000);
    // Taking the image view out of the cell and hiding it are both accepted; what counts is that
    // no picture shows beside the plain text.
    EXPECT_TRUE(!leftOver || leftOver->isHidden());
    EXPECT_EQ(driver.viewWithText("Plain")->frame().origin.x, 0);

    // Four columns make narrower tiles: the reused labels and controls follow.
    grid->dataController()->setIpadColumns(4);
    grid->refreshGrid();
    driver.settle();
    const double narrow = tiles(grid).getRowSize().width;
    // If the screen already had four columns the tiles would keep their width and the frame checks
    // after this would prove nothing, so the test stops here in that case.
    ASSERT_LT(narrow, w);
    second = content(grid, 1);
    EXPECT_EQ(tagged<UILabel>(second, 3000)->frame(), CGRectMake(51, 0, narrow - 51 - 50, 50));
    EXPECT_EQ(tagged<DisclosureView>(second, 2000)->frame(), CGRectMake(narrow - 50, 0, 50, 50));
}

// With neither image nor disclosure nothing is held back from the text, so its width equals the
// tile's. The disclosure view is not merely hidden: the cell has no view tagged 2000.
TEST_F(RowViews, WithoutDisclosureTheTextRunsToTheEdge) {
    UIDriver driver("ipad");
    TileData::tiles = {{"Alone", ""}};
    auto grid = showMain(driver, tileScreen(false));
    UIView* cell = content(grid, 0);
    EXPECT_EQ(tagged<UILabel>(cell, 3000)->frame().size.width, tiles(grid).getRowSize().width);
    EXPECT_FALSE(cell->viewWithTag(2000));
}

TEST_F(RowViews, ADynamicImageOfNilKeepsTheTilesOwn) {
    UIDriver driver("ipad");
    TileData::tiles = {{"One", "add"}, {"Two", "add"}};
    // Both rows name "add" as their own image. Row 0 has an entry without a value and must keep
    // it, while row 1 has "delete", which must replace it.
    TileData::dynamicImages = {{0, std::nullopt}, {1, std::string("delete")}};
    auto grid = showMain(driver, tileScreen());
    auto* own = tagged<UIImageView>(content(grid, 0), 4000);
    auto* dynamic = tagged<UIImageView>(content(grid, 1), 4000);
    ASSERT_TRUE(own && dynamic);
    EXPECT_TRUE(samePicture(own->image(), themedimageNamed("add")));
    EXPECT_TRUE(samePicture(dynamic->image(), themedimageNamed("delete")));
    // The two pictures must also differ, otherwise a comparison that accepts everything would let
    // the checks above pass.
    EXPECT_FALSE(samePicture(own->image(), dynamic->image()));
}

TEST_F(RowViews, SwipesShowAndHideTheTileButtons) {
    UIDriver driver("ipad");
    TileData::tiles = numberedTiles(5);
    TileData::buttons = 2;
    auto grid = showMain(driver, tileScreen());
    const CGSize size = tiles(grid).getRowSize();
    UIView* cell = content(grid, 3);
    // The buttons are not part of a fresh cell; they appear with the first swipe to the left.
    EXPECT_FALSE(tagged<TilesButtonView>(cell, 2002));

    ASSERT_TRUE(driver.swipe(cell, UISwipeGestureRecognizerDirectionLeft));
    EXPECT_TRUE(tiles(grid).editing());
    // The cell is looked up again after each swipe, because a pointer taken before it may no
    // longer be the row's content.
    cell = content(grid, 3);
    auto* remove = tagged<TilesButtonView>(cell, 2002);
    auto* edit = tagged<TilesButtonView>(cell, 2001);
    ASSERT_TRUE(remove && edit);
    const double y = (size.height - 25) / 2;
    // Both buttons are 25-point squares centred in the height. The delete button ends 5 points
    // from the right edge, and the edit button ends 10 points before it: 65 - 25 - 30 = 10.
    EXPECT_EQ(remove->frame(), CGRectMake(size.width - 30, y, 25, 25));
    EXPECT_EQ(edit->frame(), CGRectMake(size.width - 65, y, 25, 25));
    EXPECT_FALSE(remove->isHidden());
    EXPECT_EQ(remove->index(), 3u);
    EXPECT_TRUE(tagged<DisclosureView>(cell, 2000)->isHidden());
    driver.snap("tiles-swiped-ipad.png");

    ASSERT_TRUE(driver.swipe(cell, UISwipeGestureRecognizerDirectionRight));
    EXPECT_FALSE(tiles(grid).editing());
    cell = content(grid, 3);
    // Once made, the buttons stay in the cell and are hidden, so here they are found by tag and
    // asked for their state, unlike before the first swipe.
    EXPECT_TRUE(tagged<TilesButtonView>(cell, 2002)->isHidden());
    EXPECT_TRUE(tagged<TilesButtonView>(cell, 2001)->isHidden());
    EXPECT_FALSE(tagged<DisclosureView>(cell, 2000)->isHidden());
    // Tag paths pass over the hidden buttons: a script finds none to tap.
    EXPECT_FALSE(driver.viewWithTagPath("2002"));
    EXPECT_TRUE(driver.viewWithTagPath("2000"));
}

// With one button allowed, the delete button keeps the place it has beside an edit button, and the
// edit button is not created at all.
TEST_F(RowViews, ADeleteOnlyScreenOffersNoEditButton) {
    UIDriver driver("iphone");
    TileData::tiles = numberedTiles(3);
    TileData::buttons = 1;
    auto grid = showMain(driver, tileScreen());
    ASSERT_TRUE(driver.swipe(content(grid, 1), UISwipeGestureRecognizerDirectionLeft));
    UIView* cell = content(grid, 1);
    ASSERT_TRUE(tagged<TilesButtonView>(cell, 2002));
    EXPECT_EQ(tagged<TilesButtonView>(cell, 2002)->frame().origin.x, tiles(grid).getRowSize().width - 30);
    EXPECT_FALSE(tagged<TilesButtonView>(cell, 2001));
    driver.snap("tiles-swiped-iphone.png");
}

TEST_F(RowViews, ATileButtonSelectsItsRowBeforeItsActionRuns) {
    // Declared before the driver, the clock is in place when the driver is made and is destroyed
    // after it.
    TestClock clock;
    UIDriver driver("ipad");
    TileData::tiles = numberedTiles(5);
    TileData::buttons = 2;
    auto grid = showMain(driver, tileScreen());
    auto data = tileData(grid);
    ASSERT_TRUE(driver.swipe(content(grid, 1), UISwipeGestureRecognizerDirectionLeft));

    // The swipe was on row 1 but the button tapped is on row 3, so the selected row and the
    // recorded one must come from the tapped button and not from the swipe.
    ASSERT_TRUE(driver.tapView(content(grid, 3)->viewWithTag(2002)));
    EXPECT_EQ(data->removed, (std::vector<std::int64_t>{3}));
    EXPECT_EQ(grid->selectedRow(), 3);
    EXPECT_EQ(data->lastClickedButton(), 3u);
    ASSERT_TRUE(driver.tapView(content(grid, 2)->viewWithTag(2001)));
    EXPECT_EQ(data->edited, (std::vector<std::int64_t>{2}));

    // A control left on a row that is gone does nothing.
    auto* stale = tagged<TilesButtonView>(content(grid, 4), 2002);
    // Five tiles have rows 0 to 4, so 9 names no row. The tap itself still succeeds; only the list
    // of removed rows shows that nothing came of it.
    stale->setIndex(9);
    ASSERT_TRUE(driver.tapView(stale));
    EXPECT_EQ(data->removed.size(), 1u);
}

TEST_F(RowViews, TheDisclosureOpensItsRow) {
    TestClock clock;
    UIDriver driver("ipad");
    TileData::tiles = numberedTiles(4);
    auto grid = showMain(driver, tileScreen());
    auto data = tileData(grid);
    ASSERT_TRUE(driver.runScript("tap view 2000 in text \"Tile 2\""));
    EXPECT_EQ(grid->selectedRow(), 2);
    EXPECT_EQ(data->opened, (std::vector<std::uint64_t>{2}));
    // A tap on the disclosure is recorded both as opening the row and as a tap on the item, once
    // each.
    EXPECT_EQ(data->tappedItems, (std::vector<std::uint64_t>{2}));

    auto* control = tagged<DisclosureView>(content(grid, 1), 2000);
    // Four tiles end at row 3, so 4 is the first index out of range and the tap must open nothing
    // more.
    control->setIndex(4);
    ASSERT_TRUE(driver.tapView(control));
    EXPECT_EQ(data->opened.size(), 1u);
}

TEST_F(RowViews, PageSizeFollowsTheTilesPreference) {
    UIDriver driver("ipad");
    auto grid = gridOfWidth(1024);
    auto preferences = std::make_shared<Preferences>();
    delegate()->setCurrentPreferences(preferences);
    const struct {
        Value tiles;
        std::int64_t pageSize;
    } cases[] = {{Value(20), 20}, {Value(1), 1}, {Value(0), -1}, {Value(-5), -1}};
    for (const auto& c : cases) {
        // The same preferences object is changed in place, so the page size has to be read anew on
        // each call. Zero and negative values give -1, and 1 is the smallest that counts as a
        // size.
        preferences->setTiles(c.tiles);
        EXPECT_EQ(grid->pageSize(), c.pageSize) << c.tiles.stringValue();
    }
    auto chooser = std::make_shared<ListSelectRowViewController>();
    EXPECT_EQ(chooser->pageSize(), -1);
}

// GridFlowLayout in a collection view whose delegate is a grid host with rows of 200 x 40.
class GridLayout : public RowViews {
protected:
    class FixedRows : public GenericRowViewController {
    public:
        CGSize getRowSize() override { return {200, 40}; }
        std::shared_ptr<UICollectionViewLayout> collectionViewLayout() override {
            // The layout is made on the first request and kept, so later requests get the same
            // object and its prepared state.
            if (!layout()) setLayout(std::make_shared<GridFlowLayout>());
            return layout();
        }
    };
    void SetUp() override {
        RowViews::SetUp();
        // The screens name their row controller as a string, so the class must be registered
        // before grid() looks it up.
        registerClass(Class<Object>::of<FixedRows>("FixedRows"));
    }
    MainCollectionViewControllerPtr grid(UIDriver& driver, int rows) {
        TileData::tiles = numberedTiles(rows);
        auto screen = tileScreen();
        screen->rowView = Class<RowViewContoller>::named("FixedRows");
        return showMain(driver, screen);
    }
    static GridFlowLayout& layoutOf(const MainCollectionViewControllerPtr& grid) {
        return dynamic_cast<GridFlowLayout&>(*grid->gridCollectionView()->collectionViewLayout());
    }
};

TEST_F(GridLayout, WithoutRowsOnlyTheHeaderStaysWhereItIs) {
    UIDriver driver("ipad");
    auto host = grid(driver, 0);
    GridFlowLayout& layout = layoutOf(host);
    layout.prepareLayout();
    auto all = layout.layoutAttributesForElementsInRect(CGRectMake(0, 0, 1024, 2000));
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0]->representedElementKind(), UICollectionElementKindSectionHeader);
    // The header is as large as a row, so without rows the content is just its 200 x 40, and its
    // z-index stays 0 because there is nothing for it to cover.
    EXPECT_EQ(all[0]->frame(), CGRectMake(0, 0, 200, 40));
    EXPECT_EQ(all[0]->zIndex(), 0);
    EXPECT_EQ(layout.collectionViewContentSize(), (CGSize{200, 40}));
}

TEST_F(GridLayout, TheHeaderStaysOnTopUntilTheLastRowPushesItUp) {
    UIDriver driver("ipad");
    auto host = grid(driver, 30);
    GridFlowLayout& layout = layoutOf(host);
    UICollectionView& view = *host->gridCollectionView();
    layout.prepareLayout();
    // Thirty rows and the header make 31 x 40 = 1240 points. Row 0 starts below the header at 40,
    // and row 29 at 40 + 29 x 40 = 1200.
    EXPECT_EQ(layout.collectionViewContentSize(), (CGSize{200, 40 * 31}));
    EXPECT_EQ(layout.rowRects()[0], CGRectMake(0, 40, 200, 40));
    EXPECT_EQ(layout.rowRects()[29], CGRectMake(0, 1200, 200, 40));

    const struct {
        double offset;
        // The header follows the offset but stops at 1200, the top of the last row: at 1230 it
        // stays at 1200 and so slides 30 points out of sight.
        double headerY;
    } cases[] = {{0, 0}, {300, 300}, {1200, 1200}, {1230, 1200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        view.setContentOffset({0, c.offset});
        // The rect starts at the scroll offset, so at 300 it no longer meets the header's resting
        // place at the top. The header must still come first in the result, which is why the order
        // check below begins with the rows.
        auto all = layout.layoutAttributesForElementsInRect(CGRectMake(0, c.offset, 200, 400));
        ASSERT_FALSE(all.empty());
        EXPECT_EQ(all[0]->frame().origin.y, c.headerY);
        EXPECT_EQ(all[0]->zIndex(), 1024);
        // Then the rows the rect meets, in order.
        for (std::size_t i = 2; i < all.size(); ++i) EXPECT_LT(all[i - 1]->indexPath().item(), all[i]->indexPath().item());
    }
}

}  // namespace
