/*
 * Runs a table view against a small in-memory model and checks its geometry, cell reuse,
 * selection, editing, animations and effect on the run loop. Rows serves as data source and
 * delegate at once: it supplies cells, edits its own lists when the table commits a change, and
 * logs the callbacks the tests compare. The fixture puts a root controller on screen, and make()
 * adds a table wired to Rows and lays it out, so the model has to be filled before make() is
 * called. Tests then act through touches or direct calls and read back the log, the frames and the
 * visible texts. Animations are moved on by the test clock.
 */
#include <gtest/gtest.h>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/NSTimer.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/dispatch/TestClock.h"
#include "platform/foundation/NSException.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/UIGestureRecognizer.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UIViewAnimation.h"
#include "tests/support/ui/UIDriver.h"

namespace {

// The row comes first and the section second, so row(0, 1) is the first row of the second section.
NSIndexPath row(std::int64_t r, std::int64_t s = 0) { return NSIndexPath::indexPathForRow(r, s); }

class Rows : public UITableViewDataSource, public UITableViewDelegate {
public:
    std::vector<std::vector<std::string>> sections;
    std::vector<std::optional<std::string>> headers, footers;
    std::vector<std::string> calls;
    std::set<NSIndexPath> refused;
    bool movable = false;
    // Counts the cells built because none could be dequeued; with reuse working it stays far below
    // the number of rows.
    int made = 0;
    UITableViewCellStyle style = UITableViewCellStyle::Default;
    std::map<NSIndexPath, UITableViewCellAccessoryType> accessories;

