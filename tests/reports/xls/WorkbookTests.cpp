// Workbook assembly and the object interface: record order across substreams, cutting of long
// records, sheet positions, repeatable dumps and the errors callers see.

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include <gtest/gtest.h>

#include "reports/xls/BiffStrings.h"
#include "reports/xls/CGlobalRecords.h"
#include "reports/xls/XlsWorkBook.h"
#include "reports/xls/formula_t.h"
#include "reports/xls/sheetrec_t.h"
#include "reports/xls/workbook_t.h"
#include "tests/reports/xls/XlsTestSupport.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

// Dumps the workbook afresh on each call and splits the bytes into records, so a setting changed
// between two calls shows up in the second result.
std::vector<BiffRecord> Records(workbook_t& book) {
    return ParseRecords(WorkbookStream(book));
}

// Returns copies in stream order, so an index counts records of that type from the start of the
// stream. The result may be empty, and callers that index it without a size check rely on the
// record being there.
std::vector<BiffRecord> OfType(const std::vector<BiffRecord>& records, std::uint16_t type) {
    std::vector<BiffRecord> found;
    for (const BiffRecord& record : records) {
        if (record.type == type) found.push_back(record);
    }
    return found;
}

}  // namespace

// A workbook without sheets gives -100 from both writers, but they treat the destination
// differently: the file on disk keeps its old bytes, while the caller's vector is emptied even
// though the write fails.
TEST(Workbook, WithoutSheetsWritesNothingAndLeavesAnExistingFileAlone) {
    TemporaryDirectory folder;
    const std::string path = folder.string() + "/kept.xls";
    { std::ofstream(path) << "earlier"; }
    XlsWorkBook book(0);
    EXPECT_EQ(book.writeFile(path), -100);
    EXPECT_EQ(FileBytes(path), ByteVector({'e', 'a', 'r', 'l', 'i', 'e', 'r'}));
    ByteVector data{'o', 'l', 'd'};
    EXPECT_EQ(book.writeData(data), -100);
    EXPECT_TRUE(data.empty());
}

// A BOUNDSHEET record starts with the 32-bit stream position of its sheet's BOF record. The
// globals open with a BOF of their own, so two sheets give three, and sheet i belongs to bofs[i +
// 1].
TEST(Workbook, BoundSheetsHoldEachSheetsStreamPosition) {
    workbook_t book(0);
    book.AddSheet(u"One")->label(0, 0, str16(u"first"), nullptr);
    book.AddSheet(u"Two")->number(3, 3, 2.5, nullptr);
    const auto records = Records(book);
    const auto bofs = OfType(records, RECTYPE_BOF);
    const auto sheets = OfType(records, RECTYPE_BOUNDSHEET);
    ASSERT_EQ(bofs.size(), 3u);
    ASSERT_EQ(sheets.size(), 2u);
    EXPECT_EQ(Read32(sheets[0].data, 0), bofs[1].offset);  // the length of the globals
    EXPECT_EQ(Read32(sheets[1].data, 0), bofs[2].offset);
    // The count 2 comes first, then three 16-bit values per sheet: 0, 0, 0 for the first and 0, 1,
    // 1 for the second, where the last two are the first and last sheet index of the reference.
    EXPECT_EQ(HexText(OfType(records, RECTYPE_EXTERNSHEET)[0].data), "02 00 00 00 00 00 00 00 00 00 01 00 01 00");
}

