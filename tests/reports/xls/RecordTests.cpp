// The fixed records of a workbook stream and the formatting records, byte for byte.

#include <gtest/gtest.h>

#include "reports/xls/CDataStorage.h"
#include "reports/xls/CGlobalRecords.h"
#include "reports/xls/CRecord.h"
#include "reports/xls/extformat_t.h"
#include "reports/xls/fontdef_t.h"
#include "reports/xls/oledoc/AssertionHandler.h"
#include "tests/reports/xls/XlsTestSupport.h"

// The expected texts are compared as HexText prints them, so their spacing and capitals matter.
// Some arguments are changed on the way: MakeDimensions takes the last row 16 and column 2 and
// writes 17 and 3, one past the end, and the style's format index 16 is written as 0x8010 with its
// top bit set. The two WINDOW2 records differ in the options, 0x06B6 for true and 0x00B6 for
// false.
TEST(SimpleRecords, FixedRecordsReadAsTheFormatGivesThem) {
    CDataStorage storage;
    windowsettings_t window;
    sheetentry_t grid;
    grid.name = u"Grid";
    styleentry_t style{16, 3, 0xFF};
    const std::pair<CRecord*, const char*> cases[] = {
        {storage.MakeEOF(), "0A 00 00 00"},
        {storage.MakeBOF(0x0005), "09 08 10 00 00 06 05 00 5F 1D CD 07 00 00 00 00 00 06 00 00"},
        {storage.MakeBOF(0x0010), "09 08 10 00 00 06 10 00 5F 1D CD 07 00 00 00 00 00 06 00 00"},
        {storage.MakeCodePage(1200), "42 00 02 00 B0 04"},
        {storage.MakeDateMode(), "22 00 02 00 01 00"},
        {storage.MakeWindow1(window), "3D 00 12 00 00 00 00 00 DC 37 D0 25 38 00 00 00 00 00 01 00 F4 01"},
        {storage.MakeWindow2(true), "3E 02 12 00 B6 06 00 00 00 00 40 00 00 00 00 00 00 00 00 00 00 00"},
        {storage.MakeWindow2(false), "3E 02 12 00 B6 00 00 00 00 00 40 00 00 00 00 00 00 00 00 00 00 00"},
        {storage.MakeDimensions(0, 16, 0, 2), "00 02 0E 00 00 00 00 00 11 00 00 00 00 00 03 00 00 00"},
        {storage.MakeStyle(style), "93 02 04 00 10 80 03 FF"},
        {storage.MakeBoundSheet(grid), "85 00 0C 00 00 00 00 00 00 00 04 00 47 72 69 64"},
    };
    for (const auto& [record, bytes] : cases) EXPECT_EQ(HexText(UnitBytes(*record)), bytes);
}

TEST(SimpleRecords, BoundSheetSurvivesEveryFlushOfADump) {
    CDataStorage storage;
    sheetentry_t entry;
    entry.name = u"Grid";
    CRecord* boundSheet = storage.MakeBoundSheet(entry);
    storage += *boundSheet;
    // A record of level 2 or lower would be deleted here. BOUNDSHEET has to outlive such flushes
    // because its stream position is written as zero first and filled in later.
    storage.FlushEm(2);
    ASSERT_EQ(storage.FlushStack().size(), 1u);
    // The position field comes right after the four header bytes. Reading it back from the stream
    // shows that the patch still reaches a record that was handed over.
    EXPECT_EQ(boundSheet->SetValueAt32(1234, 4), NO_ERRORS);
    EXPECT_EQ(Read32(StreamBytes(storage), 4), 1234u);
}

TEST(FormatRecords, DefaultCellAndStyleFormatsAreWrittenAsTheTemplateSays) {
    CGlobalRecords globals;
    CDataStorage storage;
    // Format 15 is a cell format and has 01 00 at data bytes 4 and 5, where the style formats 5
    // and 0 below have F5 FF. Formats 5 and 0 differ from each other at data byte 9 alone, F4
    // against 00.
    EXPECT_EQ(HexText(UnitBytes(*globals.DefaultXFs()[15]->MakeRecord(storage))),
              "E0 00 14 00 00 00 00 00 01 00 20 00 00 00 00 00 00 00 00 00 00 00 C0 20");
    EXPECT_EQ(HexText(UnitBytes(*globals.DefaultXFs()[5]->MakeRecord(storage))),
              "E0 00 14 00 00 00 00 00 F5 FF 20 00 00 F4 00 00 00 00 00 00 00 00 C0 20");
    EXPECT_EQ(HexText(UnitBytes(*globals.DefaultXFs()[0]->MakeRecord(storage))),
              "E0 00 14 00 00 00 00 00 F5 FF 20 00 00 00 00 00 00 00 00 00 00 00 C0 20");
    // Number formats 43, 41, 44, 42, 9 on font 5.
    const ByteVector xf16 = UnitBytes(*globals.DefaultXFs()[16]->MakeRecord(storage));
    // The offsets count from the record header: 4 is the font index, 6 the number format and 13 is
    // data byte 9, the same byte that holds F4 in format 5.
    EXPECT_EQ(Read16(xf16, 4), 5);
    EXPECT_EQ(Read16(xf16, 6), 43);
    EXPECT_EQ(xf16[13], 0xF8);
}