    std::int64_t numberOfSectionsInTableView(UITableView&) override { return std::int64_t(sections.size()); }
    // The section indexes the vector unchecked, so it must lie below the count given by
    // numberOfSectionsInTableView.
    std::int64_t numberOfRowsInSection(UITableView&, std::int64_t s) override { return std::int64_t(sections[std::size_t(s)].size()); }
    UITableViewCellPtr cellForRowAtIndexPath(UITableView& table, const NSIndexPath& p) override {
        auto cell = table.dequeueReusableCellWithIdentifier("Row");
        if (!cell) {
            cell = std::make_shared<UITableViewCell>(style, "Row");
            ++made;
        }
        // A dequeued cell still carries the text and accessory of its former row. Both are
        // therefore set on every pass, with None written out for rows that have no entry in
        // accessories.
        cell->textLabel()->setText(sections[std::size_t(p.section())][std::size_t(p.row())]);
        if (cell->detailTextLabel()) cell->detailTextLabel()->setText("detail");
        auto a = accessories.find(p);
        cell->setAccessoryType(a == accessories.end() ? UITableViewCellAccessoryType::None : a->second);
        return cell;
    }
    std::optional<std::string> titleForHeaderInSection(UITableView&, std::int64_t s) override {
        // The title lists may be shorter than sections: with footers holding one entry, section 1
        // gets no footer, just as if its entry were nullopt.
        return std::size_t(s) < headers.size() ? headers[std::size_t(s)] : std::nullopt;
    }
    std::optional<std::string> titleForFooterInSection(UITableView&, std::int64_t s) override {
        return std::size_t(s) < footers.size() ? footers[std::size_t(s)] : std::nullopt;
    }
    bool canMoveRowAtIndexPath(UITableView&, const NSIndexPath&) override { return movable; }
    void commitEditingStyle(UITableView& table, UITableViewCellEditingStyle style, const NSIndexPath& p) override {
        calls.push_back("commit " + std::to_string(int(style)) + " " + std::to_string(p.row()));
        if (style != UITableViewCellEditingStyle::Delete) return;
        // The model shrinks before the table is told. The table compares its row counts with the
        // data source during the update and throws when they disagree, so the reverse order would
        // fail.
        auto& list = sections[std::size_t(p.section())];
        list.erase(list.begin() + p.row());
        table.deleteRowsAtIndexPaths({p}, UITableViewRowAnimation::Fade);
    }
    void moveRowAtIndexPath(UITableView&, const NSIndexPath& from, const NSIndexPath& to) override {
        calls.push_back("move " + std::to_string(from.row()) + " " + std::to_string(to.row()));
        auto& list = sections[std::size_t(from.section())];
        // The text is copied out before erase shifts the list. The target row counts positions
        // after the removal: moving 0 to 2 in One, Three, Four leaves Three, Four, and inserting
        // at 2 gives Three, Four, One.
        std::string moved = list[std::size_t(from.row())];
        list.erase(list.begin() + from.row());
        list.insert(list.begin() + to.row(), moved);
    }
    std::optional<NSIndexPath> willSelectRowAtIndexPath(UITableView&, const NSIndexPath& p) override {
        // An empty result refuses the tap, and the earlier selection then stays without a deselect
        // call.
        if (refused.count(p)) return std::nullopt;
        return p;
    }
    void didSelectRowAtIndexPath(UITableView&, const NSIndexPath& p) override { calls.push_back("select " + std::to_string(p.row())); }
    void didDeselectRowAtIndexPath(UITableView&, const NSIndexPath& p) override {
        calls.push_back("deselect " + std::to_string(p.row()));
    }
    void accessoryButtonTappedForRowWithIndexPath(UITableView&, const NSIndexPath& p) override {
        calls.push_back("accessory " + std::to_string(p.row()));
    }
};

class TableViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = std::make_shared<UIViewController>();
        driver.setRoot(root);
        rows = std::make_shared<Rows>();
    }

    std::shared_ptr<UITableView> make(UITableViewStyle style = UITableViewStyle::Plain, CGRect frame = CGRectMake(0, 0, 400, 600)) {
        auto table = std::make_shared<UITableView>(frame, style);
        table->setDataSource(rows);
        table->setDelegate(rows);
        root->view()->addSubview(table);
        // Laying out here creates the cells in view, so callers can ask for them straight away.
        table->layoutIfNeeded();
        return table;
    }
    std::vector<std::string> shownTexts(UITableView& table) {
        std::vector<std::string> out;
        // Asks for visible rows alone, because cellForRowAtIndexPath returns null for a row out of
        // view and the result is dereferenced unchecked.
        for (const auto& p : table.indexPathsForVisibleRows()) out.push_back(table.cellForRowAtIndexPath(p)->textLabel()->text());
        return out;
    }

    // Declared first, so it is built before the driver and the views and destroyed after them.
    TestClock clock;
    UIDriver driver;
    UIViewControllerPtr root;
    std::shared_ptr<Rows> rows;
};

// The number at the end of each text equals its row index, which lets a test find the expected
// text from the index path alone.
std::vector<std::string> numbered(const std::string& prefix, int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) out.push_back(prefix + std::to_string(i));
    return out;
}