TEST(Workbook, RecordsLongerThan8224BytesGoOnInContinueRecords) {
    // A FORMAT record carries 5 + n data bytes for a text of n ASCII characters.
    struct Case {
        std::size_t characters;
        std::vector<std::uint16_t> continued;  // data lengths of the parts after the record
    };
    // Both sides of each limit: 5 + 8219 = 8224 just fits, and one character more leaves a
    // CONTINUE of 1 byte. 5 + 16443 = 16448 is exactly two full parts, so no empty third record
    // may follow, and 16444 again leaves 1 byte.
    const Case cases[] = {{8219, {}}, {8220, {1}}, {16443, {8224}}, {16444, {8224, 1}}};
    for (const Case& c : cases) {
        workbook_t book(0);
        book.AddSheet(u"Grid");
        book.AddFormat(str16(c.characters, u'0'));
        const auto records = Records(book);
        // Takes the first FORMAT record in the stream, so the size check below holds only while
        // the added format is the first one written.
        auto format = std::find_if(records.begin(), records.end(), [](const BiffRecord& r) { return r.type == RECTYPE_FORMAT; });
        ASSERT_NE(format, records.end());
        EXPECT_EQ(format->data.size(), std::min<std::size_t>(5 + c.characters, 8224)) << c.characters;
        std::vector<std::uint16_t> continued;
        // A record takes 4 header bytes before its data, so this is the position just after the
        // FORMAT record. The loop moves it past each CONTINUE that follows directly.
        std::uint32_t next = format->offset + 4 + static_cast<std::uint32_t>(format->data.size());
        for (auto it = format + 1; it != records.end() && it->type == RECTYPE_CONTINUE; ++it) {
            continued.push_back(static_cast<std::uint16_t>(it->data.size()));
            next = it->offset + 4 + static_cast<std::uint32_t>(it->data.size());
        }
        EXPECT_EQ(continued, c.continued) << c.characters;
        // Positions after the cut record still hold: the sheet's BOF is where BOUNDSHEET says.
        EXPECT_EQ(Read32(OfType(records, RECTYPE_BOUNDSHEET)[0].data, 0), OfType(records, RECTYPE_BOF)[1].offset);
        // At least, not equal: other global records may stand between the cut format and the
        // sheet.
        EXPECT_GE(OfType(records, RECTYPE_BOF)[1].offset, next);
    }
}

// The shared string table makes its own CONTINUE records, because a text that goes on in a new
// record needs its option byte repeated there. Cutting it again by plain length would leave that
// byte out or put it in the wrong place.
TEST(Workbook, SharedStringTableIsNotCutAgain) {
    workbook_t book(0);
    book.AddSheet(u"Grid")->label(0, 0, str16(10000, u'x'), nullptr);
    const auto records = Records(book);
    auto sst = std::find_if(records.begin(), records.end(), [](const BiffRecord& r) { return r.type == RECTYPE_SST; });
    ASSERT_NE(sst, records.end());
    ASSERT_EQ((sst + 1)->type, RECTYPE_CONTINUE);
    // The 15 bytes are 4 of record header, 8 of string counts, 2 of text length and 1 of options.
    // Of the 10015 bytes in total the first record takes 4 + 8224 = 8228, which leaves 1787, and
    // the repeated option byte makes 1788.
    EXPECT_EQ((sst + 1)->data.size(), 10000u + 15 - 8228 + 1);  // the rest of the text after its option byte
    // Option byte 0 means one byte per character, so the rest of the text stays in the same narrow
    // form as its start.
    EXPECT_EQ((sst + 1)->data[0], 0x00);
    EXPECT_EQ((sst + 2)->type, RECTYPE_EOF);
}

