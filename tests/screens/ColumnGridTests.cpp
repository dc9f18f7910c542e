// Column grids: how wide the columns are (sample letters, stretching to the view, image
// columns, a statement's result's headers), what the header and the rows show of a bridge
// table and of a data controller's own columns (sort marks, taps, short rows), the page sizes,
// and the filter and sort tiles.

#include <gtest/gtest.h>

#include <cmath>

#include "bridge/Filter.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UIImageView.h"
#include "screens/ColumnsRowViewController.h"
#include "screens/FilterRowViewController.h"
#include "screens/ListSelectColumnsRowViewController.h"
#include "screens/ModelColumnsRowViewController.h"
#include "screens/QueryResultDataController.h"
#include "screens/SortRowViewController.h"
#include "toolkit/DisclosureView.h"
#include "toolkit/RowHeaderLabel.h"
#include "toolkit/RowLabel.h"
#include "tests/screens/GridTesting.h"

namespace {

// A bridge table the test gives, loaded at once; records the rows opened.
class FixedTable : public TableDataController {
public:
    // Static because the screen creates its controller from a registered class, so the test has no
    // instance to hand the table to. It has to be set before the grid is shown, since loadData
    // reads it and follows the pointer.
    static inline ResponseTablePtr given;
    static inline std::string image;
    void loadData(const ParentPtr&) override {
        setTable(given);
        Array rows;
        for (const ResponseRowPtr& r : given->Rows) rows.emplace_back(r);
        setRows(std::move(rows));
    }
    std::optional<std::string> getImage() override { return image; }
    // Records the index in place of opening anything, so a test can see which row's disclosure was
    // tapped.
    void tapOnDisclosure(std::uint64_t index) override { opened.push_back(index); }
    std::vector<std::uint64_t> opened;
};

// A statement's result that the test gives, shown as the result screen shows one.
class FixedResult : public QueryResultDataController {
public:
    // Separate from the table of FixedTable. The two classes load alike and differ in their base,
    // which is what lets the tests compare the headers of a statement's result with those of other
    // tables.
    static inline ResponseTablePtr given;
    void loadData(const ParentPtr&) override {
        setTable(given);
        Array rows;
        for (const ResponseRowPtr& r : given->Rows) rows.emplace_back(r);
        setRows(std::move(rows));
    }
};

// Columns the data controller defines: the captions, widths and values the test gives.
class ModelRows : public TableDataController {
public:
    // headers and widths run by column and must match each other in length; values runs by row,
    // and a row in it may hold fewer cells than there are headers.
    static inline std::vector<std::string> headers;
    static inline std::vector<double> widths;
    static inline std::vector<Array> values;
    // One placeholder for each row of values. The rows just give the count, as the cell texts come
    // from columnValues, where at() throws for an index outside values.
    void loadData(const ParentPtr&) override { setRows(Array(values.size(), Value("row"))); }
    std::vector<std::string> columnHeaders() override { return headers; }
    std::vector<double> columnWidths() override { return widths; }
    Array columnValues(std::uint64_t index) override { return values.at(index); }
    void headerLabelTouched(std::uint64_t column) override { tapped.push_back(column); }
    // Rows name their own images when the test gives any.
    static inline std::map<std::uint64_t, std::optional<std::string>> images;
    // Follows from the map, so a test that leaves images empty gets a controller without images of
    // its own for each row.
    bool implementsGetDynamicImage() const override { return !images.empty(); }
    // The contains check comes first because operator[] would otherwise insert an entry for an
    // unlisted row and change what implementsGetDynamicImage answers. A listed row may also hold
    // nullopt, which likewise means no image.
    std::optional<std::string> getDynamicImage(std::uint64_t row) override { return images.contains(row) ? images[row] : std::nullopt; }
    std::vector<std::uint64_t> tapped;
};

// Shows grids over the controllers above and looks into their views by tag. A caption or cell has
// tag 100 plus the column's Order for a table, counted from 1, and 100 plus the column's index for
// a controller's own columns, counted from 0. Tag 2000 is the disclosure and 10001 the row's
// image.
class ColumnGrids : public GridScreenTest {
protected:
    void SetUp() override {
        GridScreenTest::SetUp();
        // gridScreen looks these classes up by name, so they have to be registered before a test
        // builds its screen.
        registerClass(Class<Object>::of<FixedTable>("FixedTable"));
        registerClass(Class<Object>::of<ModelRows>("ModelRows"));
        registerClass(Class<Object>::of<FixedResult>("FixedResult"));
        // Statics outlive a test, so what one test sets here is cleared before the next.
        FixedTable::image = "";
        ModelRows::images = {};
        preferences = std::make_shared<Preferences>();
        preferences->setRows(Value(10));
        delegate()->setCurrentPreferences(preferences);
    }
    static BridgeScreenDataPtr gridScreen(const char* dataController, const char* rowView) {
        auto screen = tileScreen();
        screen->dataController = Class<BaseDataController>::named(dataController);
        screen->rowView = Class<RowViewContoller>::named(rowView);
        return screen;
    }
    // The widths of a table for a screen of that width.
    static Dictionary widthsFor(std::vector<ResponseColumnPtr> columns, double viewWidth) {
        auto table = std::make_shared<ResponseTable>();
        table->Columns = std::move(columns);
        // Nothing is loaded or shown: the width calculation gets by with the table's columns and
        // the width of the attached view.
        TableDataController data;
        data.setTable(table);
        // Held in a local until the widths are computed, whatever kind of reference the data
        // controller keeps.
        auto screen = std::make_shared<UIViewController>();
        screen->view()->setFrame(CGRectMake(0, 0, viewWidth, 400));
        data.setViewController(screen);
        return ColumnsRowViewController::getColumnWidths(data);
    }
    static double measured(const std::string& text) {
        // Rounded to float because the tests compare these widths with the grid's by exact
        // equality; the unrounded double could differ in its last digits.
        return float(QuorAppDelegate::ApplicationDelegate()->currentStyle()->RowLabelFont().sizeOfString(text).width);
    }
    template <class T>
    static T* tagged(UIView* view, std::int64_t tag) {
        // Null when the view is missing, when no view has the tag, or when the tagged view is of
        // another class.
        return view ? dynamic_cast<T*>(view->viewWithTag(tag)) : nullptr;
    }
    static UIView* header(const MainCollectionViewControllerPtr& grid) {
        // The layout pass comes first so that the header view exists when it is asked for. The
        // pointer returned does not own the view, so callers fetch it again after a refresh.
        grid->gridCollectionView()->layoutIfNeeded();
        return grid->gridCollectionView()
            ->supplementaryViewForElementKind(UICollectionElementKindSectionHeader, NSIndexPath::indexPathForItem(0, 0))
            .get();
    }
    static std::vector<std::string> headerTexts(UIView* header) {
        std::vector<std::string> texts;
        // Subviews need not be stored in their order on screen, so the captions are sorted by
        // their left edge. Empty captions stay in the list, because they show where the disclosure
        // and image columns are; hidden labels are left out.
        std::vector<std::pair<double, std::string>> placed;
        for (const UIViewPtr& view : header->subviews())
            if (auto* label = dynamic_cast<RowHeaderLabel*>(view.get()); label && !label->isHidden())
                placed.emplace_back(label->frame().origin.x, label->text());
        std::sort(placed.begin(), placed.end());
        for (auto& [x, text] : placed) texts.push_back(text);
        return texts;
    }

