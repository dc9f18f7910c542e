/*
 * Drives a reordering collection view layout with simulated fingers and checks what it tells its
 * data source and delegate, where the tiles end up and how it scrolls. A long press lifts a
 * picture of the cell, a pan carries it from slot to slot, and letting go drops it. The data
 * source below changes its model during the will-move message, so model and screen can be compared
 * afterwards. Lifts, moves and edge scrolling run on a test clock, so a test has to let time pass
 * before it expects the message that closes a step.
 */
#include <gtest/gtest.h>

#include "platform/dispatch/TestClock.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UICollectionView.h"
#include "platform/ui/UILabel.h"
#include "tests/support/RunLoopTesting.h"
#include "tests/support/ui/UIDriver.h"
#include "toolkit/CADisplayLink+LXUserInfo.h"
#include "toolkit/DragReorderFlowLayout.h"

namespace {

// Finds the title label again in a reused cell, so that a second one is not stacked on top of it.
constexpr std::int64_t kTitleTag = 5;

// The section is dropped: the tests build index paths in section 0 alone.
std::string str(const NSIndexPath& p) { return std::to_string(p.item()); }

// The tiles of a row view: the model moves on will-move, as the grid screens do; every
// message the layout sends is written down.
class Tiles : public ReorderableCollectionViewDataSource, public ReorderableCollectionViewDelegateFlowLayout {
public:
    // The position in this list is the item number, so the list must change in step with the moves
    // the layout reports.
    std::vector<std::string> tiles;
    std::vector<std::string> calls;
    std::set<std::int64_t> pinned;    // may not be lifted
    std::set<std::int64_t> refusing;  // may not be moved onto
    // Titles carry the starting position, so a tile can still be told apart after it has moved.
    explicit Tiles(int count) {
        for (int i = 0; i < count; ++i) tiles.push_back("Tile " + std::to_string(i));
    }
    std::int64_t numberOfItemsInSection(UICollectionView&, std::int64_t) override { return std::int64_t(tiles.size()); }
    UICollectionViewCellPtr cellForItemAtIndexPath(UICollectionView& view, const NSIndexPath& path) override {
        auto cell = view.dequeueReusableCellWithReuseIdentifier("Tile", path);
        // The cast gives null when a fresh cell has no view with this tag, which leads to the
        // branch that makes the label.
        auto label = dynamic_cast<UILabel*>(cell->contentView()->viewWithTag(kTitleTag));
        if (!label) {
            auto made = std::make_shared<UILabel>(CGRectMake(0, 0, 100, 100));
            made->setTag(kTitleTag);
            cell->contentView()->addSubview(made);
            // The plain pointer outlives the shared one in this block because the content view
            // holds its subview.
            label = made.get();
        }
        // Set on each request, since a reused cell still shows the title of the tile it held
        // before.
        label->setText(tiles[std::size_t(path.item())]);
        return cell;
    }
    std::optional<bool> canMoveItemAtIndexPath(UICollectionView&, const NSIndexPath& p) override {
        // An empty set gives no answer at all rather than a yes, so the tests also cover the
        // layout's own default.
        if (pinned.empty()) return std::nullopt;
        return !pinned.count(p.item());
    }
    // The refusal depends on the target slot alone, not on which tile is being carried.
    std::optional<bool> itemAtIndexPathCanMoveToIndexPath(UICollectionView&, const NSIndexPath&, const NSIndexPath& to) override {
        if (refusing.empty()) return std::nullopt;
        return !refusing.count(to.item());
    }
    void itemAtIndexPathWillMoveToIndexPath(UICollectionView&, const NSIndexPath& from, const NSIndexPath& to) override {
        calls.push_back("will move " + str(from) + " to " + str(to));
        // The tile is copied out before the erase, and the target counts positions after the
        // removal. Moving 0 to 3 in 0, 1, 2, 3, 4 leaves 1, 2, 3, 4, and inserting at 3 gives 1,
        // 2, 3, 0, 4.
        std::string tile = tiles[std::size_t(from.item())];
        tiles.erase(tiles.begin() + from.item());
        tiles.insert(tiles.begin() + to.item(), tile);
    }
    void itemAtIndexPathDidMoveToIndexPath(UICollectionView&, const NSIndexPath& from, const NSIndexPath& to) override {
        calls.push_back("did move " + str(from) + " to " + str(to));
    }
    void willBeginDraggingItemAtIndexPath(UICollectionView&, UICollectionViewLayout&, const NSIndexPath& p) override {
        calls.push_back("will begin " + str(p));
    }
    void didBeginDraggingItemAtIndexPath(UICollectionView&, UICollectionViewLayout&, const NSIndexPath& p) override {
        calls.push_back("did begin " + str(p));
    }
    void willEndDraggingItemAtIndexPath(UICollectionView&, UICollectionViewLayout&, const NSIndexPath& p) override {
        calls.push_back("will end " + str(p));
    }
    void didEndDraggingItemAtIndexPath(UICollectionView&, UICollectionViewLayout&, const NSIndexPath& p) override {
        calls.push_back("did end " + str(p));
    }
};

// A data source that answers none of the reorder questions.
class PlainTiles : public UICollectionViewDataSource {
public:
    // The number stays at 9 whatever is moved, which is consistent because a reorder neither adds
    // nor removes items.
    std::int64_t numberOfItemsInSection(UICollectionView&, std::int64_t) override { return 9; }
    UICollectionViewCellPtr cellForItemAtIndexPath(UICollectionView& view, const NSIndexPath& path) override {
        return view.dequeueReusableCellWithReuseIdentifier("Tile", path);
    }
};

class DragReorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = std::make_shared<UIViewController>();
        driver.setRoot(root);
        layout = std::make_shared<DragReorderFlowLayout>();
        // Of the 340 points across, the insets leave 320. Three tiles take 300 of them and a
        // fourth does not fit, so items 0, 3 and 6 share a column.
        layout->setItemSize({100, 100});
        layout->setSectionInset(UIEdgeInsetsMake(10, 10, 10, 10));
    }

    // Three columns of tiles, 500 points of them visible.
    std::shared_ptr<UICollectionView> make(std::shared_ptr<UICollectionViewDataSource> source, std::shared_ptr<Tiles> delegate) {
        // The view takes the fixture's one layout, through which the tests look at the drag's
        // inner state.
        auto view = std::make_shared<UICollectionView>(CGRectMake(0, 0, 340, 500), layout);
        view->registerClass(Class<UICollectionViewCell>::of<UICollectionViewCell>(), "Tile");
        view->setDataSource(source);
        // Without a delegate the view is left as it is, which the test with the plain data source
        // uses.
        if (delegate) view->setDelegate(delegate);
        root->view()->addSubview(view);
        // The layout pass has to come first: the tests ask for cells and positions right after
        // this returns.
        view->layoutIfNeeded();
        return view;
    }
    // The centre of an item, in the window.
    CGPoint at(UICollectionView& view, std::int64_t i) {
        // This is the place of the slot, not of a particular tile, and it takes scrolling into
        // account. It therefore has to be asked for again after the content has scrolled.
        auto a = view.layoutAttributesForItemAtIndexPath(NSIndexPath::indexPathForItem(i, 0));
        return view.convertPointToView(a->center(), nullptr);
    }
    std::string titleAt(UICollectionView& view, std::int64_t i) {
        auto cell = view.cellForItemAtIndexPath(NSIndexPath::indexPathForItem(i, 0));
        auto label = cell ? dynamic_cast<UILabel*>(cell->viewWithTag(kTitleTag)) : nullptr;
        // A slot without a cell on screen and a cell without a title give the same marker, so a
        // failed comparison prints something readable.
        return label ? label->text() : "<none>";
    }

    // Declared before the driver, so it is constructed first and destroyed last, and the driver
    // lives entirely under the test clock.
    TestClock clock;
    UIDriver driver;
    UIViewControllerPtr root;
    std::shared_ptr<DragReorderFlowLayout> layout;
};

