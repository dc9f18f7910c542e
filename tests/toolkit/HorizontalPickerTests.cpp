/*
 * Checks a paged strip of labels, first on its own and then inside table cells. The fixture puts a
 * 100-point-wide picker in a driven window, so item i rests at content offset 100 * i, and much of
 * the arithmetic below follows from that. A data source supplies titles when the picker reloads,
 * and a delegate records choices, which lets the tests tell moves by touch, which are reported,
 * from moves by code, which are not. Later tests add margins, compare renderings pixel by pixel
 * and let one object answer for several rows by index path.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "platform/dispatch/TestClock.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/UIGestureRecognizer.h"
#include "platform/ui/UITableView.h"
#include "tests/support/ui/UIDriver.h"
#include "toolkit/HorizontalPickerView.h"
#include "toolkit/HorizontalPickerViewCell.h"

namespace {

// Pages titled "1/10" and so on, as the grid screens show them.
class Pages : public HorizontalPickerViewDataSource, public HorizontalPickerViewDelegate {
public:
    std::int64_t count = 10;
    // When false, titleForItem() returns nullopt, and the picker still places labels but with
    // empty text.
    bool titles = true;
    std::vector<std::int64_t> chosen;
    std::int64_t numberOfItemsInPickerView(HorizontalPickerView&) override { return count; }
    std::optional<std::string> titleForItem(HorizontalPickerView&, std::int64_t index) override {
        if (!titles) return std::nullopt;
        return std::to_string(index + 1) + "/" + std::to_string(count);
    }
    void didSelectItem(HorizontalPickerView&, std::int64_t index) override { chosen.push_back(index); }
};

// A data source that answers nothing.
class Silent : public HorizontalPickerViewDataSource {};

class HorizontalPickerTest : public ::testing::Test {
protected:
    // The picker gets no data source here, so a test can look at it before its first reload or
    // give it a different source.
    void SetUp() override {
        root = std::make_shared<UIViewController>();
        driver.setRoot(root);
        pages = std::make_shared<Pages>();
        picker = std::make_shared<HorizontalPickerView>(CGRectMake(200, 100, 100, 30));
        root->view()->addSubview(picker);
    }

    // The reload comes last because it is what makes the picker read the item count and place its
    // labels; a test that changes the count later has to reload again.
    void attach() {
        picker->setDataSource(pages);
        picker->setDelegate(pages);
        picker->reloadData();
    }
    // The items whose labels are placed, in order, and what they show.
    std::vector<std::string> placed() {
        // Each entry is "index:text", with the index worked out from the label's position: a label
        // at x = 200 showing "3/10" becomes "2:3/10". This holds only while items are 100 points
        // wide. Sorting by x makes the result independent of the order in which the picker keeps
        // its labels.
        std::vector<std::pair<double, std::string>> labels;
        for (const auto& label : picker->visibleViews()) {
            EXPECT_EQ(label->superview(), picker->contentView());
            labels.emplace_back(label->frame().origin.x, label->text());
        }
        std::sort(labels.begin(), labels.end());
        std::vector<std::string> out;
        for (const auto& [x, text] : labels) out.push_back(std::to_string(int(x / 100)) + ":" + text);
        return out;
    }
    void swipe(unsigned direction) { driver.swipe(picker.get(), direction); }

    // Declared before the driver, so it is built first and destroyed last.
    TestClock clock;
    UIDriver driver;
    UIViewControllerPtr root;
    std::shared_ptr<Pages> pages;
    std::shared_ptr<HorizontalPickerView> picker;
};

TEST_F(HorizontalPickerTest, OnlyTheCurrentItemAndTwoEitherSideHaveLabelsAndLabelsAreReused) {
    EXPECT_TRUE(picker->visibleViews().empty());  // nothing before the first reload
    EXPECT_EQ(picker->selectedItem(), 0);
    attach();
    // Item 0 has no neighbours on its left, so three labels are enough instead of five.
    EXPECT_EQ(placed(), (std::vector<std::string>{"0:1/10", "1:2/10", "2:3/10"}));
    EXPECT_EQ(picker->contentView()->contentSize(), CGSizeMake(1000, 30));

    // Gathers the distinct label objects by address. The jump from item 0 to item 5 replaces 0..2
    // by 3..7 with no overlap, so reuse has to turn the three old labels into new ones for the
    // total to stay at five.
    std::set<UILabel*> made;
    for (const auto& label : picker->visibleViews()) made.insert(label.get());
    picker->setSelectedItem(5);
    EXPECT_EQ(placed(), (std::vector<std::string>{"3:4/10", "4:5/10", "5:6/10", "6:7/10", "7:8/10"}));
    picker->setSelectedItem(9);
    EXPECT_EQ(placed(), (std::vector<std::string>{"7:8/10", "8:9/10", "9:10/10"}));
    // Walking the whole strip never needs more than five labels.
    for (std::int64_t i = 0; i < 10; ++i) {
        picker->setSelectedItem(i);
        EXPECT_LE(picker->visibleViews().size(), 5u);
        for (const auto& label : picker->visibleViews()) made.insert(label.get());
        // Labels waiting for reuse count too; otherwise a picker that kept making labels and set
        // the old ones aside could go unnoticed.
        for (const auto& label : picker->recycledViews()) made.insert(label.get());
    }
    EXPECT_LE(made.size(), 5u);
    EXPECT_TRUE(pages->chosen.empty());  // moves by code are not reported
}

TEST_F(HorizontalPickerTest, DataSourcesThatDoNotAnswerGiveNoItemsOrLabelsWithoutText) {
    auto silent = std::make_shared<Silent>();
    picker->setDataSource(silent);
    picker->reloadData();
    // The source overrides nothing, so the count comes from the interface's own default, which
    // amounts to no items.
    EXPECT_EQ(picker->itemCount(), 0);
    EXPECT_TRUE(picker->visibleViews().empty());
    EXPECT_EQ(picker->contentView()->contentSize().width, 0);

    pages->titles = false;
    attach();
    EXPECT_EQ(placed(), (std::vector<std::string>{"0:", "1:", "2:"}));
}

TEST_F(HorizontalPickerTest, OnlyAnIndexAmongTheItemsIsSelected) {
    attach();
    picker->setSelectedItem(3);
    ASSERT_EQ(picker->contentView()->contentOffset().x, 300);
    struct Case {
        std::int64_t index;
        std::int64_t selected;
        double offset;
    };
    // The order matters: the refused indices run first, while item 3 is still selected, so each
    // must leave 3 and 300 as they were. The last case leaves item 9 selected for the checks after
    // the loop.
    for (const Case& c : std::vector<Case>{{-1, 3, 300},
                                           {-7, 3, 300},
                                           {10, 3, 300},
                                           {11, 3, 300},
                                           {LLONG_MAX, 3, 300},  // the not-found index
                                           {LLONG_MIN, 3, 300},
                                           {0, 0, 0},
                                           {9, 9, 900}}) {
        picker->setSelectedItem(c.index);
        EXPECT_EQ(picker->selectedItem(), c.selected) << c.index;
        EXPECT_EQ(picker->contentView()->contentOffset().x, c.offset) << c.index;
    }
    // Scrolling to an item leaves the selection as it was.
    picker->selectItemAtIndex(4, false);
    // The strip moves to 4 * 100 while the selection stays at 9, so offset and selection may
    // differ after this call.
    EXPECT_EQ(picker->contentView()->contentOffset().x, 400);
    EXPECT_EQ(picker->selectedItem(), 9);
    // The same range rule applies to scrolling: a negative index leaves the strip where it is.
    picker->selectItemAtIndex(-1, false);
    EXPECT_EQ(picker->contentView()->contentOffset().x, 400);
    EXPECT_TRUE(pages->chosen.empty());

    // An empty picker takes no index at all.
    pages->count = 0;
    // The new count takes effect only through the reload. With no items even index 0 is out of
    // range.
    picker->reloadData();
    picker->setSelectedItem(0);
    EXPECT_EQ(picker->contentView()->contentOffset().x, 0);
}

TEST_F(HorizontalPickerTest, ASwipeComesToRestOnAWholeItemAndIsReportedEveryTime) {
    attach();
    swipe(UISwipeGestureRecognizerDirectionLeft);
    double x = picker->contentView()->contentOffset().x;
    EXPECT_GT(x, 0);
    // How far the swipe travels is left open; what is fixed is that it stops on a multiple of the
    // item width and that the selection matches that offset.
    EXPECT_EQ(std::fmod(x, 100), 0) << x;
    ASSERT_EQ(pages->chosen.size(), 1u);
    EXPECT_EQ(pages->chosen.back(), picker->selectedItem());
    EXPECT_EQ(picker->selectedItem() * 100, x);

    // A short slow drag springs back to the same item and still tells the delegate.
    std::int64_t before = picker->selectedItem();
    // The drag covers 20 points of a 100-point item, too little to reach the next one. The list
    // then holds the same index twice, once from the swipe and once from this drag.
    driver.drag({250, 115}, {230, 115}, 20);
    EXPECT_EQ(picker->contentView()->contentOffset().x, x);
    EXPECT_EQ(pages->chosen, (std::vector<std::int64_t>{before, before}));

    // A swipe anywhere on the strip moves it, and the first item is a hard stop.
    for (int i = 0; i < 4; ++i) swipe(UISwipeGestureRecognizerDirectionRight);
    EXPECT_EQ(picker->contentView()->contentOffset().x, 0);
    EXPECT_EQ(picker->selectedItem(), 0);  // pulled hard against the first item: still chosen
    EXPECT_EQ(pages->chosen.back(), 0);

    // A reload starts over at item 0 without a word to the delegate.
    picker->setSelectedItem(3);
    // Taken after the move by code, so the comparison below covers the reload alone.
    std::size_t heard = pages->chosen.size();
    picker->reloadData();
    EXPECT_EQ(picker->selectedItem(), 0);
    EXPECT_EQ(picker->contentView()->contentOffset().x, 0);
    EXPECT_EQ(pages->chosen.size(), heard);
}

TEST_F(HorizontalPickerTest, AnotherPeekInsetResizesTheStripAndStartsOver) {
    attach();
    picker->setSelectedItem(4);
    // Zero insets are what the picker already has, so this must not trigger the restart that a
    // real change brings.
    picker->setPeekInset(UIEdgeInsetsZero);  // the same: nothing happens
    EXPECT_EQ(picker->selectedItem(), 4);

    // Insets of 30 on both sides leave 100 - 60 = 40 points for the strip. That is also the new
    // item width, so ten items take 400 points.
    picker->setPeekInset(UIEdgeInsetsMake(0, 30, 0, 30));
    EXPECT_EQ(picker->selectedItem(), 0);
    EXPECT_EQ(picker->contentView()->frame(), CGRectMake(30, 0, 40, 30));
    EXPECT_EQ(picker->contentView()->contentSize(), CGSizeMake(400, 30));
    picker->setSelectedItem(2);
    // The neighbours show in the margins: the label of item 1 reaches into the left one.
    for (const auto& label : picker->visibleViews()) {
        if (label->text() == "2/10") {
            // Item 1 starts at 40 in the content and the strip is scrolled to 2 * 40 = 80, which
            // puts it at -40 in the strip. The strip itself begins at 30, so the label runs from
            // -10 to 30 in the picker.
            EXPECT_EQ(label->convertRectToView(label->bounds(), picker.get()), CGRectMake(-10, 0, 40, 30));
        }
    }
    // Touches in the margins go to the strip.
    EXPECT_EQ(picker->hitTest({5, 15}, nullptr), picker->contentView());
    // Outside the picker's own bounds nothing answers, even though the neighbour's label extends
    // to -10.
    EXPECT_EQ(picker->hitTest({-5, 15}, nullptr), nullptr);
}

// Columns of the window where two renderings differ.
std::pair<int, int> differingColumns(const Bitmap& a, const Bitmap& b, int y0, int y1) {
    // Both stay -1 when the renderings agree in rows y0 up to, but not including, y1. One
    // differing pixel is enough for a column, hence the break; first is set once, while last moves
    // on with each differing column.
    int first = -1, last = -1;
    for (int x = 0; x < a.width(); ++x)
        for (int y = y0; y < y1; ++y)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                if (first < 0) first = x;
                last = x;
                break;
            }
    return {first, last};
}

TEST_F(HorizontalPickerTest, TheGlassBandIsSixtyPointsWideInTheMiddleWhateverTheWidth) {
    pages->titles = false;  // no text, so only the band differs
    for (double width : {60.0, 112.0, 200.0}) {
        // The picker member is replaced for each width, and attach() then wires up the new one;
        // the old view has to leave the window or it would still be drawn.
        picker->removeFromSuperview();
        picker = std::make_shared<HorizontalPickerView>(CGRectMake(100, 100, width, 30));
        root->view()->addSubview(picker);
        attach();
        Bitmap plain = driver.render();
        picker->setShowGlass(true);
        Bitmap glass = driver.render();
        auto [first, last] = differingColumns(plain, glass, 100, 130);
        ASSERT_GE(first, 0) << width;
        // For a width of 112 the middle is at 100 + 56 = 156, so the band must lie within 126 to
        // 186. At width 60 it may fill the whole picker. The check on the span below keeps a much
        // narrower band from passing.
        EXPECT_GE(first, 100 + width / 2 - 30) << width;
        EXPECT_LE(last, 100 + width / 2 + 30) << width;
        EXPECT_GE(last - first, 50) << width;
    }
}

// One object serves the pickers of every row.
class Rows : public UITableViewDataSource, public HorizontalPickerViewCellDataSource, public HorizontalPickerViewCellDelegate {
public:
    // Has to be filled in by whoever creates the object, before the table loads, because new cells
    // receive it as their data source and delegate.
    std::weak_ptr<Rows> self;
    std::vector<std::string> heard;
    std::int64_t numberOfRowsInSection(UITableView&, std::int64_t) override { return 3; }
    UITableViewCellPtr cellForRowAtIndexPath(UITableView& table, const NSIndexPath& path) override {
        auto cell = std::dynamic_pointer_cast<HorizontalPickerViewCell>(table.dequeueReusableCellWithIdentifier("Picker"));
        // The cast gives null when there is no cell to reuse. Source and delegate are set just
        // once, at creation, since one object serves all rows.
        if (!cell) {
            cell = std::make_shared<HorizontalPickerViewCell>(UITableViewCellStyle::Default, "Picker");
            cell->setDataSource(self);
            cell->setDelegate(self);
        }
        // The row must be stored before the reload: the picker's questions are answered for the
        // stored path, so a reused cell would otherwise load the items of its former row.
        cell->setCurrentIndexPath(path);
        cell->reloadData();
        return cell;
    }
    // The count differs from row to row, so an answer meant for another row shows up at once: row
    // 2 has 4 items.
    std::int64_t numberOfItemsInPickerViewAtIndexPath(const NSIndexPath& path) override { return path.row() + 2; }
    std::optional<std::string> pickerViewAtIndexPathTitleForItem(const NSIndexPath& path, std::int64_t index) override {
        return "R" + std::to_string(path.row()) + "T" + std::to_string(index + 1);
    }
    void pickerViewAtIndexPathDidSelectItem(const NSIndexPath& path, std::int64_t index) override {
        heard.push_back(std::to_string(path.row()) + " " + std::to_string(index));
    }
};

TEST_F(HorizontalPickerTest, ACellAnswersItsPickerForItsOwnRow) {
    auto rows = std::make_shared<Rows>();
    rows->self = rows;
    auto table = std::make_shared<UITableView>(CGRectMake(0, 200, 400, 300), UITableViewStyle::Plain);
    table->setDataSource(rows);
    root->view()->addSubview(table);
    table->reloadData();
    table->layoutIfNeeded();
    auto cell = std::dynamic_pointer_cast<HorizontalPickerViewCell>(table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(2, 0)));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->pickerView()->itemCount(), 4);
    EXPECT_EQ(cell->pickerView()->frame(), CGRectMake(192, 8, 112, 30));
    EXPECT_EQ(cell->pickerView()->itemFont().pointSize(), 14);
    EXPECT_TRUE(driver.viewWithText("R2T1"));
    driver.swipe(cell->pickerView(), UISwipeGestureRecognizerDirectionLeft);
    ASSERT_EQ(rows->heard.size(), 1u);
    // The delegate hears the cell's own row together with the item, here "2 " followed by the
    // index the swipe stopped at.
    EXPECT_EQ(rows->heard[0], "2 " + std::to_string(cell->selectedItem()));
    EXPECT_GT(cell->selectedItem(), 0);

    // Without a stored row the cell asks the table where it is.
    auto first = std::dynamic_pointer_cast<HorizontalPickerViewCell>(table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0)));
    first->setCurrentIndexPath(std::nullopt);
    EXPECT_EQ(first->currentIndexPath(), NSIndexPath::indexPathForRow(0, 0));
}

}  // namespace