// Compares two dumps of one workbook, which shows that dumping leaves no state behind that changes
// the next dump, and then a second workbook built by the same calls, which shows that the bytes
// depend only on the content.
TEST(Workbook, DumpingTwiceWritesTheSameBytes) {
    TemporaryDirectory folder;
    auto build = [](XlsWorkBook& book) {
        XlsWorkSheet sheet = book.workSheetWithName("Grid");
        for (int row = 0; row < 40; ++row) {
            sheet.label("text " + std::to_string(row), static_cast<std::size_t>(row), 0);
            sheet.number(row * 0.5, static_cast<std::size_t>(row), 1);
        }
        // A text of 300 characters brings the shared string table into the comparison, next to the
        // short texts and numbers.
        sheet.label(std::string(300, 'L'), 40, 0);
    };
    // Both workbooks must get the same constructor argument for their files to be comparable.
    XlsWorkBook first(1700000000);
    build(first);
    ASSERT_EQ(first.writeFile(folder.string() + "/a.xls"), 0);
    ASSERT_EQ(first.writeFile(folder.string() + "/b.xls"), 0);
    XlsWorkBook second(1700000000);
    build(second);
    ASSERT_EQ(second.writeFile(folder.string() + "/c.xls"), 0);
    const ByteVector a = FileBytes(folder.string() + "/a.xls");
    EXPECT_EQ(a, FileBytes(folder.string() + "/b.xls"));
    EXPECT_EQ(a, FileBytes(folder.string() + "/c.xls"));
    // Written into memory: the same bytes, in the room made for them beforehand.
    ByteVector data{'o', 'l', 'd'};
    ASSERT_EQ(second.writeData(data), 0);
    EXPECT_EQ(data, a);
    // Equal capacity and size show that the space was reserved in one exact step. A vector that
    // grows as bytes are appended usually ends up with room to spare.
    EXPECT_EQ(data.capacity(), data.size());
}

TEST(Workbook, WindowSettingsReachWindow1) {
    workbook_t book(0);
    book.AddSheet(u"A");
    book.AddSheet(u"B")->MakeActive();
    book.SetWindowPosition(10, 20);
    book.SetFirstTab(1);
    book.SetTabBarWidth(1500);
    auto window = OfType(Records(book), RECTYPE_WINDOW1)[0].data;
    // The position is stored in twentieths of a point: 10 becomes 200 (C8 00) and 20 becomes 400
    // (90 01). After the option word 38 00 come active sheet 1, first visible tab 1 and one
    // selected sheet. The tab bar width of 1500 is held at 1000 (E8 03).
    EXPECT_EQ(HexText(window), "C8 00 90 01 DC 37 D0 25 38 00 01 00 01 00 01 00 E8 03");
    book.SetTabBarWidth(999);
    // 999 is below the limit of 1000 and passes unchanged. The width is the last 16-bit field, at
    // byte 16.
    EXPECT_EQ(Read16(OfType(Records(book), RECTYPE_WINDOW1)[0].data, 16), 999);
    const auto windows = OfType(Records(book), RECTYPE_WINDOW2);
    EXPECT_EQ(Read16(windows[0].data, 0), 0x00B6);
    // The active sheet differs from the other one by 0x0600, the two bits that mark a sheet as
    // selected and as the one displayed.
    EXPECT_EQ(Read16(windows[1].data, 0), 0x06B6);
}

// Rows run to 65535 and columns to 255. A refused cell gives a false handle at once, and the
// workbook remembers the refusal, so the later write fails with -102 and creates no file.
TEST(Workbook, CellsOutsideTheSheetAreRefusedAndTheFileIsNotWritten) {
    TemporaryDirectory folder;
    const std::string path = folder.string() + "/big.xls";
    XlsWorkBook book(0);
    XlsWorkSheet sheet = book.workSheetWithName("Grid");
    EXPECT_TRUE(sheet.label("last row", 65535, 0));
    EXPECT_TRUE(sheet.label("last column", 0, 255));
    EXPECT_FALSE(sheet.label("row 65536", 65536, 0));
    EXPECT_FALSE(sheet.number(1, 0, 256));
    // A wrapped row number would have overwritten the cell at row 0.
    EXPECT_EQ(sheet.cell(0, 0).cell(), nullptr);
    EXPECT_EQ(book.writeFile(path), -102);
    // The message still names row 65536 although another cell, at column 256, was refused after
    // it.
    EXPECT_NE(book.lastError().find("65536"), std::string::npos) << book.lastError();
    EXPECT_FALSE(std::filesystem::exists(path));
}

