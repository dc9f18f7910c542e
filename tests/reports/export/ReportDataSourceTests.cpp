// The grid's report: which columns are exported under which keys, their widths, the rows as
// raw values and as text, and the snapshot an export takes of it.

#include <gtest/gtest.h>

#include "reports/export/ReportSnapshot.h"
#include "tests/reports/export/ExportTesting.h"

namespace {

Dictionary keyed(std::initializer_list<Dictionary::Entry> entries) { return Dictionary(entries); }

TEST(ReportDataSource, ColumnsSkipQDGUDPAndNumberFromOne) {
    // B is hidden in the grid: only the prefix keeps a column out.
    ExportGrid grid({{"A", "Alpha", 1}, {"QDGUDPId", "Id", 2}, {"B", "Beta", 3}}, {{Value("a"), Value(7), Value("b")}});
    grid.dataController->table()->Columns[2]->Hide = "Y";
    const Dictionary expected = keyed({{"Column1", Value("Alpha")}, {"Column2", Value("Beta")}});
    EXPECT_EQ(grid.source->reportColumns(), expected);
    EXPECT_EQ(grid.source->reportColumns(), expected);
    EXPECT_EQ(grid.source->reportColumnWidths().size(), 2u);
    EXPECT_EQ(grid.source->reportRow(0), keyed({{"Column1", Value("a")}, {"Column2", Value("b")}}));
    EXPECT_EQ(grid.source->reportTitle(), "Orders");
}

TEST(ReportDataSource, WidthIsGridWidthPlus15) {
    ExportGrid grid({{"A", "A", 1}, {"B", "B", 2}}, {}, "Orders", Dictionary{{"A", Value(100)}});
    EXPECT_EQ(grid.source->reportColumnWidths(), (std::vector<float>{115, 15}));
    // The map is asked again at each call: the grid may have been laid out anew.
    grid.widths.set("B", Value(40.5));
    EXPECT_EQ(grid.source->reportColumnWidths(), (std::vector<float>{115, 55.5}));
}

TEST(ReportDataSource, RowsHoldRawValuesAndTheirTexts) {
    auto grid = ExportGrid::orders({{Value("disk"), Value(12)}, {Value("tape"), Value()}, {Value("cache"), Value(12.5)}});
    grid->source->reportColumns();
    EXPECT_EQ(grid->source->reportRow(0), keyed({{"Column1", Value("disk")}, {"Column2", Value(12)}}));
    EXPECT_TRUE(grid->source->reportRow(0).get("Column2").isInteger());
    EXPECT_EQ(grid->source->reportRowFormatted(0), keyed({{"Column1", Value("disk")}, {"Column2", Value("12")}}));
    // A row without a value has no entry for its key, in either form.
    EXPECT_EQ(grid->source->reportRow(1), keyed({{"Column1", Value("tape")}}));
    EXPECT_EQ(grid->source->reportRowFormatted(1), keyed({{"Column1", Value("tape")}}));
    EXPECT_EQ(grid->source->reportRowFormatted(2).get("Column2"), Value("12.5"));
}

TEST(ReportDataSource, EmptyAndMissingTablesAnswerNothing) {
    ExportGrid empty({}, {});
    EXPECT_EQ(empty.source->reportRowsCount(), 0u);
    EXPECT_TRUE(empty.source->reportColumns().empty());
    EXPECT_TRUE(empty.source->reportColumnWidths().empty());

    auto grid = ExportGrid::orders({{Value("disk"), Value(12)}});
    // Rows before the columns were read, or past the last one: empty.
    EXPECT_TRUE(grid->source->reportRow(0).empty());
    grid->source->reportColumns();
    EXPECT_TRUE(grid->source->reportRow(1).empty());
    grid->dataController->setTable(nullptr);
    EXPECT_EQ(grid->source->reportRowsCount(), 0u);
    EXPECT_TRUE(grid->source->reportRow(0).empty());
    EXPECT_TRUE(grid->source->reportColumns().empty());
}

// The bridge's rows are sparse and may name a column twice; a row's value for a key is what
// the row's dictionary by Name holds for that key's column.
TEST(ReportDataSource, RowValuesAreTheRowDictionarysByName) {
    auto table = std::make_shared<ResponseTable>();
    auto column = [&](const char* name, std::uint64_t order) {
        auto c = std::make_shared<ResponseColumn>();
        c->Name = name;
        c->Header = std::string("H") + name;
        c->Order = order;
        table->Columns.push_back(c);
    };
    column("A", 10);
    column("B", 20);
    column("A", 30);  // a second column of the same Name
    column("C", 20);  // shares B's Order
    using Cells = std::vector<ResponseRowColumn>;
    const Cells rows[] = {
        {{20, Value("b")}, {10, Value("a")}},                 // out of order
        {{10, Value("a1")}, {10, Value("a2")}},               // the later cell wins
        {{10, Value("a")}, {30, Value("a-late")}},            // the later column wins
        {{30, Value("late")}, {10, Value("early")}},          // ... whatever the cells' order
        {{10, Value("a")}, {30, Value()}},                    // an empty cell takes the value away
        {{99, Value("stray")}, {20, Value(5)}},               // a cell of no column
        {},
    };
    for (const Cells& cells : rows) {
        auto row = std::make_shared<ResponseRow>();
        row->Columns = cells;
        table->Rows.push_back(row);
    }
    ExportGrid grid({}, {});
    grid.dataController->setTable(table);
    const Dictionary columns = grid.source->reportColumns();
    ASSERT_EQ(columns.size(), 4u);
    for (std::size_t r = 0; r < table->Rows.size(); ++r) {
        SCOPED_TRACE(r);
        const Dictionary byName = table->Rows[r]->ToDictionary(table->Columns);
        Dictionary expected;
        for (std::size_t c = 0; c < table->Columns.size(); ++c)
            if (const Value* value = byName.find(*table->Columns[c]->Name)) expected.set(columns.at(c).first, *value);
        const Dictionary row = grid.source->reportRow(r);
        EXPECT_EQ(row.size(), expected.size());
        for (const auto& [key, value] : expected) EXPECT_EQ(row.get(key), value) << key;
    }
}

TEST(ReportSnapshot, KeepsTheGridAsItWasWhenTaken) {
    auto grid = ExportGrid::orders({{Value("disk"), Value(12)}, {Value("tape"), Value()}});
    const ReportSnapshotPtr snapshot = ReportSnapshot::take(*grid->source);

    // The grid loads another page and a form edits a row of the old one in place.
    const ResponseTablePtr old = grid->dataController->table();
    old->Rows[0]->SetColumnValue("Name", Value("edited"), old->Columns);
    grid->dataController->setTable(makeTable({{"Other", "Other", 1}}, {{Value("x")}, {Value("y")}, {Value("z")}}));
    grid->screen->setTitle("Other");

    EXPECT_EQ(snapshot->reportRowsCount(), 2u);
    EXPECT_EQ(snapshot->reportTitle(), "Orders");
    EXPECT_EQ(snapshot->reportColumns(), keyed({{"Column1", Value("Name")}, {"Column2", Value("Size")}}));
    EXPECT_EQ(snapshot->reportColumnWidths(), (std::vector<float>{115, 15.5}));
    EXPECT_EQ(snapshot->reportRow(0), keyed({{"Column1", Value("disk")}, {"Column2", Value(12)}}));
    EXPECT_EQ(snapshot->reportRowFormatted(0), keyed({{"Column1", Value("disk")}, {"Column2", Value("12")}}));
    EXPECT_EQ(snapshot->reportRow(1), keyed({{"Column1", Value("tape")}}));
    EXPECT_TRUE(snapshot->reportRow(2).empty());
}

// A data source without a row reader of its own is read through reportRow.
TEST(ReportSnapshot, ReadsAnyDataSourceThroughItsRows) {
    class Listed final : public ReportProtocol {
    public:
        std::uint64_t reportRowsCount() override { return 2; }
        Dictionary reportColumns() override { return keyed({{"Column1", Value("A")}, {"Column2", Value("B")}}); }
        std::vector<float> reportColumnWidths() override { return {50}; }
        Dictionary reportRow(std::uint64_t index) override {
            return index == 0 ? keyed({{"Column2", Value(2)}, {"Column1", Value(1)}, {"Column9", Value(9)}}) : Dictionary();
        }
        Dictionary reportRowFormatted(std::uint64_t index) override { return {}; }
        std::string reportTitle() override { return "Listed"; }
    };
    Listed source;
    const ReportSnapshotPtr snapshot = ReportSnapshot::take(source);
    EXPECT_EQ(snapshot->reportRow(0), keyed({{"Column1", Value(1)}, {"Column2", Value(2)}}));
    EXPECT_TRUE(snapshot->reportRow(1).empty());
    // A width list shorter than the columns reads as 0 for the rest.
    EXPECT_EQ(snapshot->columnWidths(), (std::vector<float>{50, 0}));
}

}  // namespace
