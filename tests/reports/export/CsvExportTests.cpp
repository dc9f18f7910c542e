// The CSV document of a grid: exact bytes, and what an independent reader gets back.

#include <gtest/gtest.h>

#include "reports/export/CsvExport.h"
#include "tests/reports/export/ExportTesting.h"

namespace {

// Runs the exporter on the grid's data source and returns its bytes as a string, so tests can
// compare them with literal text.
std::string csvOf(ExportGrid& grid) {
    const Bytes bytes = CsvExport::toCSVData(*grid.source);
    return std::string(bytes.begin(), bytes.end());
}

TEST(CsvExport, OneLinePerRowEndedByALineFeed) {
    auto grid = ExportGrid::orders({{Value("disk"), Value(12)}});
    EXPECT_EQ(csvOf(*grid), "Name,Size\ndisk,12\n");
    // A grid without rows still gives its header line.
    auto empty = ExportGrid::orders({});
    EXPECT_EQ(csvOf(*empty), "Name,Size\n");
}

TEST(CsvExport, PythonReadsEveryValueBackUnchanged) {
    const struct {
        Value value;
        std::string read;
    } cases[] = {
        {Value("a,b"), "a,b"},
        {Value("say \"hi\""), "say \"hi\""},
        {Value("cr\ronly"), "cr\ronly"},
        {Value("two\nlines"), "two\nlines"},
        {Value("crlf\r\nend"), "crlf\r\nend"},
        {Value("caf\xC3\xA9"), "caf\xC3\xA9"},
        {Value(""), ""},
        {Value(), ""},  // no cell at all
        {Value("  padded  "), "  padded  "},
        {Value(12.5), "12.5"},
        {Value(-7), "-7"},
        {Value("\"\""), "\"\""},
    };
    // Each value sits in the second column beside the text "row", so no record is a lone field.
    // The Nil case leaves its cell out of the table, yet its row must still be read with two
    // fields.
    GridRows rows;
    for (const auto& c : cases) rows.push_back({Value("row"), c.value});
    // The first column's name and header differ, which shows that the header is what gets written.
    ExportGrid grid({{"Name", "Name, quoted \"header\"", 1}, {"Value", "Value", 2}}, rows);
    const Value read = pythonReadsCSV(csvOf(grid));
    ASSERT_EQ(read.count(), std::size(cases) + 1) << *read.toJSON();
    EXPECT_EQ(*read[0].toJSON(), R"(["Name, quoted \"header\"","Value"])");
    // Record 0 is the header, so case i is read from record i + 1.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        ASSERT_EQ(read[i + 1].count(), 2u) << i;
        EXPECT_EQ(read[i + 1][1].asString(), cases[i].read) << i;
    }
}

}  // namespace
