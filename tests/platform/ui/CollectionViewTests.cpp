/*
 * Runs a collection view in a simulated window and checks cell reuse, reloads, selection, the flow
 * layout's arithmetic, section headers, a custom layout, batch updates and scrolling to an item.
 * Most tests fill the shared data source first and then call the fixture's make(), which registers
 * the classes, attaches the source and lays out at once, so data and layout settings must be ready
 * before it. During layout the view asks the source for counts, sizes and cells; the tests then
 * read back titles, frames, recorded delegate calls or pixels. After a later change to the data, a
 * test has to announce it with a reload or an update.
 */
#include <gtest/gtest.h>

#include "platform/dispatch/TestClock.h"
#include "platform/foundation/NSException.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/UICollectionView.h"
#include "platform/ui/UICollectionViewFlowLayout.h"
#include "platform/ui/UILabel.h"
#include "tests/support/RunLoopTesting.h"
#include "tests/support/ui/UIDriver.h"

namespace {

// Shared by cells and headers, so one lookup by tag works for both. It must not be 0, the tag a
// UIKit view has by default, or the lookup would match views that hold no title.
constexpr std::int64_t kTitleTag = 7;

// A cell that counts its instances, the way a leak of cells would show.
class CountedCell : public UICollectionViewCell {
public:
    // Cells that exist now, whether on screen or waiting for reuse; the destructor lowers it. The
    // next counter only grows, so it tells reuse apart from building and destroying a cell per
    // item.
    static inline int live = 0;
    static inline int made = 0;
    explicit CountedCell(CGRect frame = CGRectZero) : UICollectionViewCell(frame) {
        setBackgroundColor(UIColor::colorWithWhite(0.9, 1));
        ++live;
        ++made;
    }
    ~CountedCell() override { --live; }
};

class HeaderView : public UICollectionReusableView {
public:
    // The label is built with the header, so any dequeued header already has it. The data source
    // relies on this when it uses the lookup's result without a null check.
    HeaderView() {
        auto label = std::make_shared<UILabel>(CGRectMake(0, 0, 300, 20));
        label->setTag(kTitleTag);
        addSubview(label);
    }
};

// Items are texts; the cell's label is found by its tag and made only when missing, as the
// screens do with reused cells.
class Items : public UICollectionViewDelegateFlowLayout, public UICollectionViewDataSource {
public:
    // The outer index is the section, the inner one the item. Indexes are not checked on reading,
    // so the view may only ask for paths within the counts reported from here.
    std::vector<std::vector<std::string>> sections;
    // Selection calls in the order they arrive, as "select 4" or "deselect 1". The section is left
    // out, so the entries are only unambiguous with a single section.
    std::vector<std::string> calls;
    std::optional<CGSize> fixedSize;
    std::map<NSIndexPath, CGSize> sizes;

    static std::vector<std::string> numbered(const std::string& prefix, int count) {
        std::vector<std::string> out;
        for (int i = 0; i < count; ++i) out.push_back(prefix + std::to_string(i));
        return out;
    }

