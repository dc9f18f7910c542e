// Worksheets: cells and their records, formats per cell, and the sheet substream with its row
// blocks, INDEX and DBCELL positions.

#include <gtest/gtest.h>

#include "reports/xls/CDataStorage.h"
#include "reports/xls/CGlobalRecords.h"
#include "reports/xls/CRecord.h"
#include "reports/xls/cell_t.h"
#include "reports/xls/cellrange_t.h"
#include "reports/xls/extformat_t.h"
#include "reports/xls/fontdef_t.h"
#include "reports/xls/formula_t.h"
#include "reports/xls/labelcell_t.h"
#include "reports/xls/oledoc/AssertionHandler.h"
#include "reports/xls/sheetrec_t.h"
#include "tests/reports/xls/XlsTestSupport.h"

namespace {

// The sheet's substream as the workbook would write it from stream position `base`.
std::vector<BiffRecord> DumpSheet(sheetrec_t& sheet, std::uint32_t base) {
    CDataStorage storage;
    std::uint32_t offset = 0;
    // DumpData returns the next record, or null at the end. It is told where that record will
    // start, so the offset has to be brought up to date before the following call.
    while (CUnit* record = sheet.DumpData(storage, base, offset)) {
        // The size is read before the flush, which may delete units, and the hand-over comes
        // before the next record is made, since the storage accepts just its newest store.
        offset += record->GetDataSize();
        storage += *record;
        storage.FlushLowerLevelUnits(record);
    }
    auto records = ParseRecords(StreamBytes(storage));
    // Parsing counts from the start of this stream, while INDEX holds positions in the whole
    // workbook stream. Adding the base makes the two comparable.
    for (BiffRecord& record : records) record.offset += base;
    return records;
}

const BiffRecord& Find(const std::vector<BiffRecord>& records, std::uint16_t type, int which = 0) {
    for (const BiffRecord& record : records) {
        // The counter goes down on records of the wanted type alone, because && stops at the type
        // test for the others. With which = 1 the first match is passed over and the second
        // returned.
        if (record.type == type && which-- == 0) return record;
    }
    // Static, so that the reference returned after a failed search stays valid.
    static const BiffRecord none;
    ADD_FAILURE() << "no record " << type;
    return none;
}

// Checks INDEX against where the records really are.
void ExpectIndexMatchesStream(const std::vector<BiffRecord>& records) {
    const BiffRecord& index = Find(records, RECTYPE_INDEX);
    EXPECT_EQ(Read32(index.data, 12), Find(records, RECTYPE_DEFCOLWIDTH).offset);
    std::vector<std::uint32_t> dbcells;
    for (const BiffRecord& record : records) {
        if (record.type == RECTYPE_DBCELL) dbcells.push_back(record.offset);
    }
    // INDEX has 16 fixed bytes and then four for each row block. The test must stop on a mismatch,
    // as the loop below reads one position per DBCELL.
    ASSERT_EQ((index.data.size() - 16) / 4, dbcells.size());
    for (std::size_t k = 0; k < dbcells.size(); ++k) EXPECT_EQ(Read32(index.data, 16 + 4 * k), dbcells[k]) << "block " << k;
    for (const BiffRecord& record : records) {
        if (record.type != RECTYPE_DBCELL) continue;
        // The first field of DBCELL is a distance backwards, so it is subtracted from the record's
        // own position. With a DBCELL at 1106 and a distance of 30, the block's first ROW must be
        // at 1076.
        const std::uint32_t firstRow = record.offset - Read32(record.data, 0);
        auto row = std::find_if(records.begin(), records.end(), [&](const BiffRecord& r) { return r.offset == firstRow; });
        ASSERT_NE(row, records.end());
        EXPECT_EQ(row->type, RECTYPE_ROW);
    }
}

}  // namespace