    PreferencesPtr preferences;
};

TEST_F(ColumnGrids, TextColumnsAreMeasuredInSampleLetters) {
    UIDriver driver("ipad");
    // Up to 20 letters the sample is a row of Ms; from 21 on it repeats "MaWq". Length 21 gives
    // five groups and one M, and 40 gives ten groups. The cases at 20 and 21 pin down the switch.
    const struct {
        std::uint64_t length;
        const char* sample;
    } cases[] = {
        {0, ""},
        {10, "MMMMMMMMMM"},
        {20, "MMMMMMMMMMMMMMMMMMMM"},
        {21, "MaWqMaWqMaWqMaWqMaWqM"},
        {40, "MaWqMaWqMaWqMaWqMaWqMaWqMaWqMaWqMaWqMaWq"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        // No screen width: nothing stretches.
        const Dictionary widths = widthsFor({responseColumn("Text", "Text", c.length, 1)}, 0);
        EXPECT_EQ(widths.get("Text").doubleValue(), measured(c.sample));
    }
}

TEST_F(ColumnGrids, NarrowTextColumnsFillTheViewExactlyAndImageColumnsKeepTheirWidth) {
    UIDriver driver("ipad");
    const Dictionary widths = widthsFor({responseColumn("Name", "Name", 10, 1), responseColumn("Rows", "Rows", 12, 2),
                                         responseColumn("Collation", "Collation", 30, 3, "Y"), responseColumn("QDGUDP_Image", "", 0, 4, "Y"),
                                         responseColumn("QDGUDP_IMAGE", "A long caption of pictures", 0, 5)},
                                        1024);
    const double name = widths.get("Name").doubleValue();
    const double rows = widths.get("Rows").doubleValue();
    // The two visible text columns fill the 1024 points on their own. The image columns are not
    // taken out of that width, which makes the whole row wider than the view.
    EXPECT_NEAR(name + rows, 1024, 0.001);
    // Both columns grow by the same factor, so their ratio stays that of ten Ms to twelve.
    EXPECT_NEAR(name / rows, measured("MMMMMMMMMM") / measured("MMMMMMMMMMMM"), 1e-4);
    // A hidden text column gets no entry at all, unlike the hidden image column checked next.
    EXPECT_FALSE(widths.contains("Collation"));
    // Hidden or not, an image column is at least 30 and as wide as its caption.
    EXPECT_EQ(widths.get("QDGUDP_Image").doubleValue(), 30);
    // This caption is wider than the minimum, so its own width counts. It is measured in the
    // header font, not in the font of the rows.
    const double caption = QuorAppDelegate::ApplicationDelegate()->currentStyle()->RowLabelHeaderFont().sizeOfString(
        "A long caption of pictures").width;
    EXPECT_EQ(widths.get("QDGUDP_IMAGE").doubleValue(), float(caption));

    // Wider than the view: nothing is stretched.
    const Dictionary wide = widthsFor({responseColumn("Name", "Name", 60, 1), responseColumn("Rows", "Rows", 60, 2)}, 300);
    EXPECT_EQ(wide.get("Name").doubleValue(), measured(ColumnsRowViewController::sampleText(60)));
}

TEST_F(ColumnGrids, ColumnsOfNoWidthOrBoundlessLengthStayDrawable) {
    UIDriver driver("ipad");
    // Two widths of 0 add up to 0, which leaves nothing to scale up to 1024. The answer has to be
    // 0, where a plain division by the sum would give no usable number.
    const Dictionary none = widthsFor({responseColumn("A", "A", 0, 1), responseColumn("B", "B", 0, 2)}, 1024);
    EXPECT_EQ(none.get("A").doubleValue(), 0);
    EXPECT_EQ(none.get("B").doubleValue(), 0);
    // A column of a type without a limit says a Length in the billions.
    const Dictionary huge = widthsFor({responseColumn("Text", "Text", 4'000'000'000ull, 1)}, 0);
    const double width = huge.get("Text").doubleValue();
    EXPECT_TRUE(std::isfinite(width));
    // The sample stops at longestSample letters, so no string of four billion characters is built
    // just to be measured.
    EXPECT_EQ(width, measured(ColumnsRowViewController::sampleText(ColumnsRowViewController::longestSample)));
}

TEST_F(ColumnGrids, TheHeaderAndRowsShowTheShownColumnsOfTheTable) {
    UIDriver driver("ipad");
    auto table = std::make_shared<ResponseTable>();
    // QDGUDP_State is drawn as an image column like QDGUDP_Image, and its cells name the picture
    // to show. Collation and QDGUDP_Image are hidden by their last argument.
    table->Columns = {responseColumn("Name", "Name", 20, 1), responseColumn("Engine", "Engine", 10, 2), responseColumn("Collation", "Collation", 20, 3, "Y"),
                      responseColumn("QDGUDP_Image", "", 0, 4, "Y"), responseColumn("QDGUDP_State", "State", 0, 5)};
    // Cells in any order, one missing.
    table->Rows = {responseRow({{2, Value("InnoDB")}, {5, Value("bridge")}, {1, Value("t_one")}, {3, Value("utf8")}}),
                   responseRow({{1, Value("t_two")}, {5, Value("bridge")}})};
    FixedTable::given = table;
    FixedTable::image = "tables";
    auto grid = showMain(driver, gridScreen("FixedTable", "ColumnsRowViewController"));
    driver.snap("columns-grid-ipad.png");

    // The disclosure and row-image captions are empty; image columns have no caption.
    EXPECT_EQ(headerTexts(header(grid)), (std::vector<std::string>{"", "", "Name", "Engine", ""}));
    EXPECT_FALSE(tagged<RowHeaderLabel>(header(grid), 103)) << "a hidden column has no caption";

    auto& columns = dynamic_cast<ColumnsRowViewController&>(*grid->rowViewContoller());
    const Dictionary& widths = *columns.columnWidth();
    const double name = widths.get("Name").doubleValue();
    // The row: disclosure, row image, then the text columns filling the view, then the image
    // columns, the hidden one included.
    EXPECT_NEAR(columns.getRowSize().width, 30 + 30 + 1024 + 30 + widths.get("QDGUDP_State").doubleValue(), 0.001);
    EXPECT_EQ(columns.getRowSize().height, 30);

    UIView* first = content(grid, 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(tagged<DisclosureView>(first, 2000)->frame(), CGRectMake(0, 0, 30, 30));
    EXPECT_TRUE(samePicture(tagged<UIImageView>(first, 10001)->image(), themedimageNamed("tables")));
    EXPECT_EQ(tagged<RowLabel>(first, 101)->text(), "t_one");
    // The x of 60 is the 30 points of the disclosure plus the 30 of the row image.
    EXPECT_EQ(tagged<RowLabel>(first, 101)->frame(), CGRectMake(60, 0, name, 30));
    EXPECT_EQ(tagged<RowLabel>(first, 102)->text(), "InnoDB");
    // The first row does have a value for column 3, but a hidden column gets no cell.
    EXPECT_FALSE(first->viewWithTag(103));
    auto* state = tagged<UIImageView>(first, 105);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->frame().size, (CGSize{30, 30}));
    EXPECT_TRUE(samePicture(state->image(), themedimageNamed("bridge")));
    // The second row has no Engine cell: the text the format gives for no value.
    UIView* second = content(grid, 1);
    EXPECT_EQ(tagged<RowLabel>(second, 101)->text(), "t_two");
    // A controller's own columns behave differently: there a missing cell stays empty, as the test
    // of short rows checks.
    EXPECT_EQ(tagged<RowLabel>(second, 102)->text(), "(null)");

    const ThemePtr& theme = QuorAppDelegate::ApplicationDelegate()->currentStyle();
    EXPECT_EQ(first->backgroundColor(), std::optional<UIColor>(theme->RowBackColor()));
    EXPECT_EQ(second->backgroundColor(), std::optional<UIColor>(theme->RowAlternateBackColor()));
    // Row 3 is not in this table of two rows. The colour follows from the number alone, odd rows
    // taking the alternate one.
    EXPECT_EQ(columns.rowbackColor(3), theme->RowAlternateBackColor());

    // The disclosure selects its row and opens it.
    ASSERT_TRUE(driver.runScript("tap view 2000 in text \"t_two\""));
    EXPECT_EQ(grid->selectedRow(), 1);
    EXPECT_EQ(std::dynamic_pointer_cast<FixedTable>(grid->dataController())->opened, std::vector<std::uint64_t>{1});
}

// An upright phone's grids, whose columns are as wide as their lengths make them (IIS sites,
// directory users, a statement's result): each header of one short word reads whole over its
// column, the column keeping its width; a longer header keeps its size and ends in an ellipsis
// where its column has no room for it.
TEST_F(ColumnGrids, AHeaderOfOneShortWordReadsWholeOverItsColumn) {
    struct Case {
        const char* what;
        std::vector<ResponseColumnPtr> columns;
    };
    const Case cases[] = {
        {"sites", {responseColumn("Name", "Name", 16, 1), responseColumn("Id", "Id", 2, 2), responseColumn("State", "State", 7, 3),
                   responseColumn("Bindings", "Bindings", 10, 4)}},
        {"users", {responseColumn("Name", "Name", 12, 1), responseColumn("LogonName", "LogonName", 9, 2), responseColumn("DN", "DN", 43, 3),
                   responseColumn("IsActive", "IsActive", 8, 4), responseColumn("IsLocked", "IsLocked", 8, 5)}},
        {"result", {responseColumn("customer", "customer", 6, 1), responseColumn("order_date", "order_date", 10, 2),
                    responseColumn("status", "status", 8, 3), responseColumn("note", "A note of the order", 5, 4)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UIDriver driver("iphone");
        auto table = std::make_shared<ResponseTable>();
        table->Columns = c.columns;
        FixedTable::given = table;
        auto grid = showMain(driver, gridScreen("FixedTable", "ColumnsRowViewController"));
        const Dictionary& widths = *dynamic_cast<ColumnsRowViewController&>(*grid->rowViewContoller()).columnWidth();
        for (const ResponseColumnPtr& column : c.columns) {
            // Captions are found by the column's Order, so the lookup does not depend on the
            // sequence of the columns.
            auto* label = tagged<RowHeaderLabel>(header(grid), std::int64_t(column->Order) + 100);
            ASSERT_TRUE(label) << *column->Name;
            EXPECT_EQ(label->frame().size.width, widths.get(*column->Name).doubleValue()) << *column->Name << ": the column keeps its width";
            // room is what the label leaves for text inside its bounds, and needed is the text's
            // width at the size really drawn, which may be smaller than the label's font.
            const double room = label->textRectForBounds(label->bounds()).size.width;
            const double needed = label->font().fontWithSize(label->drawnFontSize()).sizeOfString(label->text()).width;
            // The space decides the case. A single word may be drawn smaller until it fits, while
            // "A note of the order" over a column of length 5 keeps its font size and runs out of
            // room.
            if (column->Header->find(' ') == std::string::npos) {
                EXPECT_LE(needed, room) << *column->Header << " at " << label->drawnFontSize() << " points";
            } else {
                EXPECT_EQ(label->drawnFontSize(), label->font().pointSize()) << *column->Header << " keeps its size";
                EXPECT_GT(needed, room) << *column->Header << " has no room: it ends in an ellipsis";
            }
        }
        driver.snap(std::string("column-headers-iphone-") + c.what + ".png");
    }
}

// A statement's result on a phone, upright and sideways: a number's column, whose Length counts
// its bytes, beside a long text with room to spare, or among short ones stretched to the view.
// Each header reads whole at its own size.
TEST_F(ColumnGrids, AStatementsResultHeadersReadWholeOverTheirColumns) {
    struct Case {
        const char* what;
        bool sideways;
        std::vector<ResponseColumnPtr> columns;
    };
    // The Length of 4 says nothing about the eleven letters of "customer_id". A column sized by
    // Length alone would be too narrow for its header, which may not shrink here. The name column,
    // with 100 letters, is already wider than a phone.
    const std::vector<ResponseColumnPtr> beside = {responseColumn("customer_id", "customer_id", 4, 1), responseColumn("name", "name", 100, 2)};
    const std::vector<ResponseColumnPtr> among = {responseColumn("customer_id", "customer_id", 4, 1), responseColumn("city", "city", 10, 2),
                                                  responseColumn("id", "id", 2, 3)};
    const Case cases[] = {
        {"beside-upright", false, beside},
        {"beside-sideways", true, beside},
        {"among-upright", false, among},
        {"among-sideways", true, among},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UIDriver driver("iphone");
        UIDevice::currentDevice().setOrientation(c.sideways ? UIInterfaceOrientation::LandscapeRight : UIInterfaceOrientation::Portrait);
        auto table = std::make_shared<ResponseTable>();
        table->Columns = c.columns;
        // The third cell belongs to the cases with three columns; in the others no column has
        // Order 3 and it is not shown.
        table->Rows = {responseRow({{1, Value(1042)}, {2, Value("Ada")}, {3, Value(7)}})};
        FixedResult::given = table;
        auto grid = showMain(driver, gridScreen("FixedResult", "ColumnsRowViewController"));
        for (const ResponseColumnPtr& column : c.columns) {
            auto* label = tagged<RowHeaderLabel>(header(grid), std::int64_t(column->Order) + 100);
            ASSERT_TRUE(label) << *column->Name;
            const double room = label->textRectForBounds(label->bounds()).size.width;
            // Stricter than for other tables, where a single word may shrink: the header of a
            // result has to fit at its full font size.
            EXPECT_EQ(label->drawnFontSize(), label->font().pointSize()) << *column->Header << " shrinks";
            EXPECT_LE(label->font().sizeOfString(label->text()).width, room) << *column->Header << " ends in an ellipsis";
        }
        // The text columns fill the view where they are narrower together.
        double row = 0;
        for (const auto& [name, width] : *dynamic_cast<ColumnsRowViewController&>(*grid->rowViewContoller()).columnWidth())
            row += width.doubleValue();
        // The small allowance covers rounding in the summed widths. Columns that are wider than
        // the view together pass as well.
        EXPECT_GE(row, grid->view()->bounds().size.width - 0.01);
        driver.snap(std::string("column-headers-result-iphone-") + c.what + ".png");
        // The orientation belongs to the current device and not to the driver, so it is put back
        // before the next case.
        UIDevice::currentDevice().setOrientation(UIInterfaceOrientation::Portrait);
    }
}

// A grid wider than a phone held sideways, dragged to its last columns and turned upright: its
// columns take the upright width, and it shows its first column again, whether it was on top
// when the phone turned or under another screen.
TEST_F(ColumnGrids, TurnedUprightAGridScrolledSidewaysShowsItsFirstColumn) {
    for (const bool covered : {false, true}) {
        SCOPED_TRACE(covered ? "turned under another screen" : "turned on top");
        UIDriver driver("iphone");
        UIDevice::currentDevice().setOrientation(UIInterfaceOrientation::LandscapeRight);
        auto table = std::make_shared<ResponseTable>();
        // Eight columns of twenty letters are wider than the phone even when it is held sideways,
        // so there is something to scroll.
        for (std::uint64_t order = 1; order <= 8; ++order) {
            const std::string name = "column_" + std::to_string(order);
            table->Columns.push_back(responseColumn(name.c_str(), name.c_str(), 20, order));
        }
        table->Rows = {responseRow({{1, Value("first")}, {8, Value("last")}})};
        FixedResult::given = table;
        auto grid = showMain(driver, gridScreen("FixedResult", "ColumnsRowViewController"));
        UICollectionView& view = *grid->gridCollectionView();
        // Converted to window coordinates, in which the drag is given. It runs from 40 points
        // inside the right edge to 40 points inside the left one.
        const CGRect shown = view.convertRectToView(view.bounds(), nullptr);
        ASSERT_TRUE(driver.drag({CGRectGetMaxX(shown) - 40, CGRectGetMidY(shown)}, {shown.origin.x + 40, CGRectGetMidY(shown)}));
        driver.settle();
        // Without a real sideways offset the check after the turn would pass even if nothing had
        // been reset.
        ASSERT_GT(view.contentOffset().x, 100) << "the drag did not scroll the grid";
        const double down = view.contentOffset().y;

        if (covered) {
            // Pushed without animation, so the grid is already covered when the phone turns and
            // has to catch up once it is uncovered.
            navigation->pushViewController(std::make_shared<UIViewController>(), false);
            driver.settle();
        }
        UIDevice::currentDevice().setOrientation(UIInterfaceOrientation::Portrait);
        driver.settle();
        if (covered) {
            navigation->popViewControllerAnimated(false);
            driver.settle();
        }
        // The leftmost position is the view's minimum offset, which insets can move away from 0.
        // The vertical offset must stay as it was before the turn.
        EXPECT_EQ(view.contentOffset().x, view.minimumContentOffset().x);
        EXPECT_EQ(view.contentOffset().y, down);
        auto* first = tagged<RowHeaderLabel>(header(grid), 101);
        ASSERT_TRUE(first);
        // Compared in window coordinates: the first caption may not begin to the left of the
        // grid's visible area.
        EXPECT_GE(first->convertRectToView(first->bounds(), nullptr).origin.x, view.convertRectToView(view.bounds(), nullptr).origin.x);
        driver.snap(std::string("column-grid-turned-upright-") + (covered ? "covered" : "on-top") + ".png");
    }
}

TEST_F(ColumnGrids, PageSizesFollowTheRowsPreferenceOrAskForEveryRow) {
    UIDriver driver("ipad");
    // Needs no grid or data controller. The preference is read at each call, so changing it
    // between the cases is enough.
    ColumnsRowViewController columns;
    const struct {
        Value rows;
        std::int64_t pageSize;
    } cases[] = {{Value(10), 10}, {Value(1), 1}, {Value(0), -1}, {Value(-4), -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows.description());
        preferences->setRows(c.rows);
        EXPECT_EQ(columns.pageSize(), c.pageSize);
    }
    preferences->setRows(Value(10));
    // The preference is 10 again at this point, so the -1 comes from these two classes and not
    // from the setting.
    EXPECT_EQ(ListSelectColumnsRowViewController().pageSize(), -1);
    EXPECT_EQ(ModelColumnsRowViewController().pageSize(), -1);
}

TEST_F(ColumnGrids, OwnColumnsShowSortMarksPassTapsOnAndFillShortRows) {
    UIDriver driver("ipad");
    ModelRows::headers = {"QDGUDP_Image", "Server", "Port"};
    ModelRows::widths = {30, 100, 60};
    // The second row stops after Server, which leaves Port without a value.
    ModelRows::values = {{Value("bridge"), Value("alpha"), Value(12345)}, {Value("bridge"), Value("beta")}};
    auto grid = showMain(driver, gridScreen("ModelRows", "ModelColumnsRowViewController"));
    auto& model = dynamic_cast<ModelColumnsRowViewController&>(*grid->rowViewContoller());
    // The two empty captions belong to the disclosure and to the image column at index 0.
    EXPECT_EQ(headerTexts(header(grid)), (std::vector<std::string>{"", "", "Server", "Port"}));
    // The text columns fill the view; disclosure (and the image column) come on top.
    EXPECT_NEAR(model.widths()[1] + model.widths()[2], 1024, 0.001);
    EXPECT_NEAR(model.getRowSize().width, 30 + 30 + 1024, 0.001);

    EXPECT_EQ(tagged<RowLabel>(content(grid, 0), 101)->text(), "alpha");
    EXPECT_EQ(tagged<RowLabel>(content(grid, 0), 102)->text(), "12345");
    EXPECT_EQ(tagged<RowLabel>(content(grid, 1), 102)->text(), "") << "a short row leaves its last cells empty";
    // Tag 100 is column index 0, the controller's own image column, and not the row image at
    // 10001.
    EXPECT_TRUE(tagged<UIImageView>(content(grid, 1), 100)->image());

    for (auto [ascending, marked] : {std::pair{true, "↓Server"}, std::pair{false, "↑Server"}}) {
        SCOPED_TRACE(marked);
        auto sort = std::make_shared<Sort>();
        sort->Header = "Server";
        sort->Ascending = ascending;
        // The assignment replaces the sort of the previous pass, so one mark at most is shown.
        // Refreshing then builds the captions anew.
        grid->dataController()->sorts() = {sort};
        grid->refreshGrid();
        driver.settle();
        EXPECT_EQ(headerTexts(header(grid)), (std::vector<std::string>{"", "", marked, "Port"}));
    }

    ASSERT_TRUE(driver.tap("Port"));
    // The index counts the controller's own columns from 0 with the image column included and the
    // disclosure left out, so Port is 2.
    EXPECT_EQ(std::dynamic_pointer_cast<ModelRows>(grid->dataController())->tapped, std::vector<std::uint64_t>{2});
    driver.snap("model-columns-ipad.png");
}

TEST_F(ColumnGrids, FilterAndSortTilesShowTheirConditions) {
    for (const char* device : {"ipad", "iphone"}) {
        SCOPED_TRACE(device);
        UIDriver driver(device);
        auto filter = std::make_shared<Filter>();
        filter->AndOr = "And";
        filter->Header = "Engine";
        filter->Operator = "Equal To";
        filter->Value = "InnoDB";
        auto sort = std::make_shared<Sort>();
        sort->Header = "Name";
        sort->Ascending = false;
        // This row just gets the grid on screen; setRows swaps it for the filter, and its name is
        // not checked.
        TileData::tiles = {{"ignored", ""}};
        auto screen = gridScreen("TileData", "FilterRowViewController");
        auto grid = showMain(driver, screen);
        grid->dataController()->setRows({Value(filter)});
        grid->refreshGrid();
        driver.settle();
        for (const char* text : {"AndOr", "And", "Column", "Engine", "Operator", "Equal To", "Value", "InnoDB"})
            EXPECT_TRUE(driver.viewWithText(text)) << text;
        const double width = grid->gridviewContentSize().size.width;
        // On the phone one tile takes the width less 20. On the iPad two tiles share the width
        // less 45, so a width of 1024 gives 489.5 for each.
        const double expected = std::string(device) == "iphone" ? width - 20 : (width - 45) / 2;
        EXPECT_EQ(grid->rowViewContoller()->getRowSize(), (CGSize{expected, 120}));
        driver.snap(std::string("filter-tile-") + device + ".png");

        // The same grid changes its row view, so the tile keeps its width while its height drops
        // from 120 to 30. The refresh comes after both the new row view and the new rows are in
        // place.
        grid->changeRowViewController(Class<RowViewContoller>::named("SortRowViewController"));
        grid->dataController()->setRows({Value(sort)});
        grid->refreshGrid();
        driver.settle();
        EXPECT_TRUE(driver.viewWithText("Name Descending"));
        EXPECT_EQ(grid->rowViewContoller()->getRowSize(), (CGSize{expected, 30}));
    }
}

TEST_F(ColumnGrids, ATablesScreenPagesByTheRowsPreference) {
    UIDriver driver("ipad");
    auto screen = tablesScreen();
    screen->rowView = Class<RowViewContoller>::named("ColumnsRowViewController");
    auto grid = showMain(driver, screen, databasesNode());
    // The rows come from the bridge and arrive after the screen is shown, so the test waits for
    // the first of them.
    ASSERT_TRUE(runUntil([&] { return grid->dataController()->count() > 0; }));
    driver.settle();
    // The 10 is the rows preference set in SetUp, passed on in the request.
    EXPECT_EQ(lastBody()["PageSize"], Value(10));
    EXPECT_EQ(grid->dataController()->count(), 10u);
    EXPECT_EQ(headerTexts(header(grid)), (std::vector<std::string>{"", "Name", "Engine", "Rows"}));
    EXPECT_EQ(tagged<RowLabel>(content(grid, 1), 101)->text(), "table_02");
    EXPECT_EQ(tagged<RowLabel>(content(grid, 1), 103)->text(), "274");
    const ThemePtr& theme = QuorAppDelegate::ApplicationDelegate()->currentStyle();
    for (std::int64_t row : {0, 1, 2, 9})
        EXPECT_EQ(content(grid, row)->backgroundColor(), std::optional<UIColor>(row % 2 ? theme->RowAlternateBackColor() : theme->RowBackColor()))
            << row;
    // Three pages of at most 10 rows: tables 1 to 10, 11 to 20, and the last five from 21 on,
    // which the end of the test checks.
    EXPECT_TRUE(driver.viewWithText("1/3"));
    driver.snap("tables-columns-ipad.png");

    auto data = std::dynamic_pointer_cast<TableDataController>(grid->dataController());
    for (const auto& [word, page] : {std::pair{PAGE_NEXT, 2}, std::pair{PAGE_LAST, 3}}) {
        SCOPED_TRACE(word);
        ASSERT_TRUE(data->navigatePage(word));
        // Waiting for the row count would not do, because the first and second pages both have ten
        // rows. The answer's own page number shows that the new page is in. Writing page = page
        // copies the structured binding into the lambda, since not every compiler captures one
        // directly.
        ASSERT_TRUE(runUntil([&, page = page] { return data->table() && data->table()->CurrentPage == std::uint64_t(page); }));
        driver.settle();
        EXPECT_EQ(lastBody()["Tables"][0]["Page"], Value(page));
    }
    EXPECT_EQ(grid->dataController()->count(), 5u);
    EXPECT_EQ(tagged<RowLabel>(content(grid, 0), 101)->text(), "table_21");
}

TEST_F(ColumnGrids, OwnColumnsStayUnderTheirCaptionsWhenARowHasNoImage) {
    UIDriver driver("ipad");
    ModelRows::headers = {"Name", "Size"};
    ModelRows::widths = {100, 60};
    ModelRows::values = {{Value("folder"), Value(1)}, {Value("file.txt"), Value(2)}};
    // A map with entries turns on images for each row. Row 0 names one and row 1 says that it has
    // none, which is the mix that could shift the cells.
    ModelRows::images = {{0, "folder"}, {1, std::nullopt}};
    auto grid = showMain(driver, gridScreen("ModelRows", "ModelColumnsRowViewController"));
    auto* caption = tagged<RowHeaderLabel>(header(grid), 100);
    ASSERT_TRUE(caption);
    for (std::int64_t row : {0, 1}) {
        SCOPED_TRACE(row);
        // Both rows must start their first cell at the caption's x, so the space of the image
        // stays reserved in the row without one.
        EXPECT_EQ(tagged<RowLabel>(content(grid, row), 100)->frame().origin.x, caption->frame().origin.x);
    }
    EXPECT_TRUE(tagged<UIImageView>(content(grid, 0), 10001)->image());
    // The image view itself is still there in the second row, as the test reads through its
    // pointer; it just holds no picture.
    EXPECT_FALSE(tagged<UIImageView>(content(grid, 1), 10001)->image());
}

}  // namespace