    std::int64_t numberOfSectionsInCollectionView(UICollectionView&) override { return std::int64_t(sections.size()); }
    std::int64_t numberOfItemsInSection(UICollectionView&, std::int64_t s) override { return std::int64_t(sections[std::size_t(s)].size()); }
    UICollectionViewCellPtr cellForItemAtIndexPath(UICollectionView& view, const NSIndexPath& path) override {
        auto cell = view.dequeueReusableCellWithReuseIdentifier("Cell", path);
        auto label = dynamic_cast<UILabel*>(cell->contentView()->viewWithTag(kTitleTag));
        if (!label) {
            auto made = std::make_shared<UILabel>(CGRectMake(0, 0, 90, 30));
            made->setTag(kTitleTag);
            cell->contentView()->addSubview(made);
            // The raw pointer stays valid after the block because the content view keeps its new
            // subview alive.
            label = made.get();
        }
        // Set on every call, not just for a new label: a reused cell still carries the text of the
        // item it showed before.
        label->setText(sections[std::size_t(path.section())][std::size_t(path.item())]);
        return cell;
    }
    UICollectionReusableViewPtr viewForSupplementaryElementOfKind(UICollectionView& view, const std::string& kind,
                                                                  const NSIndexPath& path) override {
        auto header = view.dequeueReusableSupplementaryViewOfKind(kind, "Header", path);
        static_cast<UILabel*>(header->viewWithTag(kTitleTag))->setText("Section " + std::to_string(path.section()));
        return header;
    }
    // A size listed for the item wins, then the common size. With neither, the empty result leaves
    // the choice to the layout's own item size.
    std::optional<CGSize> sizeForItemAtIndexPath(UICollectionView&, UICollectionViewLayout&, const NSIndexPath& path) override {
        auto it = sizes.find(path);
        if (it != sizes.end()) return it->second;
        return fixedSize;
    }
    void didSelectItemAtIndexPath(UICollectionView&, const NSIndexPath& path) override {
        calls.push_back("select " + std::to_string(path.item()));
    }
    void didDeselectItemAtIndexPath(UICollectionView&, const NSIndexPath& path) override {
        calls.push_back("deselect " + std::to_string(path.item()));
    }
};

std::string titleOf(const UICollectionViewCellPtr& cell) {
    auto label = cell ? dynamic_cast<UILabel*>(cell->viewWithTag(kTitleTag)) : nullptr;
    return label ? label->text() : "<none>";
}

// The item comes first and the section second: item(0, 1) is the first item of section 1.
NSIndexPath item(std::int64_t i, std::int64_t s = 0) { return NSIndexPath::indexPathForItem(i, s); }

class CollectionViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = std::make_shared<UIViewController>();
        driver.setRoot(root);
        // The counters are static and would otherwise carry over from the test before.
        CountedCell::live = CountedCell::made = 0;
        items = std::make_shared<Items>();
        layout = std::make_shared<UICollectionViewFlowLayout>();
    }

    // Uses whatever the layout member holds at the time of the call, so a test that wants another
    // flow layout replaces the member first.
    std::shared_ptr<UICollectionView> make(CGRect frame) {
        auto view = std::make_shared<UICollectionView>(frame, layout);
        view->setBackgroundColor(UIColor::whiteColor());
        // Both registrations come before the first layout, since dequeuing an identifier that
        // nobody registered raises an exception.
        view->registerClass(Class<UICollectionViewCell>::of<CountedCell>(), "Cell");
        view->registerClassForSupplementaryViewOfKind(Class<UICollectionReusableView>::of<HeaderView>(),
                                                      UICollectionElementKindSectionHeader, "Header");
        view->setDataSource(items);
        view->setDelegate(items);
        root->view()->addSubview(view);
        // Creates the cells now, so callers can ask for them as soon as the view is returned.
        view->layoutIfNeeded();
        return view;
    }

    // Members are built in this order and destroyed in reverse, so the clock is there before the
    // driver and outlives it.
    TestClock clock;
    UIDriver driver;
    UIViewControllerPtr root;
    std::shared_ptr<Items> items;
    std::shared_ptr<UICollectionViewFlowLayout> layout;
};

// In a window of 1024 by 768, nine 100-point items fit a line (9 * 100 + 8 * 10 = 980) and lines
// start 50 points apart. About 16 lines, some 144 cells, are visible at once, which the limit of
// 200 leaves little room above.
TEST_F(CollectionViewTest, TenThousandItemsScrollWithFewLiveCellsAndReusedCellsShowOnlyTheirNewItem) {
    items->sections = {Items::numbered("Item ", 10000)};
    layout->setItemSize({100, 40});
    auto view = make(driver.window().bounds());
    int most = 0;
    // Every pass has to move the offset, as reaching the bottom is the only normal way out of the
    // loop.
    while (view->contentOffset().y < view->maximumContentOffset().y) {
        TouchInjector(driver.window()).scroll({500, 400}, 0, 700);
        view->layoutIfNeeded();
        most = std::max(most, CountedCell::live);
        // Every cell on screen shows its own item and nothing left from an earlier one.
        for (const auto& path : view->indexPathsForVisibleItems()) {
            auto cell = view->cellForItemAtIndexPath(path);
            // Counts the labels instead of just finding one: a reused cell that was given a second
            // label would still show the right title but count 2.
            int tagged = 0;
            visitViews(cell.get(), [&](UIView* v) {
                tagged += v->tag() == kTitleTag;
                return true;
            });
            ASSERT_EQ(tagged, 1);
            ASSERT_EQ(titleOf(cell), "Item " + std::to_string(path.item()));
        }
    }
    EXPECT_LT(most, 200);
    EXPECT_LT(CountedCell::made, 200);  // reuse, not a new cell per item
    // The loop ends at the maximum offset, so the last item must have a cell here.
    EXPECT_EQ(titleOf(view->cellForItemAtIndexPath(item(9999))), "Item 9999");
    EXPECT_EQ(view->cellForItemAtIndexPath(item(0)), nullptr);  // long off screen
    driver.snap("collection-bottom.png");
}