TEST(Cells, RecordsCarryRowColumnFormatAndValue) {
    CGlobalRecords globals;
    CDataStorage storage;
    // The format needs to be registered to get an index; here that is 21, the 15 in the bytes of
    // the number cell. Cells given a null format are written with index 15, the 0F.
    extformat_t* xf = globals.RegisterXF(std::make_unique<extformat_t>(globals, true, true, false));
    sheetrec_t sheet(globals, 0);
    struct Case {
        cell_t* cell;
        const char* bytes;
    };
    const Case cases[] = {
        {sheet.label(1, 2, str16(u"abc"), nullptr), "04 02 0C 00 01 00 02 00 0F 00 03 00 00 61 62 63"},
        {sheet.label(1, 3, str16(u"\u00E9t\u00E9"), nullptr), "04 02 0F 00 01 00 03 00 0F 00 03 00 01 E9 00 74 00 E9 00"},
        {sheet.number(0, 0, 1.5, xf), "03 02 0E 00 00 00 00 00 15 00 00 00 00 00 00 00 F8 3F"},
        {sheet.blank(4, 5, nullptr), "01 02 06 00 04 00 05 00 0F 00"},
    };
    for (const Case& c : cases) {
        const ByteVector bytes = UnitBytes(*c.cell->MakeRecord(storage));
        EXPECT_EQ(HexText(bytes), c.bytes);
        // RecordSize must count the header as well as the data: the blank cell is 4 + 6 = 10
        // bytes.
        EXPECT_EQ(c.cell->RecordSize(), bytes.size());
    }
}

TEST(Cells, TextsFrom256CharactersOnAreSharedAndLeaveWhenReplaced) {
    CGlobalRecords globals;
    CDataStorage storage;
    sheetrec_t sheet(globals, 0);
    cell_t* inline255 = sheet.label(0, 0, str16(255, u'a'), nullptr);
    cell_t* shared256 = sheet.label(1, 0, str16(256, u'b'), nullptr);
    // The text length follows the four header bytes and three 16-bit fields for row, column and
    // format, which puts it at offset 10.
    EXPECT_EQ(Read16(UnitBytes(*inline255->MakeRecord(storage)), 10), 255);
    // Instead of the text this record holds a 32-bit index into the shared labels, 0 for the first
    // one, so its data is 10 bytes however long the text is.
    EXPECT_EQ(HexText(UnitBytes(*shared256->MakeRecord(storage))), "FD 00 0A 00 01 00 00 00 0F 00 00 00 00 00");
    EXPECT_EQ(globals.SharedLabels().size(), 1u);

    // Writing to an occupied position replaces the cell, and the old label takes its text out of
    // the shared list. The pointer shared256 must not be used from here on.
    sheet.number(1, 0, 2.0, nullptr);
    EXPECT_TRUE(globals.SharedLabels().empty());
    EXPECT_EQ(sheet.CellCount(), 2u);
}

TEST(Cells, TextIsKeptTo32767Characters) {
    CGlobalRecords globals;
    labelcell_t label(globals, 0, 0, str16(40000, u'x'), nullptr);
    EXPECT_EQ(label.GetText().size(), 32767u);
    // A surrogate pair is never cut in half.
    str16 emoji(32766, u'x');
    // The pair brings the text to 32768 units. A cut at 32767 would leave half of it, so both
    // halves go and 32766 units remain.
    emoji += u"\U0001F600";
    labelcell_t pair(globals, 0, 1, emoji, nullptr);
    EXPECT_EQ(pair.GetText().size(), 32766u);
}

TEST(Cells, FormatChangesTouchOnlyTheirCellAndShareEqualResults) {
    CGlobalRecords globals;
    sheetrec_t sheet(globals, 0);
    extformat_t* shared = globals.RegisterXF(std::make_unique<extformat_t>(globals, true, true, false));
    cell_t* a = sheet.blank(0, 0, shared);
    cell_t* b = sheet.blank(0, 1, shared);
    cell_t* other = sheet.blank(0, 2, shared);
    // The cell does not change the format it shares with the others. It moves to a changed one,
    // and the second cell, asking for the same change, is given that same format.
    a->SetHAlign(2);
    b->SetHAlign(2);
    EXPECT_NE(a->GetXF(), shared);
    EXPECT_EQ(a->GetXF(), b->GetXF());
    EXPECT_EQ(other->GetXF(), shared);
    EXPECT_EQ(shared->GetHAlign(), 0);

    EXPECT_THROW(a->SetHAlign(9), AssertionFailure);
    EXPECT_EQ(a->GetXF(), b->GetXF());
    // The original and the centred format are all there is: neither the second equal change nor
    // the refused one left another format behind.
    EXPECT_EQ(globals.UserXFs().size(), 2u);
}