// Keeps the will-move and did-move lines in their order; the begin and end lines do not contain
// the word.
std::vector<std::string> movesIn(const std::vector<std::string>& calls) {
    std::vector<std::string> moves;
    for (const auto& c : calls)
        if (c.find("move") != std::string::npos) moves.push_back(c);
    return moves;
}

TEST_F(DragReorderTest, LongPressAndPanOntoAnotherItemMovesItOnceWithBeginAndEndAround) {
    auto tiles = std::make_shared<Tiles>(12);
    auto view = make(tiles, tiles);
    ASSERT_EQ(at(*view, 3).x, at(*view, 0).x);  // item 3 lies straight below item 0
    // The path runs straight down one column and crosses no other tile, so a single move is
    // expected.
    driver.longPressAndDrag(at(*view, 0), at(*view, 3));
    EXPECT_EQ(movesIn(tiles->calls), (std::vector<std::string>{"will move 0 to 3", "did move 0 to 3"}));
    ASSERT_FALSE(tiles->calls.empty());
    EXPECT_EQ(tiles->calls.front(), "will begin 0");
    // The end is reported for the slot the tile was dropped in, not the one it was lifted from.
    EXPECT_EQ(tiles->calls.back(), "did end 3");
    EXPECT_EQ(std::count(tiles->calls.begin(), tiles->calls.end(), "will end 3"), 1);
    EXPECT_EQ(tiles->tiles[3], "Tile 0");
    EXPECT_EQ(titleAt(*view, 3), "Tile 0");
    // The tiles in between close up by one slot: 1, 2 and 3 now lie in slots 0, 1 and 2.
    EXPECT_EQ(titleAt(*view, 0), "Tile 1");
    // Everything is back to rest: no picture, no hidden cell, no scrolling.
    EXPECT_FALSE(layout->selectedItemIndexPath());
    EXPECT_EQ(layout->currentView(), nullptr);
    EXPECT_EQ(layout->displayLink(), nullptr);
    EXPECT_FALSE(view->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(3, 0))->isHidden());
    EXPECT_EQ(view->contentOffset(), CGPointZero);

    // At a person's pace: the lift finishes before the moves, which each finish before the
    // next; over its own place nothing moves.
    tiles->calls.clear();
    TouchInjector touch(driver.window());
    touch.touchDown(at(*view, 3));
    // Long enough for the press to count as a long one before the finger starts to move.
    touch.hold(1);
    // Lifts and moves take 0.3 s of the program's time.
    auto heard = [&](const std::string& call) {
        // Asking moves the clock on, so each question also gives the running lift or move the time
        // to finish. Asking in a different order would change the course of the drag.
        clock.advance(0.3);
        return std::count(tiles->calls.begin(), tiles->calls.end(), call) > 0;
    };
    EXPECT_TRUE(heard("did begin 3"));
    EXPECT_TRUE(view->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(3, 0))->isHidden());
    // Eight points down is still within the tile's own 100-point slot.
    touch.moveTo({at(*view, 3).x, at(*view, 3).y + 8}, 3);
    touch.hold(0.2);
    touch.moveTo(at(*view, 4), 10);
    EXPECT_TRUE(heard("did move 3 to 4"));
    touch.moveTo(at(*view, 5), 10);
    EXPECT_TRUE(heard("did move 4 to 5"));
    touch.touchUp();
    driver.settle();
    // The whole list is compared, which also shows that the small movement over its own slot sent
    // nothing.
    EXPECT_EQ(tiles->calls, (std::vector<std::string>{"will begin 3", "did begin 3", "will move 3 to 4", "did move 3 to 4",
                                                      "will move 4 to 5", "did move 4 to 5", "will end 5", "did end 5"}));
    EXPECT_EQ(tiles->tiles[5], "Tile 0");
    // The dropped item shows again on the next turn, without anything forcing a layout.
    auto dropped = view->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(5, 0));
    // Advancing by nothing runs what is already due without letting time pass.
    clock.advance(0);
    EXPECT_FALSE(dropped->isHidden());
}