TEST_F(CollectionViewTest, AReloadLaysOutOnTheNextTurnAndASelectionInTheSameTurnMeetsTheNewData) {
    items->sections = {Items::numbered("Old ", 20)};
    auto view = make(CGRectMake(0, 0, 600, 500));
    EXPECT_EQ(titleOf(view->cellForItemAtIndexPath(item(3))), "Old 3");

    items->sections = {Items::numbered("New ", 3)};
    view->reloadData();
    // The source already has only three items, yet item 3 still has its old cell: reloadData()
    // alone leaves the cells as they are.
    EXPECT_EQ(titleOf(view->cellForItemAtIndexPath(item(3))), "Old 3");  // not yet
    // Selecting carries out the pending reload first. Item 2 is therefore checked against the new
    // data, and the old cell of item 3 is gone afterwards.
    view->selectItemAtIndexPath(item(2), false, UICollectionViewScrollPositionNone);
    EXPECT_EQ(view->indexPathsForSelectedItems(), std::vector<NSIndexPath>{item(2)});
    EXPECT_EQ(titleOf(view->cellForItemAtIndexPath(item(2))), "New 2");
    EXPECT_TRUE(view->cellForItemAtIndexPath(item(2))->isSelected());
    EXPECT_EQ(view->cellForItemAtIndexPath(item(3)), nullptr);

    // Without anything forcing it, the next turn of the run loop shows the new data.
    items->sections = {Items::numbered("Next ", 3)};
    view->reloadData();
    EXPECT_EQ(titleOf(view->cellForItemAtIndexPath(item(0))), "New 0");
    // Only the run loop is turned here, with no layout call, so the reload has to finish by
    // itself.
    EXPECT_TRUE(runUntil([&] { return titleOf(view->cellForItemAtIndexPath(item(0))) == "Next 0"; }));
    EXPECT_TRUE(view->indexPathsForSelectedItems().empty());  // a reload forgets the selection
    view->selectItemAtIndexPath(item(7), false, UICollectionViewScrollPositionNone);  // beyond the data: ignored
    EXPECT_TRUE(view->indexPathsForSelectedItems().empty());
}

TEST_F(CollectionViewTest, TapsSelectOneItemOrToggleSeveral) {
    items->sections = {Items::numbered("Item ", 6)};
    layout->setItemSize({100, 100});
    auto view = make(CGRectMake(0, 0, 600, 500));
    // Taps find their target by its text, so the titles on screen have to be unique.
    driver.tap("Item 1");
    driver.tap("Item 4");
    // A second tap on the selected item selects it again: its delegate hears every tap.
    driver.tap("Item 4");
    // With single selection the old item is deselected before the new one is selected. Tapping
    // item 4 again adds a select with no deselect before it.
    EXPECT_EQ(items->calls, (std::vector<std::string>{"select 1", "deselect 1", "select 4", "select 4"}));
    EXPECT_EQ(view->indexPathsForSelectedItems(), std::vector<NSIndexPath>{item(4)});
    EXPECT_TRUE(view->cellForItemAtIndexPath(item(4))->isSelected());
    EXPECT_FALSE(view->cellForItemAtIndexPath(item(1))->isSelected());

    items->calls.clear();
    // Item 4 stays selected through the switch. The tap on item 2 therefore adds to the selection,
    // and the tap on item 4 takes it out, leaving only item 2.
    view->setAllowsMultipleSelection(true);
    driver.tap("Item 2");
    driver.tap("Item 4");
    EXPECT_EQ(items->calls, (std::vector<std::string>{"select 2", "deselect 4"}));
    EXPECT_EQ(view->indexPathsForSelectedItems(), std::vector<NSIndexPath>{item(2)});

    // A drag that scrolls is no tap.
    items->calls.clear();
    // Six items make two lines, 210 points high, which cannot scroll in a view of 500. Sixty make
    // twelve lines of five, 12 * 110 - 10 = 1310 points, so the drag has somewhere to go.
    items->sections = {Items::numbered("Item ", 60)};
    view->reloadData();
    view->layoutIfNeeded();
    driver.drag({150, 400}, {150, 100});
    EXPECT_TRUE(items->calls.empty());
    EXPECT_GT(view->contentOffset().y, 0);
}

