// The read-only detail of one bridge row: which columns show, trimmed values, a missing cell,
// long and many-lined values under their header, in rows as tall as their text.

#include <gtest/gtest.h>

#include <algorithm>

#include "forms/FormLabelElement.h"
#include "forms/FormTextElement.h"
#include "forms/ResponseRowDetailViewController.h"
#include "tests/forms/DetailFormTesting.h"

namespace {

// Builds the read-only form for one row from hand-made columns and cells, then checks it at two
// levels: the form's elements, and the table cells they become on screen. columnsOf and rowOf make
// the input, tied together by the column's order number, and linesOf turns the finished form into
// strings to compare. expectRowsHoldTheirText measures the real labels, so it needs the form
// pushed and the driver settled first. showCaller comes before each form is built, because the
// form is made for the caller, and a turn of the device is also settled before anything is
// measured.
struct ColumnSpec {
    const char* name;
    const char* header;
    const char* hide;
};

// Orders run from 1, as the counter is raised before use, so the first spec answers to cell 1 in
// rowOf. Inserting a spec in the middle of a list shifts the number of each one after it, and the
// row's cells must be renumbered to match.
std::vector<ResponseColumnPtr> columnsOf(std::initializer_list<ColumnSpec> specs) {
    std::vector<ResponseColumnPtr> columns;
    std::uint64_t order = 0;
    for (const ColumnSpec& spec : specs) columns.push_back(responseColumn(spec.name, spec.header, 0, ++order, spec.hide));
    return columns;
}

// The row's cells by column order.
ResponseRowPtr rowOf(std::initializer_list<std::pair<std::uint64_t, Value>> cells) {
    // Cells find their column by number and not by position, so a test leaves a cell out by
    // skipping its number.
    auto row = std::make_shared<ResponseRow>();
    for (const auto& [order, value] : cells) row->Columns.push_back(ResponseRowColumn{.Column = order, .Value = value});
    return row;
}

// What the form shows, one line per element: "label: header = value" or "text: value".
std::vector<std::string> linesOf(const FormRootElement& root) {
    std::vector<std::string> lines;
    // Sections run on without a mark between them, so a test that cares how the form is divided
    // has to count the sections itself.
    for (const FormSectionPtr& section : root.sections())
        for (const FormElementPtr& element : section->elements()) {
            // The order of the two casts decides how an element that fits both is listed: as text.
            // An element that is neither adds no line.
            if (auto text = std::dynamic_pointer_cast<FormTextElement>(element)) lines.push_back("text: " + text->text().value_or(""));
            else if (auto label = std::dynamic_pointer_cast<FormLabelElement>(element))
                lines.push_back("label: " + label->title() + " = " + label->value().stringValue());
        }
    return lines;
}

using RowDetail = DetailFormTest;

// Seven columns give four lines. Icon is dropped although its hide mark is "N", Secret is dropped
// for "Y" and Engine for an empty mark, so a plain column needs an explicit "N" to show. Tabs and
// spaces are trimmed from both ends, which makes orders of cell 2 and an empty value of cell 6.
TEST_F(RowDetail, ShownColumnsInOrderWithTrimmedValues) {
    showCaller("ipad");
    const auto columns = columnsOf({{"QDGUDP_ICON", "Icon", "N"},
                                    {"Name", "Name", "N"},
                                    {"Secret", "Secret", "Y"},
                                    {"Engine", "Engine", ""},
                                    {"Rows", "Rows", "N"},
                                    {"Comment", "Comment", "N"},
                                    {"Owner", "Owner", "N"}});
    // There is no cell 7: Owner still gets its line, with an empty value, just like Comment whose
    // cell holds only blanks.
    const auto row = rowOf({{1, Value("icon.png")},
                            {2, Value(" \torders\t ")},
                            {3, Value("hidden")},
                            {4, Value("InnoDB")},
                            {5, Value(std::int64_t(1200))},
                            {6, Value("  ")}});
    FormRootElementPtr root = ResponseRowDetailViewController::createResponseRowDetailWithTitle("orders", columns, row, caller);
    EXPECT_EQ(root->title(), "orders");
    EXPECT_EQ(root->controllerName(), "ResponseRowDetailViewController");
    EXPECT_EQ(linesOf(*root), (std::vector<std::string>{"label: Name = orders", "label: Rows = 1200", "label: Comment = ",
                                                        "label: Owner = "}))
        << "the Owner cell is absent from the row";

    // Without a title the form falls back to "Detail".
    FormRootElementPtr untitled =
        ResponseRowDetailViewController::createResponseRowDetailWithTitle(std::nullopt, columns, row, caller);
    EXPECT_EQ(untitled->title(), "Detail");
    EXPECT_EQ(root->sections().size(), 1u);
}

// The same text is laid out in two ways. On the phone the header keeps a line with an empty value
// and the text follows as an element of its own, while on the tablet both share one label. The
// short Name value stays beside its header on both.
TEST_F(RowDetail, ALongValueGoesUnderItsHeaderWhereTheScreenIsNarrow) {
    const std::string longText = "SELECT customer_id, order_total FROM orders WHERE status = 'open'";
    const auto columns = columnsOf({{"Definition", "Definition", "N"}, {"Name", "Name", "N"}});
    const auto row = rowOf({{1, Value(longText)}, {2, Value("open_orders")}});
    struct Case {
        const char* device;
        std::vector<std::string> lines;
    };
    for (const Case& c : {Case{"iphone", {"label: Definition = ", "text: " + longText, "label: Name = open_orders"}},
                          Case{"ipad", {"label: Definition = " + longText, "label: Name = open_orders"}}}) {
        SCOPED_TRACE(c.device);
        showCaller(c.device);
        FormRootElementPtr root = ResponseRowDetailViewController::createResponseRowDetailWithTitle("open_orders", columns, row, caller);
        EXPECT_EQ(linesOf(*root), c.lines);
        // The phone's case is the one with the split layout, so it alone is also put on screen and
        // snapped.
        if (std::string(c.device) == "iphone") {
            auto detail = FormDialogController::controllerForRoot(root);
            caller->navigationController()->pushViewController(detail, false);
            driver->settle();
            driver->snap("forms3-row-detail-iphone.png");
            EXPECT_NE(driver->viewWithText("open_orders"), nullptr);
        }
    }
}

// Each row of the shown form, scrolled into sight, holds what its labels draw: every label is
// given room to read (all it needs on one line, or at least half of what its row shares between
// title and value), is as tall as its text drawn at its width and lies within its row, rows
// follow one another, and the table scrolls until its last row is wholly in sight, clear of the
// home indicator's strip.
void expectRowsHoldTheirText(UIDriver& driver, FormDialogController& form) {
    UITableView& table = *form.formDialogTableView();
    // Carried across sections too, so the first row of a section may not begin above the end of
    // the section before. Gaps are allowed, overlaps are not.
    double previousBottom = 0;
    std::optional<NSIndexPath> last;
    for (std::int64_t section = 0; section < table.numberOfSections(); ++section)
        for (std::int64_t row = 0; row < table.numberOfRowsInSection(section); ++row) {
            const NSIndexPath path = NSIndexPath::indexPathForRow(row, section);
            last = path;
            // A table holds cells only for rows in sight, so each row is scrolled in and settled
            // before its cell is asked for. Without this the rows further down would have no cell
            // to measure.
            table.scrollToRowAtIndexPath(path, UITableViewScrollPosition::Top, false);
            driver.settle();
            const CGRect rowRect = table.rectForRowAtIndexPath(path);
            EXPECT_GE(rowRect.origin.y, previousBottom) << path.description();
            previousBottom = CGRectGetMaxY(rowRect);
            UITableViewCellPtr cell = table.cellForRowAtIndexPath(path);
            // A fatal failure leaves only this helper, and the calling test goes on with its next
            // step.
            ASSERT_TRUE(cell) << path.description();
            for (UILabel* label : {cell->textLabel(), cell->detailTextLabel()}) {
                if (!label || label->text().empty()) continue;
                // Brought into the table's coordinates, the ones rectForRowAtIndexPath answers in,
                // so that label and row can be compared directly.
                const CGRect frame = label->convertRectToView(label->bounds(), &table);
                // The height the text needs at the width the label really got, under the label's
                // own limit of lines. A label that is wide enough but too short is caught by
                // comparing its frame with this.
                const double drawn = label->font().sizeOfString(label->text(), frame.size.width, label->numberOfLines()).height;
                SCOPED_TRACE(path.description() + " \"" + label->text().substr(0, 24) + "\"");
                const double oneLine = label->font().sizeOfString(label->text()).width;
                const double shared = cell->contentView()->bounds().size.width - 32;
                // The smaller of the two needs is asked for, less half a point of slack. In a
                // content view 320 wide, shared is 288 and its half 144: a text needing 60 must
                // get at least 59.5, and one needing 500 at least 143.5, the rest being left to
                // wrapping.
                EXPECT_GE(frame.size.width, std::min(oneLine, shared / 2) - 0.5) << "squeezed in a row " << shared << " wide";
                EXPECT_GE(frame.size.height, drawn);
                EXPECT_GE(frame.origin.y, rowRect.origin.y);
                EXPECT_LE(CGRectGetMaxY(frame), CGRectGetMaxY(rowRect));
                EXPECT_GE(frame.origin.x, rowRect.origin.x);
                EXPECT_LE(CGRectGetMaxX(frame), CGRectGetMaxX(rowRect));
            }
            const UILabel* value = cell->detailTextLabel();
            // Checked only where both labels have text, since an empty one has nothing to be
            // overlapped. Touching edges pass.
            if (!cell->textLabel()->text().empty() && value && !value->text().empty()) {
                EXPECT_LE(CGRectGetMaxX(cell->textLabel()->frame()), value->frame().origin.x)
                    << path.description() << " the value stands clear of its title";
            }
        }
    // Still unset if the table had no rows at all, so an empty form fails here instead of passing
    // with nothing measured.
    ASSERT_TRUE(last);
    table.scrollToRowAtIndexPath(*last, UITableViewScrollPosition::Bottom, false);
    driver.settle();
    const CGRect end = table.rectForRowAtIndexPath(*last);
    EXPECT_GE(table.contentSize().height, CGRectGetMaxY(end));
    // A nil view means window coordinates, which the table's bounds and the screen's strip can
    // both be measured in.
    const CGRect seen = table.convertRectToView(end, nullptr);
    // What counts as visible ends at the table's bottom edge less its bottom inset, so a last row
    // that merely reaches under the inset does not pass.
    EXPECT_LE(CGRectGetMaxY(seen), CGRectGetMaxY(table.convertRectToView(table.bounds(), nullptr)) - table.contentInset().bottom + 0.5)
        << "the last row is in sight once scrolled to";
    // On a device whose bottom inset is zero this asks only that the row ends within the window.
    const double strip = UIDevice::currentDevice().safeAreaInsets().bottom;
    EXPECT_LE(CGRectGetMaxY(seen), table.window()->bounds().size.height - strip + 0.5) << "clear of the home indicator's strip";
}

// Three devices, each opened both ways and then turned once, make six runs with two measurements
// each. Turning the form already on screen matters as much as opening it, because its rows must
// take new heights for the new width.
TEST_F(RowDetail, LongAndManyLinedValuesGetRowsAsTallAsTheirTextOnEveryScreen) {
    // An address without a space, a value of many short lines, a long text and short values.
    const std::string address = "https://files.example.com/" + [] {
        // 190 characters without a break, so the address cannot wrap between words and has to be
        // broken inside one.
        std::string part;
        for (int i = 0; i < 19; ++i) part += "a1b2c3d4e5";
        return part;
    }() + "/end";
    std::string manyLines;
    // The line break goes before each line but the first, so the value has exactly 40 lines and no
    // empty one at the end. The std::string around "w" makes the plus signs join text, as two bare
    // literals could not be added.
    for (int line = 1; line <= 40; ++line) manyLines += (line > 1 ? "\n" : "") + std::string("w") + std::to_string(line) + " w w w";
    const auto columns = columnsOf({{"Id", "Id", "N"},
                                    {"Note", "Note", "N"},
                                    {"Awkward", "Awkward", "N"},
                                    {"Amount", "Amount", "N"},
                                    {"Long", "Long", "N"},
                                    {"Mixed", "Mixed", "N"}});
    const auto row = rowOf({{1, Value(std::int64_t(10))},
                            {2, Value(address)},
                            {3, Value(manyLines)},
                            {4, Value(-87.5)},
                            {5, Value("long text " + std::string(300, '7'))},
                            {6, Value("two\nlines")}});
    for (const char* device : {"ipad", "iphone", "iphone-notch"})
        for (bool openedInLandscape : {false, true}) {
            SCOPED_TRACE(std::string(device) + (openedInLandscape ? ", opened in landscape" : ", opened in portrait"));
            showCaller(device);
            // Turned before the form is built, so that the form is made for the width it opens in.
            landscape(openedInLandscape);
            driver->settle();
            FormRootElementPtr root = ResponseRowDetailViewController::createResponseRowDetailWithTitle("10", columns, row, caller);
            const std::vector<std::string> lines = linesOf(*root);
            // Line breaks earn a value a row of its own however short it is, as "two\nlines" shows
            // even on the tablet. The count of exactly one also proves that the text arrives whole
            // and is not listed twice.
            for (const std::string& value : {address, manyLines, std::string("two\nlines")})
                EXPECT_EQ(std::ranges::count(lines, "text: " + value), 1) << "a row of its own: " << value.substr(0, 30);
            auto detail = FormDialogController::controllerForRoot(root);
            caller->navigationController()->pushViewController(detail, false);
            driver->settle();
            expectRowsHoldTheirText(*driver, *detail);
            // The form is not rebuilt here: the same rows are laid out again and measured a second
            // time.
            landscape(!openedInLandscape);
            driver->settle();
            expectRowsHoldTheirText(*driver, *detail);
            driver->snap(std::string("row-detail-long-values-") + device + (openedInLandscape ? "-turned-to-portrait.png" : "-turned-to-landscape.png"));
            // Set upright again so that the next run does not start from this one's last turn.
            landscape(false);
        }
}

TEST_F(RowDetail, ALongColumnNameLeavesEveryValueOfTheRowReadable) {
    // Column names of 40 and 61 characters, and an unaliased expression of a query's result
    // longer than any name, each beside short values: whether its value shares its row or has
    // rows of its own, its header neither squeezes the other values nor loses its own.
    const std::string expression =
        "SUM(CASE WHEN Customer_Notes_Recorded_By_The_Account_Manager_At_Last_Review IS NULL THEN 0 ELSE Amount_Invoiced END)";
    for (const std::string& name : {std::string("Total_Amount_Invoiced_Before_Tax_In_Euro"),
                                    std::string("Customer_Notes_Recorded_By_The_Account_Manager_At_Last_Review"), expression}) {
        // ColumnSpec holds a bare pointer to the name. That is sound because the list looped over
        // keeps its strings until the loop ends.
        const auto columns = columnsOf({{"Id", "Id", "N"}, {"Name", "Name", "N"}, {"Long", name.c_str(), "N"},
                                        {"Amount", "Amount", "N"}, {"Mixed", "Mixed", "N"}});
        const auto row = rowOf({{1, Value(std::int64_t(8))}, {2, Value("row_008")}, {3, Value("Call back on Monday")},
                                {4, Value(-90.0)}, {5, Value(std::int64_t(9007199254740993))}});
        for (const char* device : {"ipad", "iphone", "iphone-notch"}) {
            SCOPED_TRACE(std::string(device) + ", a name of " + std::to_string(name.size()) + " characters");
            showCaller(device);
            FormRootElementPtr root = ResponseRowDetailViewController::createResponseRowDetailWithTitle("8", columns, row, caller);
            auto detail = FormDialogController::controllerForRoot(root);
            caller->navigationController()->pushViewController(detail, false);
            driver->settle();
            expectRowsHoldTheirText(*driver, *detail);
            // This number is 2^53 + 1, which a double cannot hold: passed through one it would
            // come out as 9007199254740992. Finding it on screen shows that whole numbers keep
            // their last digit.
            EXPECT_NE(driver->viewWithText("9007199254740993"), nullptr);
            landscape(true);
            driver->settle();
            expectRowsHoldTheirText(*driver, *detail);
            landscape(false);
        }
    }
}

TEST_F(RowDetail, AValueBesideAShortHeaderIsAsTallAsItWrapsInTheTitleColumnsRoomOnceTurnedUpright) {
    // The titles of the section stand in one column as wide as the widest header (of those
    // that take no more than half the row), so a value that fits beside its own short header
    // across the screen in landscape wraps in the room left beside that column, on more lines
    // once the device is turned upright.
    struct Case {
        const char* device;
        const char* wideHeader;
        // How many words of the prose make up the value, chosen per device to fit on the header's
        // line in landscape.
        int words;
        // The least number of lines expected once upright; more are accepted.
        int lines;
    };
    const std::string prose = "lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor incididunt ut "
                              "labore et dolore magna aliqua ut enim ad minim veniam quis nostrud exercitation ullamco";
    for (const Case& c : {Case{"ipad", "Customer account number and branch office", 16, 2}, Case{"iphone", "Customer account no", 10, 3},
                          Case{"iphone-notch", "Customer account no", 11, 3}}) {
        SCOPED_TRACE(c.device);
        std::string value;
        std::size_t end = 0;
        // Each pass moves to the next space, so after n passes end stands just behind the nth
        // word. Three passes stop at 5, 11 and 17, giving "lorem ipsum dolor" without a trailing
        // space. The prose must hold more words than are taken, or the search runs off its end.
        for (int word = 0; word < c.words; ++word) end = prose.find(' ', end + 1);
        value = prose.substr(0, end);
        // The value under test sits in the first row, while the wide header that sets the title
        // column's width belongs to the second.
        const auto columns = columnsOf({{"Ref", "Ref", "N"}, {"Account", c.wideHeader, "N"}, {"Id", "Id", "N"}});
        const auto row = rowOf({{1, Value(value)}, {2, Value("ACME-0042")}, {3, Value(std::int64_t(7))}});
        showCaller(c.device);
        landscape(true);
        driver->settle();
        FormRootElementPtr root = ResponseRowDetailViewController::createResponseRowDetailWithTitle("7", columns, row, caller);
        // Fatal, because the rest relies on the value sharing its header's row: with a row of its
        // own, the detail label read below would not hold it.
        ASSERT_EQ(linesOf(*root).front(), "label: Ref = " + value) << "beside its header when opened";
        auto detail = FormDialogController::controllerForRoot(root);
        caller->navigationController()->pushViewController(detail, false);
        driver->settle();
        expectRowsHoldTheirText(*driver, *detail);
        landscape(false);
        driver->settle();
        UITableView& table = *detail->formDialogTableView();
        // The measuring above ended at the last row, so the first one is brought back into sight
        // to have a cell.
        table.scrollToRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0), UITableViewScrollPosition::Top, false);
        driver->settle();
        UITableViewCellPtr cell = table.cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0));
        ASSERT_TRUE(cell);
        const UILabel& shown = *cell->detailTextLabel();
        // Compares the height the text needs at the label's present width with whole line heights,
        // for instance three of them on the phones. That the label is really that tall is left to
        // the measuring that follows.
        EXPECT_GE(shown.font().sizeOfString(value, shown.bounds().size.width).height, c.lines * shown.font().lineHeight())
            << "upright the value wraps on " << c.lines << " lines or more";
        expectRowsHoldTheirText(*driver, *detail);
        driver->snap(std::string("row-detail-wrapped-value-") + c.device + "-turned-upright.png");
    }
}

}  // namespace