TEST_F(TableViewTest, SectionsHaveTitledHeadersAndFootersAndRowsReuseTheirCells) {
    rows->sections = {{"Alpha", "Beta"}, numbered("Row ", 500)};
    rows->headers = {"Servers", "Bridges"};
    rows->footers = {"2 servers"};
    auto table = make();
    EXPECT_TRUE(driver.viewWithText("Servers"));
    EXPECT_TRUE(driver.viewWithText("2 servers"));
    // Header 22, two rows of 44, footer 22; then the next section's header.
    EXPECT_EQ(table->rectForRowAtIndexPath(row(1)), CGRectMake(0, 66, 400, 44));
    // The first section takes 22 + 88 + 22 = 132 points. This header fills 132 to 154, so a point
    // at y 160 hits the row below it and one at 140 hits no row.
    EXPECT_EQ(table->rectForHeaderInSection(1), CGRectMake(0, 132, 400, 22));
    EXPECT_EQ(table->rectForRowAtIndexPath(row(0, 1)).origin.y, 154);
    EXPECT_EQ(table->indexPathForRowAtPoint({10, 160}), row(0, 1));
    EXPECT_EQ(table->indexPathForRowAtPoint({10, 140}), std::nullopt);  // on the header

    for (int i = 0; i < 40; ++i) {
        TouchInjector(driver.window()).scroll({200, 300}, 0, 500);
        // Laying out after every scroll makes the table fill each position in turn; a single
        // layout at the end could skip the rows between and leave reuse untested.
        table->layoutIfNeeded();
    }
    // At most 15 rows of 44 points can touch a 600-point view, so a count below 25 for 502 rows
    // means that cells leaving the view are used again.
    EXPECT_LT(rows->made, 25);
    auto shown = shownTexts(*table);
    // Guards the loop below, which would pass without checking anything if no row were visible.
    // The loop also shows that the first section is out of view, since Alpha and Beta match no
    // "Row" text.
    ASSERT_FALSE(shown.empty());
    for (const auto& p : table->indexPathsForVisibleRows())
        EXPECT_EQ(table->cellForRowAtIndexPath(p)->textLabel()->text(), "Row " + std::to_string(p.row()));
    EXPECT_EQ(table->cellForRowAtIndexPath(row(0, 0)), nullptr);
    driver.snap("table-plain.png");
}

TEST_F(TableViewTest, GroupedSectionsAreSpacedAndTitledAboveTheirRows) {
    rows->sections = {{"Name", "Host"}, {"Port"}};
    rows->headers = {std::nullopt, "Connection"};
    auto table = make(UITableViewStyle::Grouped);
    EXPECT_EQ(table->rectForRowAtIndexPath(row(0)).origin.y, 35);        // the first group's gap
    EXPECT_EQ(table->rectForHeaderInSection(1).size.height, 38);         // a titled group
    // Top gap 35, two rows 88, spacing 8 and the titled header 38 put the second group's first row
    // at 169.
    EXPECT_EQ(table->rectForRowAtIndexPath(row(0, 1)).origin.y, 35 + 88 + 8 + 38);
    auto title = driver.viewWithText("Connection");
    ASSERT_TRUE(title);
    // The title's rectangle is converted to window coordinates while the row's is in table
    // coordinates. They can be compared because the table sits at the origin of the root view and
    // has not been scrolled.
    EXPECT_LT(title->convertRectToView(title->bounds(), nullptr).origin.y, table->rectForRowAtIndexPath(row(0, 1)).origin.y);
    driver.snap("table-grouped.png");
}