TEST(Cells, FontChangesGiveTheCellAFontOfItsOwn) {
    CGlobalRecords globals;
    sheetrec_t sheet(globals, 0);
    fontdef_t* font = globals.RegisterFont(std::make_unique<fontdef_t>(globals));
    extformat_t* xf = globals.RegisterXF(std::make_unique<extformat_t>(globals, true, true, false));
    xf->AttachFont(font);
    cell_t* a = sheet.blank(0, 0, xf);
    cell_t* b = sheet.blank(1, 0, xf);
    EXPECT_TRUE(a->SetFontBold(0));
    EXPECT_NE(a->GetXF()->GetFont(), font);
    // The first registered font has index 6, so the cell's bold copy is the next one. The format
    // is replaced along with the font, which keeps the other cell at weight 400.
    EXPECT_EQ(a->GetXF()->GetFont()->GetIndex(), 7);
    EXPECT_EQ(a->GetXF()->GetFont()->GetWeight(), 700);
    EXPECT_EQ(b->GetXF()->GetFont(), font);
    EXPECT_EQ(font->GetWeight(), 400);

    // A cell without a font starts from a copy of font 0.
    cell_t* plain = sheet.blank(2, 0, nullptr);
    plain->SetFontItalic(true);
    EXPECT_TRUE(plain->GetXF()->GetFont()->GetAttributes() & fontdef_t::ITALIC_BIT);
    EXPECT_FALSE(globals.DefaultFont()->GetAttributes() & fontdef_t::ITALIC_BIT);
    // A bad font option comes back as false, whereas a bad alignment on a cell throws.
    EXPECT_FALSE(plain->SetFontBold(4));
}

TEST(Cells, ColouringARangeMakesBlanksThatShareOneSolidFormat) {
    CGlobalRecords globals;
    sheetrec_t sheet(globals, 0);
    cellrange_t* range = sheet.AddRange(1, 1, 2, 2);
    range->CellColour(10);
    // The sheet had no cells before, so colouring the 2 by 2 range must have created all four. The
    // lookups below rely on that, hence the fatal check.
    ASSERT_EQ(sheet.CellCount(), 4u);
    extformat_t* xf = sheet.FindCell(1, 1)->GetXF();
    for (auto [row, col] : {std::pair{1u, 2u}, {2u, 1u}, {2u, 2u}}) EXPECT_EQ(sheet.FindCell(row, col)->GetXF(), xf);
    EXPECT_EQ(xf->GetFillStyle(), 1);
    // The argument 10 is a colour option and 53 the colour index stored for it. Fill style 1 is
    // set as well, without a separate call.
    EXPECT_EQ(xf->GetFillFGColor(), 53);
}

TEST(Sheet, OneBlankCellGivesTheIndexAndDbcellPositions) {
    CGlobalRecords globals;
    sheetrec_t sheet(globals, 0);
    sheet.blank(0, 0, nullptr);
    const std::uint32_t P = 1000 + 20;  // the INDEX follows the sheet's BOF
    const auto records = DumpSheet(sheet, 1000);
    const BiffRecord& index = Find(records, RECTYPE_INDEX);
    EXPECT_EQ(index.offset, P);
    // After four zero bytes come the first row, 0, and one past the last, 1. DEFCOLWIDTH is at P +
    // 32: 24 bytes of INDEX and 8 of DEFAULTROWHEIGHT. Then 6 bytes of DEFCOLWIDTH, 18 of
    // DIMENSIONS, 20 of ROW and 10 of BLANK lead to the DBCELL at P + 86. These positions take two
    // bytes, so the upper two are written as zeros.
    EXPECT_EQ(HexText(index.data), HexText(ByteVector{0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}) + " " +
                                       HexText(ByteVector{static_cast<std::uint8_t>((P + 32) & 0xFF),
                                                          static_cast<std::uint8_t>((P + 32) >> 8), 0, 0,
                                                          static_cast<std::uint8_t>((P + 86) & 0xFF),
                                                          static_cast<std::uint8_t>((P + 86) >> 8), 0, 0}));
    const BiffRecord& dbcell = Find(records, RECTYPE_DBCELL);
    EXPECT_EQ(dbcell.offset, P + 86);
    // 1E is 30, the distance back over the 10 bytes of BLANK and the 20 of ROW to the start of the
    // block.
    EXPECT_EQ(HexText(dbcell.data), "1E 00 00 00 14 00");
    EXPECT_EQ(RecordTypes(records),
              (std::vector<std::uint16_t>{RECTYPE_BOF, RECTYPE_INDEX, RECTYPE_DEFAULTROWHEIGHT, RECTYPE_DEFCOLWIDTH,
                                          RECTYPE_DIMENSIONS, RECTYPE_ROW, RECTYPE_BLANK, RECTYPE_DBCELL,
                                          RECTYPE_WINDOW2, RECTYPE_EOF}));
    EXPECT_EQ(HexText(Find(records, RECTYPE_ROW).data), "00 00 00 00 01 00 08 01 00 00 00 00 80 00 0F 00");
    EXPECT_EQ(HexText(Find(records, RECTYPE_DEFAULTROWHEIGHT).data), "00 00 2C 01");
}