// The parent folders do not exist and the writer does not create them, so opening the file fails.
TEST(Workbook, AFileThatCannotBeOpenedGivesMinusOne) {
    TemporaryDirectory folder;
    XlsWorkBook book(0);
    book.workSheetWithName("Grid");
    EXPECT_EQ(book.writeFile(folder.string() + "/missing/folder/x.xls"), -1);
    EXPECT_FALSE(book.lastError().empty());
}

// Handles are separate objects, so sameness is checked through the sheet they point to. A position
// past the last sheet gives an empty optional.
TEST(Interface, SheetsAreFoundByPositionInCreationOrder) {
    XlsWorkBook book(0);
    XlsWorkSheet a = book.workSheetWithName("A");
    XlsWorkSheet b = book.workSheetWithName("B");
    EXPECT_EQ(book.workSheetByOffset(0)->workSheet(), a.workSheet());
    EXPECT_EQ(book.workSheetByOffset(1)->workSheet(), b.workSheet());
    EXPECT_FALSE(book.workSheetByOffset(2).has_value());
    EXPECT_EQ(book.workSheets().size(), 2u);
}

// Spreadsheet programs end a text at a U+0000: the writer keeps what follows it and writes the
// NUL as U+FFFD.
TEST(Interface, TextsAreWrittenWholeWithNulCharactersReplaced) {
    // The explicit lengths here and below are needed: a plain literal would end at its first NUL,
    // and the characters after it would never reach the writer.
    XlsWorkBook book(0);
    XlsWorkSheet sheet = book.workSheetWithName(std::string("Gr\0id", 5));
    XlsCell cell = sheet.label(std::string("ab\0cd", 5), 0, 0);
    sheet.label(std::string_view("xy\0", 3), 1, 0);
    EXPECT_EQ(book.book()->GlobalRecords().SheetEntryAt(0).name, u"Gr\uFFFDid");
    const auto labels = OfType(Records(*book.book()), RECTYPE_LABEL);
    ASSERT_EQ(labels.size(), 2u);
    // Row, column, format 15 and length 5 come first. The option byte is 01 because U+FFFD does
    // not fit in one byte, so the whole text takes two bytes per character, including its ASCII
    // letters.
    EXPECT_EQ(HexText(labels[0].data), "00 00 00 00 0F 00 05 00 01 61 00 62 00 FD FF 63 00 64 00");
    EXPECT_EQ(HexText(labels[1].data), "01 00 00 00 0F 00 03 00 01 78 00 79 00 FD FF");
    EXPECT_TRUE(cell);
}

// The column comes before the row here, unlike in the cell calls. merge(1, 2, 3, 0) covers columns
// 1 to 1 + 3 = 4 in row 2 alone, while 250 + 10 = 260 passes the last column.
TEST(Interface, MergeTakesTheSizeAsTheDistanceToTheLastRowAndColumn) {
    XlsWorkBook book(0);
    XlsWorkSheet sheet = book.workSheetWithName("Grid");
    EXPECT_TRUE(sheet.merge(1, 2, 3, 0));
    EXPECT_FALSE(sheet.merge(250, 0, 10, 0));  // would end beyond column 255
    EXPECT_FALSE(sheet.merge(-1, 0, 1, 1));
    const auto merged = OfType(Records(*book.book()), RECTYPE_MERGEDCELLS);
    ASSERT_EQ(merged.size(), 1u);
    // One range, stored as first row, last row, first column, last column: 2, 2, 1, 4. The count
    // of 1 also shows that the refused merges left nothing behind.
    EXPECT_EQ(HexText(merged[0].data), "01 00 02 00 02 00 01 00 04 00");
}

TEST(Interface, ANewCellReplacesTheOneInItsPlace) {
    XlsWorkBook book(0);
    XlsWorkSheet sheet = book.workSheetWithName("Grid");
    sheet.label("first", 2, 3);
    sheet.label("second", 2, 3);
    const auto labels = OfType(Records(*book.book()), RECTYPE_LABEL);
    ASSERT_EQ(labels.size(), 1u);
    // 6 bytes of row, column and format, 3 of text length and options, then the 6 letters of
    // "second". The replaced "first" would give 14 instead of 15.
    EXPECT_EQ(labels[0].data.size(), 6u + 3 + 6);
    EXPECT_EQ(sheet.cell(2, 3).row(), 2);
}

