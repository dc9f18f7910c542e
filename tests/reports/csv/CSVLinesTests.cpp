/*
 * Drives the line container through its public calls and compares it with plain vectors of
 * strings. Fields are appended to an open line, and ending that line makes it count. One test does
 * this in bulk and then copies, moves and iterates the result, while the other checks the boundary
 * between open, ended and discarded lines.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "reports/csv/CSVLines.h"

namespace {

using Fields = std::vector<std::string>;

TEST(CSVLines, KeepsEveryFieldOfEveryLineThroughGrowthCopiesAndMoves) {
    // Enough text and fields to make every block grow many times; empty fields, lines of
    // none, and fields longer than a first block among them.
    std::vector<Fields> expected;
    CSVLines lines;
    for (int line = 0; line < 20000; ++line) {
        Fields fields;
        const int count = line % 7;
        for (int field = 0; field < count; ++field)
            fields.push_back(field == 3 ? std::string() : line % 997 == 0 ? std::string(5000, char('a' + field))
                                                                           : std::to_string(line) + "," + std::to_string(field));
        for (const std::string& field : fields) lines.appendField(field);
        lines.endLine();
        expected.push_back(std::move(fields));
    }
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(lines[i], expected[i]) << "line " << i;
    EXPECT_EQ(lines.back(), expected.back());

    const CSVLines copy = lines;
    EXPECT_EQ(copy, lines);
    // The moved-from container must be empty and still usable, since it is assigned to again
    // below.
    CSVLines moved = std::move(lines);
    EXPECT_EQ(moved, copy);
    EXPECT_TRUE(lines.empty());
    lines = copy;
    EXPECT_EQ(lines, copy);

    std::size_t count = 0;
    for (const CSVLines::Line line : moved) {
        ASSERT_EQ(line.strings(), expected[count]);
        ++count;
    }
    EXPECT_EQ(count, expected.size());
}

TEST(CSVLines, AnOpenLineIsNotALineUntilEndedAndCanBeDiscarded) {
    CSVLines lines{{"a", "b"}};
    lines.appendField("half");
    EXPECT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines, (CSVLines{{"a", "b"}}));
    lines.discardOpenLine();
    lines.appendField("c");
    lines.endLine();
    // Ending a line with nothing appended adds a line of no fields, which must differ from a line
    // holding one empty field.
    lines.endLine();
    EXPECT_EQ(lines, (CSVLines{{"a", "b"}, {"c"}, {}}));
    EXPECT_NE(lines, (CSVLines{{"a", "b"}, {"c"}, {""}}));
    EXPECT_NE(lines, (CSVLines{{"a", "b"}, {"c", ""}}));
    EXPECT_EQ(lines[1][0], "c");
    EXPECT_TRUE(lines[2].empty());

    CSVLines none;
    none.discardOpenLine();
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(none, CSVLines());
}

}  // namespace