TEST_F(DragReorderTest, NothingIsLiftedFromEmptySpaceOrWhereTheDataSourceSaysNo) {
    auto tiles = std::make_shared<Tiles>(4);  // the second row holds one tile
    auto view = make(tiles, tiles);
    // The column of item 2 and the row of item 3 meet in the slot an item 5 would have, which is
    // empty with four tiles.
    CGPoint empty{at(*view, 2).x, at(*view, 3).y};
    driver.longPressAndDrag(empty, at(*view, 0));
    tiles->pinned = {1};
    driver.longPressAndDrag(at(*view, 1), at(*view, 0));
    // Not even a begin message may be sent for a press that lifts nothing.
    EXPECT_TRUE(tiles->calls.empty());
    EXPECT_EQ(tiles->tiles, (std::vector<std::string>{"Tile 0", "Tile 1", "Tile 2", "Tile 3"}));
    // With no item lifted the pan must not begin on its own.
    EXPECT_FALSE(layout->gestureRecognizerShouldBegin(*layout->panGestureRecognizer()));

    // A place the data source refuses is passed over; the next one is taken.
    tiles->pinned.clear();
    tiles->refusing = {1};
    // Twenty small steps along the first row make sure the finger really passes over slot 1.
    // Nothing moves there, so the one move still starts from 0: removing Tile 0 and inserting it
    // at 2 gives 1, 2, 0, 3.
    driver.longPressAndDrag(at(*view, 0), at(*view, 2), 20);
    EXPECT_EQ(tiles->tiles, (std::vector<std::string>{"Tile 1", "Tile 2", "Tile 0", "Tile 3"}));
    EXPECT_EQ(std::count(tiles->calls.begin(), tiles->calls.end(), "will move 0 to 2"), 1);
}