TEST(FormatRecords, OptionsBecomeTheirCodesInTheRecord) {
    struct Case {
        const char* what;
        // The lambdas capture nothing, so they convert to plain function pointers and fit in the
        // table.
        void (*apply)(extformat_t&);
        // Counted from the start of the data; the check adds the four header bytes. The whole byte
        // is compared, so defaults that share it count too: centred and wrapped give 2 + 8 = 0x0A,
        // with the upper half zero for top.
        int byte;
        int value;
    };
    const Case cases[] = {
        {"orientation 1", [](extformat_t& xf) { xf.SetTxtOrientation(1); }, 7, 255},
        {"indent 16: shrink to fit only", [](extformat_t& xf) { xf.SetIndent(16); }, 8, 0x10},
        {"indent 18: right-to-left", [](extformat_t& xf) { xf.SetIndent(18); }, 8, 0x80},
        {"indent 5", [](extformat_t& xf) { xf.SetIndent(5); }, 8, 5},
        {"centre, wrapped, top", [](extformat_t& xf) { xf.SetHAlign(2); xf.SetWrap(true); xf.SetVAlign(0); }, 6, 0x0A},
        {"unlocked, hidden", [](extformat_t& xf) { xf.SetLocked(false); xf.SetHidden(true); }, 4, 0x02},
        {"cell border bottom thin", [](extformat_t& xf) { xf.SetBorderStyle(0, 1); }, 9, 0x20},
    };
    for (const Case& c : cases) {
        // Each case gets new globals, so a format changed by one case cannot influence the next.
        CGlobalRecords globals;
        CDataStorage storage;
        extformat_t* xf = globals.RegisterXF(std::make_unique<extformat_t>(globals, true, true, false));
        c.apply(*xf);
        const ByteVector record = UnitBytes(*xf->MakeRecord(storage));
        EXPECT_EQ(record[4 + c.byte], c.value) << c.what;
    }
}

TEST(FormatRecords, BordersOfCellFormatsGetTheAutomaticColourStyleFormatsDoNot) {
    CGlobalRecords globals;
    CDataStorage storage;
    extformat_t cell(globals, true, true, false);
    cell.SetBorderStyle(0, 1);
    // No colour was set: giving the border a style is what brings in colour 64, and it also marks
    // the border attributes as used.
    EXPECT_EQ(cell.GetBorderColor(0), 64);
    EXPECT_TRUE(cell.GetUsedAttributes() & extformat_t::XF_ALIGN_ATRBDR);
    const ByteVector bytes = UnitBytes(*cell.MakeRecord(storage));
    // Data bytes 14 to 17 are read as one 32-bit value with the bottom colour in bits 7 to 13. The
    // style sits in another value, bits 12 to 15 of the one at byte 10.
    EXPECT_EQ((Read32(bytes, 4 + 14) >> 7) & 0x7F, 64u);  // bottom colour
    EXPECT_EQ((Read32(bytes, 4 + 10) >> 12) & 0x0F, 1u);  // bottom style

    // The first constructor flag is false for a style format. The same call then leaves the colour
    // at 0 and does not mark the border attributes.
    extformat_t style(globals, false, false, false);
    style.SetBorderStyle(0, 1);
    EXPECT_EQ(style.GetBorderColor(0), 0);
    EXPECT_FALSE(style.GetUsedAttributes() & extformat_t::XF_ALIGN_ATRBDR);
}