TEST_F(TableViewTest, CellStylesPlaceTheirLabelsAndAccessoriesTakeTheirRoom) {
    struct Case {
        UITableViewCellStyle style;
        // Both directions are checked for each style, so a Value1 detail must be to the right and
        // also not below, and a Subtitle detail the other way round.
        bool detailRight, detailBelow;
    };
    const Case cases[] = {{UITableViewCellStyle::Value1, true, false}, {UITableViewCellStyle::Subtitle, false, true}};
    for (const Case& c : cases) {
        auto cell = std::make_shared<UITableViewCell>(c.style, "x");
        cell->setFrame(CGRectMake(0, 0, 400, 60));
        cell->textLabel()->setText("Server");
        cell->detailTextLabel()->setText("running");
        cell->layoutIfNeeded();
        CGRect text = cell->textLabel()->frame(), detail = cell->detailTextLabel()->frame();
        EXPECT_EQ(detail.origin.x > CGRectGetMaxX(text), c.detailRight) << int(c.style);
        EXPECT_EQ(detail.origin.y >= CGRectGetMaxY(text), c.detailBelow) << int(c.style);
    }
    // A cell without a detail label returns null here, which is why Rows tests for it before
    // setting the detail text.
    EXPECT_EQ(std::make_shared<UITableViewCell>()->detailTextLabel(), nullptr);

    rows->sections = {{"Plain", "Leads on", "Details", "Chosen"}};
    rows->accessories = {{row(1), UITableViewCellAccessoryType(1)},
                         {row(2), UITableViewCellAccessoryType(2)},
                         {row(3), UITableViewCellAccessoryType(3)}};
    auto table = make();
    // Row 0 has no accessory, so its content width is the measure that the three others must fall
    // short of.
    double full = table->cellForRowAtIndexPath(row(0))->contentView()->frame().size.width;
    for (std::int64_t r = 1; r <= 3; ++r)
        EXPECT_LT(table->cellForRowAtIndexPath(row(r))->contentView()->frame().size.width, full) << r;
    // The detail button is a button of its own: tapping it is not selecting the row.
    UIView* button = table->cellForRowAtIndexPath(row(2))->accessoryControl();
    ASSERT_TRUE(button);
    driver.tapView(button);
    // Comparing the whole log also rules out a "select 2" entry beside the accessory call.
    EXPECT_EQ(rows->calls, std::vector<std::string>{"accessory 2"});
    EXPECT_FALSE(table->indexPathForSelectedRow());
    // The checkmark is drawn in the tint colour at the right of its row.
    CGRect chosen = table->rectForRowAtIndexPath(row(3));
    bool tinted = false;
    Bitmap shot = driver.render();
    // Row 3 spans y 132 to 176 and ends at x 400, so the scan covers x 370 to 385 and y 147 to
    // 160. Row coordinates are used directly as pixel positions, which needs one pixel per point
    // and a table at the window's origin.
    for (int x = int(CGRectGetMaxX(chosen)) - 30; x < int(CGRectGetMaxX(chosen)) - 14; ++x)
        for (int y = int(chosen.origin.y) + 15; y < int(CGRectGetMaxY(chosen)) - 15; ++y) {
            RGBA8 p = shot.pixel(x, y);
            // High blue with low red leaves out both a white background and black text; one such
            // pixel is enough.
            tinted = tinted || (p.b > 200 && p.r < 100);
        }
    EXPECT_TRUE(tinted);
}

TEST_F(TableViewTest, TapsSelectOneRowAndCodeSelectsAndScrolls) {
    rows->sections = {numbered("Row ", 100)};
    rows->refused = {row(3)};
    auto table = make();
    driver.tap("Row 1");
    driver.tap("Row 2");
    driver.tap("Row 3");  // the delegate refuses it
    // The deselect of the old row comes before the select of the new one. Row 3 adds nothing, not
    // even a deselect of row 2.
    EXPECT_EQ(rows->calls, (std::vector<std::string>{"select 1", "deselect 1", "select 2"}));
    EXPECT_EQ(table->indexPathForSelectedRow(), row(2));
    EXPECT_TRUE(table->cellForRowAtIndexPath(row(2))->isSelected());

    rows->calls.clear();
    table->selectRowAtIndexPath(row(80), false, UITableViewScrollPosition::Top);
    // Selecting from code changes the selection without calling the delegate, unlike a tap.
    EXPECT_TRUE(rows->calls.empty());
    EXPECT_EQ(table->indexPathForSelectedRow(), row(80));
    // Row 80 can reach the top because 3520 is below the largest offset, 100 * 44 - 600 = 3800.
    // Row 99 at the bottom lands exactly on that limit.
    EXPECT_EQ(table->contentOffset().y, 80 * 44);
    EXPECT_TRUE(table->cellForRowAtIndexPath(row(80))->isSelected());
    table->scrollToRowAtIndexPath(row(99), UITableViewScrollPosition::Bottom, false);
    EXPECT_EQ(table->contentOffset().y, 100 * 44 - 600);
    table->reloadData();
    table->layoutIfNeeded();
    // Reloading drops the selection, so a caller that wants to keep it has to select the row
    // again.
    EXPECT_FALSE(table->indexPathForSelectedRow());
}