TEST_F(DragReorderTest, ADataSourceThatAnswersNoReorderQuestionStillLetsEveryItemMove) {
    auto source = std::make_shared<PlainTiles>();
    auto view = make(source, nullptr);
    // These cells have no titles, so the cell object itself is followed from slot 0 to slot 4.
    auto moved = view->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(0, 0));
    driver.longPressAndDrag(at(*view, 0), at(*view, 4));
    EXPECT_EQ(view->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(4, 0)), moved);
}

TEST_F(DragReorderTest, HoldingThePictureNearAnEdgeScrollsUntilItLeavesTheZone) {
    auto tiles = std::make_shared<Tiles>(30);  // ten rows, far more than fit
    auto view = make(tiles, tiles);
    CGPoint start = at(*view, 1);
    TouchInjector touch(driver.window());
    touch.touchDown(start);
    touch.hold(1);
    touch.moveTo({start.x, 480}, 10);  // in the bottom zone
    // The display link exists while the scrolling runs, and the direction travels in the
    // dictionary attached to it.
    ASSERT_TRUE(layout->displayLink());
    EXPECT_EQ(LX_userInfo(*layout->displayLink()).get(kDragReorderScrollingDirectionKey).intValue(),
              DragReorderScrollingDirectionDown);
    // Lets frames run with the finger at rest, so the offset grows through the link and not
    // through movement.
    touch.hold(0.2);
    double scrolled = view->contentOffset().y;
    EXPECT_GT(scrolled, 0);
    // The picture stays under the finger while the content moves beneath it.
    CGPoint picture = layout->currentView()->convertPointToView(
        {CGRectGetMidX(layout->currentView()->bounds()), CGRectGetMidY(layout->currentView()->bounds())}, nullptr);
    // The press was at the tile's centre, so the picture's centre should stay at the finger's
    // height. The picture's position has to grow by as much as the content scrolls.
    EXPECT_NEAR(picture.y, 480, 0.5);

    // To the top zone: a new link going the other way.
    touch.moveTo({start.x, 20}, 10);
    ASSERT_TRUE(layout->displayLink());
    EXPECT_EQ(LX_userInfo(*layout->displayLink()).get(kDragReorderScrollingDirectionKey).intValue(),
              DragReorderScrollingDirectionUp);
    // Out of every zone: the scrolling stops at once.
    touch.moveTo({start.x, 250}, 5);
    EXPECT_EQ(layout->displayLink(), nullptr);
    double resting = view->contentOffset().y;
    // The same wait that scrolled the content before must now leave the offset as it is.
    touch.hold(0.2);
    EXPECT_EQ(view->contentOffset().y, resting);
    touch.touchUp();
    driver.settle();
    // The slot number is left out of the comparison, since it depends on how far the content
    // scrolled.
    EXPECT_EQ(tiles->calls.back().substr(0, 7), "did end");
}