TEST(FormatRecords, OptionsOutsideTheirTablesFailAndStoreNothing) {
    struct Case {
        void (*apply)(extformat_t&);
        // This is the text of the failed condition, so renaming a parameter or a limit in a setter
        // also changes what is expected here.
        const char* message;
    };
    const Case cases[] = {
        {[](extformat_t& xf) { xf.SetHAlign(7); }, "ha_option < _NUM_HALIGN_OPTIONS"},
        {[](extformat_t& xf) { xf.SetVAlign(-1); }, "va_option >= 0"},
        {[](extformat_t& xf) { xf.SetIndent(19); }, "indent_option < _NUM_INDENT_OPTIONS"},
        {[](extformat_t& xf) { xf.SetFillFGColor(59); }, "color < _NUM_COLOR_NAMES"},
        {[](extformat_t& xf) { xf.SetFillStyle(19); }, "fill < _NUM_FILL_OPTIONS"},
        {[](extformat_t& xf) { xf.SetBorderStyle(5, 1); }, "side < _NUM_BORDERS"},
        {[](extformat_t& xf) { xf.SetBorderColor(0, 59); }, "color < _NUM_COLOR_NAMES"},
    };
    for (const Case& c : cases) {
        CGlobalRecords globals;
        extformat_t xf(globals, true, true, false);
        try {
            c.apply(xf);
            // Reached only if the setter did not throw. The failure is not fatal, so the state
            // checks below still run.
            ADD_FAILURE() << c.message << " was accepted";
        } catch (const AssertionFailure& failure) {
            EXPECT_NE(std::string(failure.what()).find(c.message), std::string::npos) << failure.what();
        }
        // These are the values of a new format. A setter must check its option before it stores
        // anything; a refused border style, for example, must not bring in the automatic colour
        // either.
        EXPECT_EQ(xf.GetHAlign(), 0);
        EXPECT_EQ(xf.GetIndent(), 0);
        EXPECT_EQ(xf.GetFillFGColor(), 64);
        EXPECT_EQ(xf.GetBorderColor(0), 0);
    }
}

TEST(FormatRecords, BuiltinNumberFormatOptionsMapToTheirIndexes) {
    // The two ends of the upper run are both moved by 14: 23 becomes 37 and 35 becomes 49. Options
    // outside the table, 36 and -1, fall back to index 0 and raise no assertion.
    const std::pair<int, int> cases[] = {{0, 0}, {36, 0}, {-1, 0}, {22, 22}, {23, 37}, {35, 49}};
    for (const auto& [option, index] : cases) EXPECT_EQ(FormatOptions::BuiltinFormatIndex(option), index) << option;
}

TEST(FormatRecords, HeaderFontOfTheGridIsBoldVerdana) {
    CGlobalRecords globals;
    CDataStorage storage;
    fontdef_t* font = globals.RegisterFont(std::make_unique<fontdef_t>(globals));
    // Bold style 0 means weight 700, the BC 02 in the record; without this call the weight would
    // be 400. The data length 17 is 14 fixed bytes, two for the name's count and option byte, and
    // seven letters.
    font->SetBoldStyle(0);
    EXPECT_EQ(font->GetIndex(), 6);
    EXPECT_EQ(HexText(UnitBytes(*font->MakeRecord(storage))),
              "31 00 17 00 C8 00 00 00 FF 7F BC 02 00 00 00 00 01 00 07 00 56 65 72 64 61 6E 61");
}

// Unlike the setters of extformat_t, these report a bad option by returning false and throw
// nothing. A refused value leaves the old one in place.
TEST(FormatRecords, FontSettersRefuseOptionsOutsideTheirTables) {
    CGlobalRecords globals;
    fontdef_t font(globals);
    EXPECT_FALSE(font.SetBoldStyle(4));
    EXPECT_FALSE(font.SetUnderlineStyle(5));
    EXPECT_FALSE(font.SetScriptStyle(3));
    EXPECT_FALSE(font.SetColorName(59));
    EXPECT_FALSE(font.SetName("Caf\xC3\xA9"));
    EXPECT_EQ(font.GetWeight(), 400);
    EXPECT_EQ(font.GetName(), "Verdana");
    // Option 4 is the last underline style, as 5 was refused above. The font stores the code 0x22
    // and not the option number.
    EXPECT_TRUE(font.SetUnderlineStyle(4));
    EXPECT_EQ(font.GetUnderline(), 0x22);
}

TEST(FormatRecords, PaletteIsTheDefaultWithALightGreyAt47) {
    CGlobalRecords globals;
    CDataStorage storage;
    ByteVector palette;
    // The call hands out one record at a time until it returns null. The palette is found by its
    // type, so the test does not depend on its place in the sequence.
    while (CRecord* record = globals.NextGlobalRecord(storage)) {
        if (record->GetRecordType() == RECTYPE_PALETTE) palette = UnitBytes(*record);
    }
    // This must stop the test on failure, because the lambda below takes iterators at fixed
    // offsets into the vector.
    ASSERT_EQ(palette.size(), 4u + 2 + 56 * 4);
    EXPECT_EQ(Read16(palette, 4), 56);
    // The table starts with colour 8, after four header bytes and a 16-bit count. Colour 10 is at
    // 6 + 4 * 2 = 14, and colour 63 ends at byte 230, the end of the record.
    auto colour = [&](int index) { return HexText(ByteVector(palette.begin() + 6 + 4 * (index - 8), palette.begin() + 10 + 4 * (index - 8))); };
    EXPECT_EQ(colour(8), "00 00 00 00");
    EXPECT_EQ(colour(10), "FF 00 00 00");
    EXPECT_EQ(colour(47), "E3 E3 E3 00");
    EXPECT_EQ(colour(63), "33 33 33 00");
}