// A keyboard's inset covers the bottom of the table: a row scrolled to any position lands in
// what the insets leave in view (600 points tall, 250 of them under the keys).
TEST_F(TableViewTest, AScrolledRowLandsInWhatTheInsetsLeaveInView) {
    struct Case {
        const char* what;
        UITableViewScrollPosition position;
        std::int64_t row;
        double rowTopInView;  // the row's top, from the table's top edge
    };
    // The insets leave 20 to 350 in view, 330 points. Middle puts a row's top at (330 - 44) / 2 +
    // 20 = 163. For row 99 that would need offset 4356 - 163 = 4193, but scrolling ends at 4400 +
    // 250 - 600 = 4050, so its top stays at 306.
    const Case cases[] = {
        {"middle", UITableViewScrollPosition::Middle, 40, (600 - 250 - 20 - 44) / 2.0 + 20},
        {"top", UITableViewScrollPosition::Top, 40, 20},
        {"bottom", UITableViewScrollPosition::Bottom, 40, 600 - 250 - 44},
        {"none, from below", UITableViewScrollPosition::None, 60, 600 - 250 - 44},
        {"none, from above", UITableViewScrollPosition::None, 10, 20},
        {"middle of the last rows: as far as the inset lets it", UITableViewScrollPosition::Middle, 99, 600 - 250 - 44},
    };
    rows->sections = {numbered("Row ", 100)};
    auto table = make();
    table->setContentInset({20, 0, 250, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with content from 1340 to 1670 in view, roughly rows 30 to 37. The None
        // cases depend on this: row 60 lies below and stops at the lower edge, row 10 lies above
        // and stops at the upper one.
        table->setContentOffset({0, 30 * 44});
        table->scrollToRowAtIndexPath(row(c.row), c.position, false);
        EXPECT_EQ(table->rectForRowAtIndexPath(row(c.row)).origin.y - table->contentOffset().y, c.rowTopInView);
    }
}

TEST_F(TableViewTest, EditingModeDeletesThroughTheConfirmationButtonAndReordersByDragging) {
    rows->sections = {{"One", "Two", "Three", "Four"}};
    rows->movable = true;
    auto table = make();
    table->setEditing(true);
    table->layoutIfNeeded();
    auto cell = table->cellForRowAtIndexPath(row(1));
    ASSERT_TRUE(cell->editingControl());
    ASSERT_TRUE(cell->reorderControl());
    // The content moves right to make room for the editing control at the left edge.
    EXPECT_GE(cell->contentView()->frame().origin.x, 38);
    driver.tapView(cell->editingControl());
    EXPECT_TRUE(cell->showingDeleteConfirmation());
    EXPECT_TRUE(rows->calls.empty());  // nothing is deleted before the confirmation
    driver.tap("Delete");
    // The first number is the editing style, Delete, and the second is the row.
    EXPECT_EQ(rows->calls, std::vector<std::string>{"commit 1 1"});
    EXPECT_EQ(shownTexts(*table), (std::vector<std::string>{"One", "Three", "Four"}));

    // Drag "One" by its reorder control down over "Four".
    rows->calls.clear();
    // Looked up afresh after the deletion, since index paths now refer to the shortened list.
    UIView* handle = table->cellForRowAtIndexPath(row(0))->reorderControl();
    CGRect grip = handle->convertRectToView(handle->bounds(), nullptr);
    CGPoint from{CGRectGetMidX(grip), CGRectGetMidY(grip)};
    // Two row heights carry the grip from the middle of row 0 to the middle of row 2, the last row
    // now that one is gone.
    driver.drag(from, {from.x, from.y + 2 * 44}, 20);
    EXPECT_EQ(rows->calls, std::vector<std::string>{"move 0 2"});
    EXPECT_EQ(shownTexts(*table), (std::vector<std::string>{"Three", "Four", "One"}));
    EXPECT_EQ(table->cellForRowAtIndexPath(row(2))->frame().origin.y, 88);

    // A delete the data does not follow is refused loudly.
    EXPECT_THROW(table->deleteRowsAtIndexPaths({row(0)}, UITableViewRowAnimation::Fade), NSException);
}

TEST_F(TableViewTest, ASwipeToTheLeftShowsTheDeleteButtonAndATapElsewhereHidesIt) {
    rows->sections = {{"One", "Two", "Three"}};
    auto table = make();
    auto cell = table->cellForRowAtIndexPath(row(1));
    driver.swipe(cell.get(), UISwipeGestureRecognizerDirectionLeft);
    ASSERT_TRUE(cell->showingDeleteConfirmation());
    EXPECT_TRUE(driver.viewWithText("Delete"));
    // While the button is showing, a tap on another row is used up by hiding it, so no "select 2"
    // reaches the log.
    driver.tap("Three");
    EXPECT_FALSE(cell->showingDeleteConfirmation());
    EXPECT_TRUE(rows->calls.empty());  // the tap only hid the button
    driver.swipe(cell.get(), UISwipeGestureRecognizerDirectionLeft);
    driver.tap("Delete");
    EXPECT_EQ(rows->calls, std::vector<std::string>{"commit 1 1"});
    EXPECT_EQ(shownTexts(*table), (std::vector<std::string>{"One", "Three"}));
}

}  // namespace