// A setter on a cell gives that cell a format of its own before changing it, so b and c keep the
// shared one. A setter on the format handle changes the shared object, and the change shows in b,
// c and the caller's handle but not in a.
TEST(Interface, CellSettersChangeOneCellFormatSettersEveryCellSharingIt) {
    XlsWorkBook book(0);
    XlsWorkSheet sheet = book.workSheetWithName("Grid");
    XlsExtendedFormat shared = book.extendedFormat();
    XlsCell a = sheet.label("a", 0, 0, shared);
    XlsCell b = sheet.label("b", 0, 1, shared);
    XlsCell c = sheet.label("c", 0, 2, shared);

    EXPECT_TRUE(a.horzAlign(3));
    EXPECT_EQ(a.extendedFormat().hAlign(), 3);
    EXPECT_EQ(b.extendedFormat().hAlign(), 0);

    EXPECT_TRUE(b.extendedFormat().setHAlign(2));
    EXPECT_EQ(c.extendedFormat().hAlign(), 2);
    EXPECT_EQ(shared.hAlign(), 2);

    EXPECT_FALSE(c.horzAlign(7));
    // The error text contains the condition that failed, so callers can see which range was
    // broken.
    EXPECT_NE(book.lastError().find("ha_option < _NUM_HALIGN_OPTIONS"), std::string::npos) << book.lastError();
    EXPECT_FALSE(shared.setFillStyle(30));
    EXPECT_EQ(shared.fillStyle(), 0);
    // An unknown border side reads as 0 and raises no error.
    EXPECT_EQ(shared.borderStyle(9), 0);
}

// Bold styles are passed as option numbers but read back as weights: option 0 gives 700. A refused
// option or name leaves the old value in place, and asking for a font with a name outside ASCII
// gives a handle that tests false.
TEST(Interface, FontsAreAsciiAndTheirOptionsChecked) {
    XlsWorkBook book(0);
    XlsFont font = book.font("Verdana");
    EXPECT_TRUE(font.setBoldStyle(0));
    EXPECT_EQ(font.boldStyle(), 700);
    EXPECT_FALSE(font.setBoldStyle(4));
    EXPECT_EQ(font.boldStyle(), 700);
    EXPECT_FALSE(book.font("M\xC3\xBCnchen"));
    EXPECT_FALSE(font.setName("M\xC3\xBCnchen"));
    EXPECT_EQ(font.name(), "Verdana");
    XlsExtendedFormat header = book.extendedFormat(font);
    // The format refers to the same font object and not to a copy, so a later change to the font
    // would show in it.
    EXPECT_EQ(header.font().font(), font.font());
}

TEST(Interface, GridExportSequenceGivesItsWidthsAndHeaderFormat) {
    XlsWorkBook book(0);
    XlsWorkSheet sheet = book.workSheetWithName("Grid");
    const float widths[2] = {115.0f, 15.5f};
    for (int i = 0; i < 2; ++i) {
        // The fraction is dropped before scaling: 115.0 gives 115 * 256 / 10 = 2944, and 15.5
        // counts as 15 and gives 384. Multiplying before the division keeps the integer result
        // exact here.
        const std::int32_t points = static_cast<std::int32_t>(widths[i]);
        sheet.width(static_cast<std::uint16_t>(points * 256 / 10), static_cast<std::size_t>(i));
    }
    XlsFont font = book.font("Verdana");
    font.setBoldStyle(0);
    XlsExtendedFormat header = book.extendedFormat(font);
    sheet.label("Name", 0, 0, header);
    sheet.label("", 1, 0);
    const auto records = Records(*book.book());
    const auto columns = OfType(records, RECTYPE_COLINFO);
    EXPECT_EQ(Read16(columns[0].data, 4), 2944);
    EXPECT_EQ(Read16(columns[1].data, 4), 384);
    const auto labels = OfType(records, RECTYPE_LABEL);
    // The format index stands after row and column. The first format made by the caller gets 21,
    // since 0 to 20 are already taken, while a label without a format uses 15.
    EXPECT_EQ(Read16(labels[0].data, 4), 21);
    // An empty text still produces a LABEL record, with length 0 and no characters.
    EXPECT_EQ(HexText(labels[1].data), "01 00 00 00 0F 00 00 00 00");
    // An XF record starts with its font index, so this ties the header format to the Verdana font
    // made above.
    EXPECT_EQ(Read16(OfType(records, RECTYPE_XF)[21].data, 0), 6);
}

