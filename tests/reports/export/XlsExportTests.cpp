// The spreadsheet document of a grid, read by xlrd and LibreOffice, and what keeps a grid or a
// title from spoiling it.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/foundation/NSPathUtilities.h"
#include "reports/export/ReportSnapshot.h"
#include "reports/export/XlsExport.h"
#include "tests/platform/foundation/FreshHome.h"
#include "tests/reports/export/ExportTesting.h"

namespace {

// The tests go through exported() where the finished document matters, and call the static helpers
// of XlsExport directly where only a rule on names, widths or limits is at stake.
class XlsExportTest : public FreshHome {
protected:
    // Builds the document from a snapshot of the grid's source, not from the grid itself. An empty
    // optional means that no document was made, with the reason in error if the caller passed one;
    // altered receives the counts of changed cells.
    std::optional<Bytes> exported(ExportGrid& grid, NSError* error = nullptr, XlsExport::AlteredCells* altered = nullptr) {
        return XlsExport::toExcelData(*ReportSnapshot::take(*grid.source), error, altered);
    }
};

TEST_F(XlsExportTest, ReadersSeeTheGridOnOneSheet) {
    auto grid = ExportGrid::orders({{Value("disk"), Value(12)}, {Value("caf\xC3\xA9, \"bar\""), Value()}, {Value(), Value(0.5)}});
    const auto xls = exported(*grid);
    ASSERT_TRUE(xls);
    // The temporary folder went with the scratch file.
    EXPECT_TRUE(temporaryEntries().empty());

    const Value read = readXls(*xls);
    ASSERT_TRUE(read.isDictionary());
    EXPECT_EQ(read["log"].asString(), "");
    ASSERT_EQ(read["sheets"].count(), 1u);
    const Value& sheet = read["sheets"][0];
    EXPECT_EQ(sheet["name"].asString(), "Orders");
    // Row 0 holds the column titles, so data begins at row 1. Numbers are expected back as text:
    // 12 reads as "12" and 0.5 as "0.5".
    EXPECT_EQ(*sheet["rows"].toJSON(), R"([["Name","Size"],["disk","12"],["café, \"bar\"",""],["","0.5"]])");
    for (std::size_t c = 0; c < 2; ++c) {
        EXPECT_EQ(sheet["headerFonts"][c]["name"].asString(), "Verdana");
        EXPECT_EQ(sheet["headerFonts"][c]["weight"].intValue(), 700);
    }
    // 115 points and 15.5 points (counted as 15).
    EXPECT_EQ(sheet["columnWidths"]["0"].intValue(), 2944);
    EXPECT_EQ(sheet["columnWidths"]["1"].intValue(), 384);

    const std::vector<std::string> lines = libreOfficeLines(*xls);
    // The field with a comma comes back quoted, with its inner quotes doubled; a missing value
    // leaves nothing beside its comma.
    const std::vector<std::string> expected = {"Name,Size", "disk,12", "\"caf\xC3\xA9, \"\"bar\"\"\",", ",0.5"};
    EXPECT_EQ(lines, expected);
}

TEST_F(XlsExportTest, SheetNamesAreOnesSpreadsheetsAccept) {
    const std::string emoji = "\xF0\x9F\x93\x8A";  // two UTF-16 units
    const struct {
        std::string title;
        std::string name;
    } cases[] = {
        {"Orders", "Orders"},
        {"a:b\\c/d?e*f[g]h", "a_b_c_d_e_f_g_h"},
        {std::string(40, 'x'), std::string(31, 'x')},
        {std::string(30, 'x') + emoji, std::string(30, 'x')},  // not between the halves of the pair
        {std::string(29, 'x') + emoji, std::string(29, 'x') + emoji},
        {"'quoted'", "_quoted_"},
        {"tab\there", "tab_here"},
        {"", "Sheet1"},
    };
    // The limit of 31 counts UTF-16 units. 30 x's and the emoji make 32, so the emoji is dropped
    // whole and 30 remain; 29 and the emoji make exactly 31 and stay.
    for (const auto& c : cases) EXPECT_EQ(XlsExport::sheetName(c.title), c.name) << c.title;

    // The workbook takes such a name, and xlrd lists it.
    ExportGrid grid({{"A", "A", 1}}, {{Value("x")}}, "$/Project/[main]: *.cs?");
    const auto xls = exported(grid);
    ASSERT_TRUE(xls);
    // At 23 characters the title is under the limit, so only replacement shows: one underscore for
    // each refused character, which is why "/[" gives two.
    EXPECT_EQ(readXls(*xls)["sheets"][0]["name"].asString(), "$_Project__main__ _.cs_");
}