TEST_F(CollectionViewTest, TheFlowLayoutPlacesItemsInLinesThatWrap) {
    struct Case {
        const char* what;
        UICollectionViewScrollDirection direction;
        CGRect frame;
        UIEdgeInsets inset;
        // Left empty, the delegate gives no sizes and the 100 by 50 set on the layout applies.
        std::map<NSIndexPath, CGSize> sizes;
        // Frames in item order, in the coordinates of the content.
        std::vector<CGRect> expected;
        CGSize content;
    };
    // First case: 320 - 20 leaves 300 across, enough for two items; the spare 100 goes between
    // them (x 10 and 210), and the next line starts at 5 + 50 + 10 = 65. Second: two items fill
    // the height of 130 with 30 between them, and the next column starts at 100 + 10. Third: 150 +
    // 10 + 150 exceeds 300, so item 0 stands alone at (300 - 150) / 2 = 75; item 2, 20 high in a
    // line of 60 starting at 50, sits at 50 + 20 = 70.
    const Case cases[] = {
        {"vertical: full lines spread, the last keeps the minimum spacing", UICollectionViewScrollDirection::Vertical,
         CGRectMake(0, 0, 320, 400), {5, 10, 5, 10}, {},
         {CGRectMake(10, 5, 100, 50), CGRectMake(210, 5, 100, 50), CGRectMake(10, 65, 100, 50)}, {320, 120}},
        {"horizontal: columns down the height", UICollectionViewScrollDirection::Horizontal, CGRectMake(0, 0, 400, 130),
         {0, 0, 0, 0}, {},
         {CGRectMake(0, 0, 100, 50), CGRectMake(0, 80, 100, 50), CGRectMake(110, 0, 100, 50)}, {210, 130}},
        {"sizes from the delegate: a lone item is centred, items sit centred across their line",
         UICollectionViewScrollDirection::Vertical, CGRectMake(0, 0, 300, 400), {0, 0, 0, 0},
         {{item(0), {150, 40}}, {item(1), {150, 60}}, {item(2), {50, 20}}},
         {CGRectMake(75, 0, 150, 40), CGRectMake(0, 50, 150, 60), CGRectMake(160, 70, 50, 20)}, {300, 110}},
    };
    for (const Case& c : cases) {
        items->sections = {Items::numbered("Item ", 3)};
        items->sizes = c.sizes;
        // A new layout for each case, so no direction, inset or cached frame carries over; make()
        // picks it up from the member.
        layout = std::make_shared<UICollectionViewFlowLayout>();
        layout->setScrollDirection(c.direction);
        layout->setItemSize({100, 50});
        layout->setSectionInset(c.inset);
        auto view = make(c.frame);
        for (std::size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(view->layoutAttributesForItemAtIndexPath(item(std::int64_t(i)))->frame(), c.expected[i]) << c.what << ", item " << i;
        EXPECT_EQ(view->contentSize(), c.content) << c.what;
        view->removeFromSuperview();
    }
}

// A short last line takes the spacing of the line above, not the minimum of 10: with five items,
// item 4 stands at x 120 and not at 100. With six the last line is full and the same columns come
// out.
TEST_F(CollectionViewTest, TheLastLineOfTheFlowLayoutStandsUnderTheLineAbove) {
    // 300 points across for 80-point items: three a line, spread 30 apart (x 10, 120, 230).
    for (std::int64_t count : {5, 6}) {
        items->sections = {Items::numbered("Item ", count)};
        layout = std::make_shared<UICollectionViewFlowLayout>();
        layout->setItemSize({80, 50});
        layout->setSectionInset({0, 10, 0, 10});
        auto view = make(CGRectMake(0, 0, 320, 400));
        for (std::int64_t i = 0; i < count; ++i)
            EXPECT_EQ(view->layoutAttributesForItemAtIndexPath(item(i))->frame().origin.x, 10 + double(i % 3) * 110)
                << count << " items, item " << i;
        view->removeFromSuperview();
    }
}

TEST_F(CollectionViewTest, SectionHeadersAreSupplementaryViewsAboveTheirItems) {
    // Three 100-point items with gaps of 10 fill the width of 320 exactly, so the fourth item of
    // the first section wraps onto a second line.
    items->sections = {Items::numbered("A", 4), Items::numbered("B", 2)};
    layout->setItemSize({100, 50});
    // In a vertical layout only the height counts; the header is stretched across the view, so the
    // width of 0 comes out as 320.
    layout->setHeaderReferenceSize({0, 30});
    auto view = make(CGRectMake(0, 0, 320, 400));
    auto header = view->supplementaryViewForElementKind(UICollectionElementKindSectionHeader, item(0, 1));
    ASSERT_TRUE(header);
    EXPECT_EQ(static_cast<UILabel*>(header->viewWithTag(kTitleTag))->text(), "Section 1");
    // Section 0: header 0-30, two lines of items to 140; section 1's header follows.
    EXPECT_EQ(header->frame(), CGRectMake(0, 140, 320, 30));
    // The second header's top at 140 plus its height of 30.
    EXPECT_EQ(view->layoutAttributesForItemAtIndexPath(item(0, 1))->frame().origin.y, 170);
    EXPECT_TRUE(driver.viewWithText("Section 0"));
}

// Two items on the same spot: the one with the higher z index is drawn on top and takes
// the tap, whatever order the layout lists them in.
class StackLayout : public UICollectionViewLayout {
public:
    // Counts preparations, so a test can tell whether scrolling made the layout start over.
    int prepared = 0;
    bool invalidateOnScroll = false;
    void prepareLayout() override { ++prepared; }
    // Taller than the 400-point view, which gives the test room to scroll.
    CGSize collectionViewContentSize() const override { return {300, 1000}; }
    std::vector<UICollectionViewLayoutAttributesPtr> layoutAttributesForElementsInRect(CGRect rect) const override {
        std::vector<UICollectionViewLayoutAttributesPtr> out;
        // Item 0 is listed first although it has the higher z index. A view that simply stacked
        // cells in list order would put item 1 on top.
        for (std::int64_t i = 0; i < 2; ++i)
            if (auto a = layoutAttributesForItemAtIndexPath(item(i)); CGRectIntersectsRect(a->frame(), rect)) out.push_back(a);
        return out;
    }
    UICollectionViewLayoutAttributesPtr layoutAttributesForItemAtIndexPath(const NSIndexPath& path) const override {
        auto a = UICollectionViewLayoutAttributes::layoutAttributesForCellWithIndexPath(path);
        a->setFrame(CGRectMake(50, 50, 200, 200));
        a->setZIndex(path.item() == 0 ? 5 : 0);
        return a;
    }
    bool shouldInvalidateLayoutForBoundsChange(CGRect) const override { return invalidateOnScroll; }
};

TEST_F(CollectionViewTest, ACustomLayoutsZIndexDecidesWhatIsDrawnAndTapped) {
    items->sections = {{"Front", "Back"}};
    auto stack = std::make_shared<StackLayout>();
    // Built by hand because make() always takes the fixture's flow layout.
    auto view = std::make_shared<UICollectionView>(CGRectMake(0, 0, 300, 400), stack);
    view->registerClass(Class<UICollectionViewCell>::of<CountedCell>(), "Cell");
    view->setDataSource(items);
    view->setDelegate(items);
    root->view()->addSubview(view);
    view->layoutIfNeeded();
    view->cellForItemAtIndexPath(item(0))->setBackgroundColor(UIColor::redColor());
    view->cellForItemAtIndexPath(item(1))->setBackgroundColor(UIColor::blueColor());
    // This point is inside the shared frame, which runs from 50 to 250, but below the 30-point
    // label, so the pixel shows plain cell background.
    EXPECT_EQ(driver.pixelAt(60, 240), (RGBA8{255, 0, 0, 255}));
    driver.tapAt(150, 150);
    EXPECT_EQ(items->calls, std::vector<std::string>{"select 0"});
    EXPECT_EQ(view->indexPathForItemAtPoint({150, 150}), item(0));

    // Only differences are compared, so it does not matter how often the first layout prepared.
    int before = stack->prepared;
    view->setContentOffset({0, 20});
    view->layoutIfNeeded();
    EXPECT_EQ(stack->prepared, before);  // scrolling alone keeps the layout
    stack->invalidateOnScroll = true;
    view->setContentOffset({0, 40});
    view->layoutIfNeeded();
    EXPECT_EQ(stack->prepared, before + 1);
}

TEST_F(CollectionViewTest, BatchUpdatesMoveCellsAndSelectionAndRefuseCountsThatDoNotAddUp) {
    items->sections = {Items::numbered("Item ", 5)};
    layout->setItemSize({100, 50});
    auto view = make(CGRectMake(0, 0, 320, 600));
    view->selectItemAtIndexPath(item(3), false, UICollectionViewScrollPositionNone);
    auto cellOf3 = view->cellForItemAtIndexPath(item(3));

    // Delete item 0, insert one at 4, move item 3 (now 2) to the front.
    auto& list = items->sections[0];
    // The steps turn items 0 1 2 3 4 into 3 1 2 4 and then append "Fresh". Index 3 is erased
    // before index 0, since the other order would shift it.
    std::string moved = list[3];
    list.erase(list.begin() + 3);
    list.erase(list.begin());
    list.insert(list.begin(), moved);
    list.insert(list.begin() + 4, "Fresh");
    bool completed = false;
    view->performBatchUpdates(
        [&] {
            // Deletions and the start of a move use positions before the update; insertions and
            // the end of a move use positions after it. The count adds up as 5 - 1 + 1 = 5.
            view->deleteItemsAtIndexPaths({item(0)});
            view->insertItemsAtIndexPaths({item(4)});
            view->moveItemAtIndexPath(item(3), item(0));
        },
        [&](bool finished) { completed = finished; });
    // Compares pointers: the cell itself has to travel, not be replaced by another one with the
    // same title.
    EXPECT_EQ(view->cellForItemAtIndexPath(item(0)), cellOf3);  // the same cell, now first
    EXPECT_EQ(view->indexPathsForSelectedItems(), std::vector<NSIndexPath>{item(0)});
    EXPECT_EQ(titleOf(view->cellForItemAtIndexPath(item(4))), "Fresh");
    // Item 1 keeps its index: the deletion moves it up one place and the arrival at the front
    // moves it back.
    EXPECT_EQ(titleOf(view->cellForItemAtIndexPath(item(1))), "Item 1");
    driver.settle();
    EXPECT_TRUE(completed);
    // Compared only after settling, when the move has reached its final place.
    EXPECT_EQ(view->cellForItemAtIndexPath(item(0))->frame(), view->layoutAttributesForItemAtIndexPath(item(0))->frame());

    // The data grew by one but the update says two: refused, loudly.
    list.push_back("Extra");
    try {
        // Outside a batch this call is an update of its own. Five items plus two would be seven,
        // but the source reports six.
        view->insertItemsAtIndexPaths({item(5), item(6)});
        ADD_FAILURE() << "an update that does not add up went through";
    } catch (const NSException& e) {
        EXPECT_EQ(e.name(), NSInternalInconsistencyException);
        EXPECT_NE(e.reason().find("section 0"), std::string::npos) << e.reason();
    }
}

class NoCells : public UICollectionViewDataSource {
public:
    // Must not be zero, or layout would have no reason to ask for a cell.
    std::int64_t numberOfItemsInSection(UICollectionView&, std::int64_t) override { return 3; }
    UICollectionViewCellPtr cellForItemAtIndexPath(UICollectionView& view, const NSIndexPath& path) override {
        return view.dequeueReusableCellWithReuseIdentifier("Unregistered", path);
    }
};

TEST_F(CollectionViewTest, ACellFromAnUnregisteredIdentifierRaises) {
    auto source = std::make_shared<NoCells>();
    auto view = std::make_shared<UICollectionView>(CGRectMake(0, 0, 300, 300), layout);
    view->setDataSource(source);
    // The exception comes out of layout, because that is when the view first asks for cells.
    EXPECT_THROW(view->layoutIfNeeded(), NSException);
}

TEST_F(CollectionViewTest, OnlyItemsNearTheVisibleRectHaveCellsUntilScrolledTo) {
    items->sections = {Items::numbered("Item ", 300)};
    layout->setItemSize({300, 40});
    auto view = make(CGRectMake(0, 0, 320, 400));
    EXPECT_EQ(view->cellForItemAtIndexPath(item(250)), nullptr);
    // One item fits a line and lines are 50 apart, so item 250 starts at 12500 with its middle at
    // 12520. Centring it in 400 points gives an offset of 12320, well short of the end of the
    // content, so nothing is clamped.
    view->scrollToItemAtIndexPath(item(250), UICollectionViewScrollPositionCenteredVertically, false);
    auto cell = view->cellForItemAtIndexPath(item(250));
    ASSERT_TRUE(cell);
    EXPECT_EQ(titleOf(cell), "Item 250");
    EXPECT_NEAR(CGRectGetMidY(cell->frame()) - view->contentOffset().y, 200, 0.5);
    EXPECT_EQ(view->cellForItemAtIndexPath(item(0)), nullptr);
}

}  // namespace