TEST(Workbook, AFailedConsistencyCheckIsAnErrorResultAndLeavesTheFileAlone) {
    TemporaryDirectory folder;
    const std::string path = folder.string() + "/kept.xls";
    { std::ofstream(path) << "earlier"; }
    XlsWorkBook book(0);
    // The text has to be long: 300 characters go into the shared table, while a short one is
    // stored in the cell's own record and would not need the entry removed below.
    book.workSheetWithName("Grid").label(std::string(300, 'x'), 0, 0);
    // A shared text whose table entry is gone: the dump cannot find its index.
    book.book()->GlobalRecords().ClearSharedLabels();
    EXPECT_EQ(book.writeFile(path), -101);
    EXPECT_NE(book.lastError().find("Did not find a label"), std::string::npos) << book.lastError();
    EXPECT_EQ(FileBytes(path), ByteVector({'e', 'a', 'r', 'l', 'i', 'e', 'r'}));

    // The workbook is still usable once the cause is gone.
    book.workSheetByOffset(0)->label("short", 0, 0);
    // The short label took the place of the long one at the same cell, so no cell looks for the
    // missing entry any more, and the old file may now be overwritten.
    EXPECT_EQ(book.writeFile(path), 0) << book.lastError();
}

// The first byte names the token: 1E a 16-bit integer, 1F a double, 17 a text with a length byte
// and an option byte. The length byte limits a text to 255 characters. List items are joined by
// NUL, so an item holding one is refused, and 128 + 1 + 127 = 256 is one too many.
TEST(Interface, FormulaConstantsAndListsBecomeTheirTokens) {
    const struct {
        std::optional<formula_t> formula;
        const char* tokens;  // nullptr: refused
    } cases[] = {
        {formula_t::Integer(0x1234), "1E 34 12"},
        {formula_t::Number(1.5), "1F 00 00 00 00 00 00 F8 3F"},
        {formula_t::Text(u"\u00E9t\u00E9"), "17 03 01 E9 00 74 00 E9 00"},
        {formula_t::Text(str16(255, u'x')), "255 characters"},
        {formula_t::Text(str16(256, u'x')), nullptr},
        {formula_t::List({u"ok", u"", u"no"}), "17 06 00 6F 6B 00 00 6E 6F"},
        {formula_t::List({}), nullptr},
        {formula_t::List({str16(u"a\0b", 3)}), nullptr},
        // Joined with their separators the items pass 255 characters.
        {formula_t::List({str16(128, u'x'), str16(127, u'y')}), nullptr},
    };
    for (const auto& c : cases) {
        if (!c.tokens) {
            // The message is evaluated only when the check fails, so an empty optional is not
            // dereferenced here.
            EXPECT_FALSE(c.formula) << HexText(c.formula->Tokens());
        } else if (std::string(c.tokens) == "255 characters") {
            ASSERT_TRUE(c.formula);
            // Plain characters take one byte each after the 3 bytes of token, length and options.
            EXPECT_EQ(c.formula->GetSize(), 3 + 255);
        } else {
            ASSERT_TRUE(c.formula) << c.tokens;
            EXPECT_EQ(HexText(c.formula->Tokens()), c.tokens);
        }
    }
}