TEST(Sheet, SeventeenRowsMakeTwoRowBlocks) {
    CGlobalRecords globals;
    sheetrec_t sheet(globals, 0);
    for (std::uint32_t row = 0; row < 17; ++row) sheet.label(row, 0, str16(u"r"), nullptr);
    // A block holds up to 16 rows. Its ROW records come first, then the cells of those rows, then
    // one DBCELL, so row 16 gets a block of its own with one ROW and one LABEL.
    const auto records = DumpSheet(sheet, 0);
    std::vector<std::uint16_t> expected = {RECTYPE_BOF, RECTYPE_INDEX, RECTYPE_DEFAULTROWHEIGHT, RECTYPE_DEFCOLWIDTH,
                                           RECTYPE_DIMENSIONS};
    for (int i = 0; i < 16; ++i) expected.push_back(RECTYPE_ROW);
    for (int i = 0; i < 16; ++i) expected.push_back(RECTYPE_LABEL);
    expected.insert(expected.end(), {RECTYPE_DBCELL, RECTYPE_ROW, RECTYPE_LABEL, RECTYPE_DBCELL, RECTYPE_WINDOW2,
                                     RECTYPE_EOF});
    EXPECT_EQ(RecordTypes(records), expected);
    ExpectIndexMatchesStream(records);
    EXPECT_EQ(Read32(Find(records, RECTYPE_INDEX).data, 8), 17u);
}

TEST(Sheet, EmptySheetWritesTheMinimalRecordList) {
    CGlobalRecords globals;
    sheetrec_t sheet(globals, 1);
    const auto records = DumpSheet(sheet, 0);
    EXPECT_EQ(RecordTypes(records),
              (std::vector<std::uint16_t>{RECTYPE_BOF, RECTYPE_INDEX, RECTYPE_DEFAULTROWHEIGHT, RECTYPE_DEFCOLWIDTH,
                                          RECTYPE_DIMENSIONS, RECTYPE_WINDOW2, RECTYPE_EOF}));
    const BiffRecord& index = Find(records, RECTYPE_INDEX);
    EXPECT_EQ(index.data.size(), 16u);
    // With no cells the first row is written as 0xFFFFFFFF and the end as 1. There are no row
    // blocks either, so INDEX stops after its 16 fixed bytes but still points to DEFCOLWIDTH.
    EXPECT_EQ(Read32(index.data, 4), 0xFFFFFFFFu);
    EXPECT_EQ(Read32(index.data, 8), 1u);
    EXPECT_EQ(Read32(index.data, 12), Find(records, RECTYPE_DEFCOLWIDTH).offset);
    EXPECT_EQ(Read16(Find(records, RECTYPE_WINDOW2).data, 0), 0x00B6);  // sheet 1 is not the active one
}

TEST(Sheet, ColumnWidthsAndRowHeightsKeepTheLastEntryPerColumnOrRow) {
    CGlobalRecords globals;
    sheetrec_t sheet(globals, 0);
    sheet.SetColumnWidth(3, 1000, nullptr);
    sheet.SetColumnWidth(3, 2944, nullptr);
    sheet.SetColumnWidth(1, 384, nullptr);
    sheet.label(0, 0, str16(u"a"), nullptr);
    sheet.label(2, 0, str16(u"b"), nullptr);
    sheet.SetRowHeight(1, 500, nullptr);
    sheet.SetRowHeight(1, 600, nullptr);
    const auto records = DumpSheet(sheet, 0);
    // Column 1 was set last but is written first: the records go by column, not by order of the
    // calls. 80 01 is 384.
    EXPECT_EQ(HexText(Find(records, RECTYPE_COLINFO, 0).data), "01 00 01 00 80 01 0F 00 00 00 00 00");
    // 80 0B is 2944, the second width given for column 3; the earlier 1000 leaves no record.
    EXPECT_EQ(HexText(Find(records, RECTYPE_COLINFO, 1).data), "03 00 03 00 80 0B 0F 00 00 00 00 00");
    // The row between the two rows with cells: no cells, its height, custom-height flag.
    EXPECT_EQ(HexText(Find(records, RECTYPE_ROW, 1).data), "01 00 01 00 01 00 58 02 00 00 00 00 C0 00 0F 00");
    ExpectIndexMatchesStream(records);
}