TEST_F(XlsExportTest, ColumnWidthsStayWithinWhatASheetHolds) {
    const struct {
        float points;
        std::uint16_t width;
    } cases[] = {
        {115, 2944}, {15.5f, 384}, {0, 0}, {0.9f, 0}, {-5, 0}, {NAN, 0},
        {2550, 65280}, {2559, 65280}, {2560, 65280}, {1e9f, 65280}, {INFINITY, 65280},
    };
    // The fraction is dropped before scaling by 25.6: 15.5 counts as 15 and gives 384. The result
    // stops at 65280, or 255 × 256, so 2559 does not reach 65510. Negative widths and NaN give 0;
    // bounding has to come before the conversion, as turning NaN or an out-of-range float into an
    // integer is undefined in C++.
    for (const auto& c : cases) EXPECT_EQ(XlsExport::columnWidth(c.points), c.width) << c.points;
}

TEST_F(XlsExportTest, GridsLargerThanASheetAreRefusedBeforeBuilding) {
    // The largest grid accepted. An .xls sheet has 65,536 rows and the column titles take the
    // first, which leaves 65,535 for data.
    EXPECT_FALSE(XlsExport::refusal(65535, 256));
    const auto rows = XlsExport::refusal(65536, 2);
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->localizedDescription(), "This grid has 65536 rows; a spreadsheet holds 65,535. Save it as CSV.");
    const auto columns = XlsExport::refusal(3, 257);
    ASSERT_TRUE(columns);
    EXPECT_EQ(columns->localizedDescription(), "This grid has 257 columns; a spreadsheet holds 256. Save it as CSV.");

    // One row past the limit goes through the whole export, which must answer nothing, give the
    // same text as refusal() and leave no scratch file.
    GridRows many(65536, {Value("x")});
    ExportGrid grid({{"A", "A", 1}}, many);
    NSError error;
    EXPECT_FALSE(exported(grid, &error));
    EXPECT_EQ(error.localizedDescription(), rows->localizedDescription());
    EXPECT_TRUE(temporaryEntries().empty());
}

TEST_F(XlsExportTest, TitlesThatLookLikePathsMakeNoFiles) {
    for (const char* title : {"a/b", "../x", "..", ""}) {
        SCOPED_TRACE(title);
        ExportGrid grid({{"A", "A", 1}}, {{Value("x")}}, title);
        NSError error;
        const auto xls = exported(grid, &error);
        ASSERT_TRUE(xls) << error.localizedDescription();
        EXPECT_EQ(readXls(*xls)["sheets"][0]["rows"][1][0].asString(), "x");
        // The workbook is written in memory: nothing in or beside the temporary folder.
        EXPECT_TRUE(temporaryEntries().empty());
        // Taken as a file name from a folder inside the temporary one, "../x" with the extension
        // would end up here.
        EXPECT_FALSE(std::filesystem::exists(NSTemporaryDirectory() + "x.xls"));
        EXPECT_FALSE(std::filesystem::exists(home() + "/x.xls"));
    }
}