// Positions outside the sheet and reversed ranges give -102, contents that do not fit give -103.
// With 52 fixed bytes and two per character including the end mark, a URL of 4085 fills 8224 bytes
// exactly and 4086 needs 8226. A location adds 4 bytes and its own text: 52 + 2 * 4001 + 4 + 2 *
// 84 = 8226.
TEST(Interface, LinksAndValidationsTheFormatCannotHoldAreRefusedAndTheFileIsNotWritten) {
    XlsValidation tooLongTitle;
    tooLongTitle.promptTitle = std::string(33, 't');
    XlsValidation tooLongError;
    tooLongError.errorText = std::string(226, 'e');
    const struct {
        const char* what;
        std::function<bool(XlsWorkSheet&)> add;
        std::int32_t code;
        const char* message;
    } cases[] = {
        {"link outside", [](XlsWorkSheet& s) { return s.hyperlink("http://a", 65536, 0); }, -102, "65536"},
        {"empty URL", [](XlsWorkSheet& s) { return s.hyperlink("", 0, 0, "Sheet!A1"); }, -103, "no URL"},
        {"URL past one record", [](XlsWorkSheet& s) { return s.hyperlink(std::string(4086, 'u'), 0, 0); }, -103, "too long"},
        {"URL and location past one record",
         [](XlsWorkSheet& s) { return s.hyperlink(std::string(4000, 'u'), 0, 0, std::string(83, 'l')); }, -103, "too long"},
        {"validation outside", [](XlsWorkSheet& s) { return s.validation({}, 0, 0, 0, 256); }, -102, "256"},
        {"reversed range", [](XlsWorkSheet& s) { return s.validation({}, 5, 0, 4, 0); }, -102, "first row"},
        {"long title", [&](XlsWorkSheet& s) { return s.validation(tooLongTitle, 0, 0, 0, 0); }, -103, "prompt title"},
        {"long error", [&](XlsWorkSheet& s) { return s.validation(tooLongError, 0, 0, 0, 0); }, -103, "error text"},
    };
    for (const auto& c : cases) {
        // Each case needs its own workbook, because a refused call makes later writes of that
        // workbook fail.
        XlsWorkBook book(0);
        XlsWorkSheet sheet = book.workSheetWithName("Grid");
        EXPECT_FALSE(c.add(sheet)) << c.what;
        std::vector<std::uint8_t> bytes;
        EXPECT_EQ(book.writeData(bytes), c.code) << c.what;
        EXPECT_NE(book.lastError().find(c.message), std::string::npos) << c.what << ": " << book.lastError();
        EXPECT_TRUE(bytes.empty()) << c.what;
    }

    // At the limits everything is kept, and a second link at a cell replaces the first.
    XlsWorkBook book(0);
    XlsWorkSheet sheet = book.workSheetWithName("Grid");
    XlsValidation longest;
    longest.promptTitle = longest.errorTitle = std::string(32, 't');
    longest.promptText = std::string(255, 'p');
    longest.errorText = std::string(225, 'e');
    // The range runs from the first row and column to the last ones, so it covers the whole sheet
    // and tests the position limits together with the text limits.
    EXPECT_TRUE(sheet.validation(longest, 0, 0, 65535, 255));
    EXPECT_TRUE(sheet.hyperlink(std::string(4085, 'u'), 0, 0));
    EXPECT_TRUE(sheet.hyperlink("http://first", 1, 1));
    EXPECT_TRUE(sheet.hyperlink("http://second", 1, 1, "Grid!A1"));
    std::vector<std::uint8_t> bytes;
    ASSERT_EQ(book.writeData(bytes), 0) << book.lastError();
    const auto links = OfType(Records(*book.book()), RECTYPE_HLINK);
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[1].data.size(), 52u + 2 * 14 + 4 + 2 * 8);
}