TEST(Sheet, HeightsOnRowsWithoutCellsKeepEveryBlockPositionRight) {
    CGlobalRecords globals;
    sheetrec_t sheet(globals, 0);
    for (std::uint32_t row = 0; row < 40; row += 2) sheet.label(row, 0, str16(u"data"), nullptr);
    // The heights fall on the odd rows up to 43, between the rows with cells and also beyond the
    // last of them, row 38. A row with a height but no cell still takes up a ROW record and so
    // shifts the positions after it.
    for (std::uint32_t row = 1; row < 45; row += 2) sheet.SetRowHeight(row, 400, nullptr);
    sheet.SetColumnWidth(0, 3000, nullptr);
    // A base other than zero shows that INDEX holds stream positions and not offsets within the
    // sheet.
    const auto records = DumpSheet(sheet, 512);
    ExpectIndexMatchesStream(records);
    const auto types = RecordTypes(records);
    // 20 rows with cells and 22 with heights make 42 ROW records, in blocks of 16, 16 and 10.
    EXPECT_EQ(std::count(types.begin(), types.end(), RECTYPE_ROW), 42);  // every height is written
    EXPECT_EQ(std::count(types.begin(), types.end(), RECTYPE_DBCELL), 3);
}

TEST(Sheet, ManyMergedAreasAreSpreadOverRecordsOfAtMost1026) {
    CGlobalRecords globals;
    sheetrec_t sheet(globals, 0);
    for (std::uint32_t i = 0; i < 2100; ++i) sheet.AddMergeArea(i, 0, i, 2);
    const auto records = DumpSheet(sheet, 0);
    std::vector<std::uint16_t> counts;
    for (const BiffRecord& record : records) {
        if (record.type == RECTYPE_MERGEDCELLS) {
            counts.push_back(Read16(record.data, 0));
            EXPECT_EQ(record.data.size(), 2u + 8u * counts.back());
        }
    }
    // 2100 areas split into 1026 + 1026 + 48, each record with a 16-bit count and eight bytes per
    // area.
    EXPECT_EQ(counts, (std::vector<std::uint16_t>{1026, 1026, 48}));
    const BiffRecord& last = Find(records, RECTYPE_MERGEDCELLS, 2);
    // The last area is row 2099, or 0x0833. AddMergeArea takes row and column pairs, but the
    // record has both rows first and then both columns.
    EXPECT_EQ(HexText(ByteVector(last.data.end() - 8, last.data.end())), "33 08 33 08 00 00 02 00");
}

TEST(Sheet, RefusesCellsOutsideTheSheet) {
    CGlobalRecords globals;
    sheetrec_t sheet(globals, 0);
    // The last row and the last column are still accepted; one more in either direction gives null
    // and stores no cell.
    EXPECT_NE(sheet.label(65535, 255, str16(u"last"), nullptr), nullptr);
    EXPECT_EQ(sheet.label(65536, 0, str16(u"beyond"), nullptr), nullptr);
    EXPECT_EQ(sheet.blank(0, 256, nullptr), nullptr);
    EXPECT_EQ(sheet.CellCount(), 1u);
    EXPECT_EQ(sheet.FindCell(0, 0), nullptr);
    // A refused cell is reported twice, by the null result and by an error kept in the globals.
    EXPECT_EQ(globals.PendingError(), ERR_OUT_OF_RANGE);
}

TEST(Sheet, NumberWithABuiltinFormatGetsItsOwnFormat) {
    CGlobalRecords globals;
    sheetrec_t sheet(globals, 0);
    cell_t* plain = sheet.number(0, 0, 1.0, 0, nullptr);
    // Format option 0 needs no format of its own and leaves the cell on the default one.
    EXPECT_EQ(plain->GetXF(), globals.DefaultCellXF());
    cell_t* percent = sheet.number(0, 1, 0.5, 9, nullptr);
    EXPECT_EQ(percent->GetXF()->GetFormatIndex(), 9);
    // Here an option past the table is an assertion, although BuiltinFormatIndex by itself answers
    // 0 for 36.
    EXPECT_THROW(sheet.number(0, 2, 1.0, 36, nullptr), AssertionFailure);
}

