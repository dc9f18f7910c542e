/*
 * Writes a thousand generated rows through CSVWriter to a file, then reads that file with the
 * project's own parser and with Python's csv module, comparing each field with the rows it came
 * from. The writer is closed before either reader opens the file, so a failed write stops the test
 * there.
 */
#include <random>

#include <gtest/gtest.h>

#include "reports/csv/CSVWriter.h"
#include "reports/csv/NSArray+CSVAdditions.h"
#include "tests/reports/csv/CSVTestSupport.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

// Fields built from pieces that stress quoting, line breaks and multi-byte text.
std::vector<std::vector<std::string>> randomRows(int count, unsigned seed) {
    static const std::vector<std::string> pieces = {
        "a", "plain", " ", ",", "\"", "\"\"", "\n", "\r\n", "\r", "caf\u00e9", "\u4e2d\u6587", "\U0001F600",
        "\u2028", "#", "\\", "\t", "12", "-3.5", "x y",
    };
    std::mt19937 random(seed);
    std::vector<std::vector<std::string>> rows;
    for (int r = 0; r < count; ++r) {
        // Two to seven fields, so no row is a lone empty field, which the writer spells in its own
        // way.
        std::vector<std::string> row(2 + random() % 6);
        for (auto& field : row) {
            // Zero to 23 pieces: empty fields occur, and a "\r" piece followed by "\n" forms a
            // CRLF by chance.
            const int n = int(random() % 24);
            for (int k = 0; k < n; ++k) field += pieces[random() % pieces.size()];
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

TEST(CSVRoundTrip, WriterAndParserGiveRandomRowsBackAndPythonAgrees) {
    // The fixed seed gives the same rows on each run, so a failing row number can be looked up
    // again.
    const auto rows = randomRows(1000, 20240611);
    TemporaryDirectory folder;
    const std::string path = folder.string() + "/rows.csv";
    {
        auto writer = CSVWriter::forWritingToCSVFile(path);
        for (const auto& row : rows) {
            for (const auto& field : row) writer->writeField(field);
            writer->finishLine();
        }
        ASSERT_TRUE(writer->closeStream());
    }
    // Large enough to be read in several pieces, with fields cut at the seams.
    ASSERT_GT(fileContents(path).size(), 128u * 1024);

    NSError error;
    const auto parsed = arrayWithContentsOfCSVFile(path, CSVParserOptionsSanitizesFields, &error);
    ASSERT_TRUE(parsed) << error.description();
    // The final line end starts one more record, holding one empty field.
    ASSERT_EQ(parsed->size(), rows.size() + 1);
    EXPECT_EQ(parsed->back(), std::vector<std::string>{""});
    for (std::size_t r = 0; r < rows.size(); ++r) ASSERT_EQ((*parsed)[r], rows[r]) << "row " << r;

    const Value python = pythonReadsCSV(path);
    ASSERT_TRUE(python.isArray());
    // Python starts no record after the final line end, so its count has no extra one.
    ASSERT_EQ(python.count(), rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        ASSERT_EQ(python[r].count(), rows[r].size()) << "row " << r;
        for (std::size_t c = 0; c < rows[r].size(); ++c) ASSERT_EQ(python[r][c].asString(), rows[r][c]) << r << "," << c;
    }
}

}  // namespace