TEST_F(XlsExportTest, CellsLongerThanACellHoldsAreCutAndCounted) {
    std::string accents;
    for (int i = 0; i < 20000; ++i) accents += "\xC3\xA9";  // 40,000 bytes, 20,000 characters
    ExportGrid grid({{"A", "A", 1}, {"B", "B", 2}},
                    {{Value(std::string(40000, 'a')), Value(std::string(32767, 'b'))}, {Value(accents), Value("short")}});
    XlsExport::AlteredCells altered;
    const auto xls = exported(grid, nullptr, &altered);
    ASSERT_TRUE(xls);
    // Only the 40,000 a's are cut. The 32,767 b's fit exactly, and the accents pass because the
    // limit counts characters, 20,000 of them, and not their 40,000 bytes.
    EXPECT_EQ(altered.cut, 1u);
    EXPECT_EQ(altered.withNul, 0u);
    const Value rows = readXls(*xls)["sheets"][0]["rows"];
    EXPECT_EQ(rows[1][0].asString(), std::string(32767, 'a'));
    EXPECT_EQ(rows[1][1].asString().size(), 32767u);
    EXPECT_EQ(rows[2][0].asString(), accents);
    EXPECT_EQ(XlsExport::alteredCellsMessage(altered), "A cell was cut to 32,767 characters; CSV keeps it whole.");
    // The braces fill cut first, then withNul; a kind whose count is 0 gets no sentence.
    EXPECT_EQ(XlsExport::alteredCellsMessage({2, 0}), "2 cells were cut to 32,767 characters; CSV keeps them whole.");
}

// A NUL character ended the cell's text in the sheet, silently: the text is kept whole, the
// NUL shown as U+FFFD, and the cell counted with the cut ones.
TEST_F(XlsExportTest, NulCharactersAreReplacedAndCountedWithTheCutCells) {
    // The explicit length of 12 keeps the NUL and the five letters after it; built from the bare
    // literal, the string would end at "before".
    const std::string nul("before\0after", 12);
    ExportGrid grid({{"A", "A", 1}, {"B", "B", 2}},
                    {{Value(nul), Value(std::string("\0", 1))}, {Value(std::string(33000, 'x') + nul), Value("plain")}});
    XlsExport::AlteredCells altered;
    const auto xls = exported(grid, nullptr, &altered);
    ASSERT_TRUE(xls);
    EXPECT_EQ(altered.cut, 1u);
    // The long cell counts in both numbers: its NUL comes after 33,006 other characters, beyond
    // the cut at 32,767, and is still reported.
    EXPECT_EQ(altered.withNul, 3u);
    const Value rows = readXls(*xls)["sheets"][0]["rows"];
    // The literal is split because a hex escape takes in the hex digits that follow it, and the
    // "a" of "after" is one.
    EXPECT_EQ(rows[1][0].asString(), "before\xEF\xBF\xBD" "after");
    EXPECT_EQ(rows[1][1].asString(), "\xEF\xBF\xBD");
    EXPECT_EQ(rows[2][1].asString(), "plain");
    EXPECT_EQ(XlsExport::alteredCellsMessage(altered),
              "A cell was cut to 32,767 characters; CSV keeps it whole.\n"
              "3 cells held NUL characters, which the spreadsheet shows as \"\xEF\xBF\xBD\"; CSV keeps them.");
    EXPECT_EQ(XlsExport::alteredCellsMessage({0, 1}), "A cell held NUL characters, which the spreadsheet shows as \"\xEF\xBF\xBD\"; CSV keeps them.");
}

// The workbook went through a file in a temporary folder: where none could be made, there was
// no document. It is written in memory now.
TEST_F(XlsExportTest, WithoutATemporaryFolderTheDocumentIsStillMade) {
    // A file where the temporary folders go: none can be made there.
    const std::string tmp = NSTemporaryDirectory();
    // The folder has to go before a file can take its name. The path ends in a slash, which is cut
    // off below so that it names a file, and the unnamed stream closes at the end of its
    // statement, before the export starts.
    std::filesystem::remove_all(tmp);
    std::ofstream(tmp.substr(0, tmp.size() - 1)) << "in the way";
    auto grid = ExportGrid::orders({{Value("disk"), Value(12)}});
    NSError error;
    const auto xls = exported(*grid, &error);
    ASSERT_TRUE(xls) << error.localizedDescription();
    EXPECT_EQ(readXls(*xls)["sheets"][0]["rows"][1][0].asString(), "disk");
}

}  // namespace