TEST(Sheet, HyperlinksAndValidationsFollowTheWindowInTheirOwnRecords) {
    CGlobalRecords globals;
    sheetrec_t sheet(globals, 0);
    sheet.label(1, 2, str16(u"site"), nullptr);
    ASSERT_TRUE(sheet.AddHyperlink(1, 2, u"a", u""));
    ASSERT_TRUE(sheet.AddHyperlink(3, 0, u"a", u"b"));
    dventry_t list;
    list.firstRow = 2;
    list.lastRow = 5;
    // The columns are numbered from zero, so the area is rows 2 to 5 of column 1. The second
    // validation sets no area and is written with zeros for all four bounds.
    list.firstCol = list.lastCol = 1;
    list.options = DV_TYPE_LIST | DV_EXPLICIT_LIST | DV_ALLOW_BLANK | DV_SHOW_PROMPT | DV_SHOW_ERROR;
    list.promptTitle = u"T";
    list.promptText = u"p";
    list.firstFormula = formula_t::List({u"a", u"b"});
    ASSERT_TRUE(sheet.AddValidation(list));
    dventry_t whole;
    whole.options = DV_TYPE_WHOLE | DV_OPERATOR_BETWEEN | DV_ERROR_WARNING;
    whole.errorTitle = u"\u00C9";
    whole.errorText = u"1-9";
    whole.firstFormula = formula_t::Integer(1);
    whole.secondFormula = formula_t::Integer(9);
    ASSERT_TRUE(sheet.AddValidation(whole));

    const auto records = DumpSheet(sheet, 0);
    const auto types = RecordTypes(records);
    EXPECT_EQ(std::vector<std::uint16_t>(types.end() - 7, types.end()),
              (std::vector<std::uint16_t>{RECTYPE_WINDOW2, RECTYPE_HLINK, RECTYPE_HLINK, RECTYPE_DVAL, RECTYPE_DV,
                                          RECTYPE_DV, RECTYPE_EOF}));
    const std::string standardLink = "D0 C9 EA 79 F9 BA CE 11 8C 82 00 AA 00 4B A9 0B 02 00 00 00";
    const std::string urlMoniker = "E0 C9 EA 79 F9 BA CE 11 8C 82 00 AA 00 4B A9 0B";
    // The 04 after the moniker is the size of the address in bytes, one character and its closing
    // zero at two bytes each.
    EXPECT_EQ(HexText(Find(records, RECTYPE_HLINK, 0).data),
              "01 00 01 00 02 00 02 00 " + standardLink + " 03 00 00 00 " + urlMoniker + " 04 00 00 00 61 00 00 00");
    // A description changes the flags from 03 to 0B and is added at the end. Its length, 02,
    // counts characters with the closing zero, not bytes as for the address.
    EXPECT_EQ(HexText(Find(records, RECTYPE_HLINK, 1).data), "03 00 03 00 00 00 00 00 " + standardLink + " 0B 00 00 00 " +
                                                                 urlMoniker + " 04 00 00 00 61 00 00 00 02 00 00 00 62 00 00 00");
    // The final 02 is the number of DV records that follow.
    EXPECT_EQ(HexText(Find(records, RECTYPE_DVAL).data), "00 00 00 00 00 00 00 00 00 00 FF FF FF FF 02 00 00 00");
    // Titles before texts; the list's items are separated by a zero; an absent formula is 0.
    EXPECT_EQ(HexText(Find(records, RECTYPE_DV, 0).data),
              "83 01 0C 00 01 00 00 54 00 00 00 01 00 00 70 00 00 00 06 00 00 00 17 03 00 61 00 62 03 00 00 00 1E 00 00 "
              "01 00 02 00 05 00 01 00 01 00");
    EXPECT_EQ(HexText(Find(records, RECTYPE_DV, 1).data),
              "11 00 00 00 00 00 00 01 00 01 C9 00 00 00 00 03 00 00 31 2D 39 03 00 00 00 1E 01 00 03 00 00 00 1E 09 00 "
              "01 00 00 00 00 00 00 00 00 00");
    ExpectIndexMatchesStream(records);
}