namespace {

TEST_F(TableViewTest, EachPieceOfWorkKeepsTheLoopFromIdleAndIdleFollowsOnceItIsDone) {
    rows->sections = {{"a", "b", "c"}};
    auto table = make();
    // Work left over from building the table has to finish first, or the first case could report
    // that as its busy reason.
    ASSERT_TRUE(driver.settle());
    struct Case {
        const char* what;
        std::function<void()> start;
        const char* busy;
        double seconds;  // of the program's time for the work to end; 0: one turn ends it
    };
    // The cases share one model and build on each other: the layout case appends "d", then the
    // animation case removes "a", which gives the b, c, d expected at the end. Reordering them
    // changes what the animation deletes from.
    const Case cases[] = {
        {"a posted block", [] { DispatchQueue::main()->async([] {}); }, "a block is queued", 0},
        {"a due timer", [] { NSTimer::scheduledTimerWithTimeInterval(0, false, [](NSTimer&) {}); }, "a timer is due", 0},
        {"a pending layout", [&] {
             rows->sections[0].push_back("d");
             table->reloadData();
         }, "a view awaits layout", 0},
        {"a running animation", [&] {
             rows->sections[0].erase(rows->sections[0].begin());
             table->deleteRowsAtIndexPaths({row(0)}, UITableViewRowAnimation::Fade);
         }, "an animation runs", 0.3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.start();
        // Read before the loop gets a turn, while the work just started is still pending.
        EXPECT_EQ(RunLoop::main().busyReason(), c.busy);
        // The animation ends by moving the test clock forward its 0.3 seconds; the other kinds of
        // work need one pass of the loop with no waiting time.
        if (c.seconds > 0) clock.advance(c.seconds);
        else RunLoop::main().runMode(NSDefaultRunLoopMode, 0);
        EXPECT_TRUE(RunLoop::main().isIdle()) << RunLoop::main().busyReason();
    }
    EXPECT_EQ(shownTexts(*table), (std::vector<std::string>{"b", "c", "d"})) << "laid out by the turn, not by hand";
}

}  // namespace

namespace {

TEST_F(TableViewTest, BatchUpdatesCarryCellsAndSelectionToTheirRowsSlideThemAndRefuseCountsThatDoNotAddUp) {
    rows->sections = {{"a", "b", "c", "d", "e"}};
    auto table = make();
    table->selectRowAtIndexPath(row(3), false, UITableViewScrollPosition::None);
    // The cell and its frame are kept from before the update, to show later that the same object
    // moved and where its slide began.
    auto cellOfD = table->cellForRowAtIndexPath(row(3));
    const CGRect wasAt = cellOfD->frame();

    // Delete "a", insert "new" at 1, move "d" (now 2) to the front.
    rows->sections[0] = {"d", "new", "b", "c", "e"};
    // The model already has its final order, and the counts are compared for the batch as a whole:
    // 5 rows - 1 deleted + 1 inserted = 5.
    table->beginUpdates();
    table->deleteRowsAtIndexPaths({row(0)}, UITableViewRowAnimation::Fade);
    table->insertRowsAtIndexPaths({row(1)}, UITableViewRowAnimation::Fade);
    // The source is row 3, the place of "d" before the update, while the target and the inserted
    // row count in the new order. With "d" at 0 and "new" at 1, the untouched b, c and e fill the
    // places left.
    table->moveRowAtIndexPath(row(3), row(0));
    table->endUpdates();
    EXPECT_EQ(table->cellForRowAtIndexPath(row(0)), cellOfD) << "the same cell, now first";
    EXPECT_EQ(table->indexPathsForSelectedRows(), std::vector<NSIndexPath>{row(0)});
    EXPECT_TRUE(cellOfD->isSelected());
    EXPECT_EQ(shownTexts(*table), (std::vector<std::string>{"d", "new", "b", "c", "e"}));
    // The kept row slides up from where it was; the new one fades in.
    EXPECT_EQ(UIViewAnimation::presentation(cellOfD.get()).center, (CGPoint{CGRectGetMidX(wasAt), CGRectGetMidY(wasAt)}));
    // The presentation holds what is on screen at this moment, here the start of the fade, while
    // the view's own properties hold the values the animation ends with.
    EXPECT_EQ(UIViewAnimation::presentation(table->cellForRowAtIndexPath(row(1)).get()).alpha, 0);
    clock.advance(0.3);
    // Once the time is up the cell rests at the middle of row 0, half of 44.
    EXPECT_EQ(UIViewAnimation::presentation(cellOfD.get()).center.y, 22);
    EXPECT_EQ(table->cellForRowAtIndexPath(row(1))->alpha(), 1);

    // The data grew by one but the update says two: refused, loudly.
    rows->sections[0].push_back("f");
    try {
        // Outside beginUpdates and endUpdates, the call is checked as an update of its own: 5 rows
        // + 2 inserted = 7, but the data source reports 6.
        table->insertRowsAtIndexPaths({row(5), row(6)}, UITableViewRowAnimation::Fade);
        ADD_FAILURE() << "an update that does not add up went through";
    } catch (const NSException& e) {
        EXPECT_EQ(e.name(), NSInternalInconsistencyException);
        EXPECT_NE(e.reason().find("row"), std::string::npos) << e.reason();
    }
}

}  // namespace

namespace {

// A reused cell given a new accessory view each time shows only the last one.
TEST(TableViewCellAccessory, ANewAccessoryViewReplacesTheOldOne) {
    // The cell stands alone, without a table or window, so the superview checks depend on
    // setAccessoryView itself.
    UITableViewCell cell(UITableViewCellStyle::Value1, "Row");
    auto first = std::make_shared<UIView>(CGRectMake(0, 0, 20, 20));
    auto second = std::make_shared<UIView>(CGRectMake(0, 0, 20, 20));
    cell.setAccessoryView(first);
    cell.setAccessoryView(second);
    // Setting the view that is already in place must leave it attached; removing the old view
    // after adding the new one would take it off the cell here.
    cell.setAccessoryView(second);
    EXPECT_EQ(first->superview(), nullptr);
    EXPECT_EQ(second->superview(), &cell);
    cell.setAccessoryView(nullptr);
    EXPECT_EQ(second->superview(), nullptr);
}

}  // namespace