TEST_F(DragReorderTest, EachFrameScrollsAFixedStepAndStopsExactlyAtTheEnds) {
    auto tiles = std::make_shared<Tiles>(30);
    auto view = make(tiles, tiles);
    // The view is 500 points high, so this is the largest offset it can scroll to.
    double bottom = view->contentSize().height - 500;
    ASSERT_GT(bottom, 500);
    struct Case {
        int direction;
        double speed;
        double offset;
        std::vector<double> steps;
    };
    // The speed is in points per second and a step is a sixtieth of it: 300 gives 5 and 600 gives
    // 10. Near an end the step is shortened to what is left, so from 3 upwards it is -3 and then
    // 0.
    for (const Case& c : std::vector<Case>{
             {DragReorderScrollingDirectionUp, 300, 3, {-3, 0}},
             {DragReorderScrollingDirectionUp, 300, 100, {-5, -5}},
             {DragReorderScrollingDirectionUp, 600, 100, {-10, -10}},
             {DragReorderScrollingDirectionDown, 300, 0, {5, 5}},
             {DragReorderScrollingDirectionDown, 300, bottom - 2, {2, 0}},
             {DragReorderScrollingDirectionNone, 300, 100, {0, 0}},
             {DragReorderScrollingDirectionLeft, 300, 100, {0, 0}},  // nothing to the side
         }) {
        layout->setScrollingSpeed(c.speed);
        view->setContentOffset({0, c.offset});
        // The link's own callback does nothing: the test calls handleScroll itself, and each call
        // stands for exactly one frame.
        auto link = CADisplayLink::displayLinkWithTarget([](CADisplayLink&) {});
        Dictionary info;
        info.set(kDragReorderScrollingDirectionKey, c.direction);
        setLX_userInfo(*link, info);
        std::vector<double> steps;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            double before = view->contentOffset().y, centre = layout->currentViewCenter().y;
            layout->handleScroll(*link);
            steps.push_back(view->contentOffset().y - before);
            // The picture's stored centre must move by the same shortened step as the content, or
            // it would drift away from the finger at the ends.
            EXPECT_EQ(layout->currentViewCenter().y - centre, steps.back());
        }
        EXPECT_EQ(steps, c.steps) << "direction " << c.direction << " from " << c.offset;
        link->invalidate();
    }

    // Content shorter than the view never moves down.
    auto few = std::make_shared<Tiles>(3);
    view->setDataSource(few);
    // Reloading and laying out bring the content size down to three tiles before the scroll step
    // is taken.
    view->reloadData();
    view->layoutIfNeeded();
    view->setContentOffset(CGPointZero);
    auto link = CADisplayLink::displayLinkWithTarget([](CADisplayLink&) {});
    Dictionary info;
    info.set(kDragReorderScrollingDirectionKey, int(DragReorderScrollingDirectionDown));
    setLX_userInfo(*link, info);
    // One row is 10 + 100 + 10 = 120 points high, so the content height less the view's is -380.
    // Taken as the end to scroll to, that would pull the offset below 0.
    layout->handleScroll(*link);
    EXPECT_EQ(view->contentOffset().y, 0);
    link->invalidate();
}

TEST_F(DragReorderTest, LeavingTheForegroundCancelsThePanButTheItemIsStillDropped) {
    auto tiles = std::make_shared<Tiles>(30);
    auto view = make(tiles, tiles);
    CGPoint start = at(*view, 0);
    TouchInjector touch(driver.window());
    touch.touchDown(start);
    touch.hold(1);
    touch.moveTo({start.x, 480}, 10);
    ASSERT_TRUE(layout->displayLink());
    NSNotificationCenter::defaultCenter().postNotificationName(UIApplicationWillResignActiveNotification);
    // Checked straight after posting, with no time passed, so the scrolling must stop within the
    // notification itself.
    EXPECT_EQ(layout->displayLink(), nullptr);
    EXPECT_EQ(layout->panGestureRecognizer()->state(), UIGestureRecognizerState::Cancelled);
    // The finger going on moving neither moves the picture nor starts the scrolling again.
    CGPoint picture = layout->currentView()->center();
    // A height of 470 is still close to the bottom edge, where the pan had started the scrolling
    // before it was cancelled.
    touch.moveTo({start.x, 470}, 3);
    touch.hold(0.1);
    EXPECT_EQ(layout->currentView()->center(), picture);
    EXPECT_EQ(layout->displayLink(), nullptr);
    touch.touchUp();
    driver.settle();
    // The picture was still lifted after the pan was cancelled; the end message comes last, once
    // the finger has let go.
    EXPECT_EQ(tiles->calls.back().substr(0, 7), "did end");
    EXPECT_EQ(layout->currentView(), nullptr);
}

TEST_F(DragReorderTest, TheLayoutGoingAwayStopsItsScrollingTimer) {
    auto tiles = std::make_shared<Tiles>(30);
    auto view = make(tiles, tiles);
    CGPoint start = at(*view, 0);
    TouchInjector touch(driver.window());
    touch.touchDown(start);
    touch.hold(1);
    touch.moveTo({start.x, 480}, 10);
    ASSERT_TRUE(layout->displayLink());
    // The count covers every running link, so the check below compares the difference and not a
    // fixed number.
    std::size_t running = CADisplayLink::runningCount();
    // The fixture still holds the old layout, so it is not destroyed here: being taken off the
    // view has to be enough to stop the link.
    view->setCollectionViewLayout(std::make_shared<UICollectionViewFlowLayout>());
    EXPECT_EQ(CADisplayLink::runningCount(), running - 1);
    // The finger is still down when the layouts are swapped, so the touch is finished under the
    // new one.
    touch.touchUp();
    driver.settle();
}

}  // namespace
