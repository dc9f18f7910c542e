// The workbook globals: their defaults, registration of what the interface adds, and their
// record order.

#include <gtest/gtest.h>

#include "reports/xls/CDataStorage.h"
#include "reports/xls/CGlobalRecords.h"
#include "reports/xls/CRecord.h"
#include "reports/xls/extformat_t.h"
#include "reports/xls/fontdef_t.h"
#include "reports/xls/labelcell_t.h"
#include "reports/xls/numformat_t.h"
#include "reports/xls/oledoc/AssertionHandler.h"
#include "tests/reports/xls/XlsTestSupport.h"

namespace {

// Each record is appended to the storage before the next one is asked for, and null ends the walk.
// The same globals can then be walked again from BOF.
std::vector<std::uint16_t> GlobalTypes(CGlobalRecords& globals) {
    CDataStorage storage;
    std::vector<std::uint16_t> types;
    while (CRecord* record = globals.NextGlobalRecord(storage)) {
        types.push_back(record->GetRecordType());
        storage += *record;
    }
    return types;
}

std::vector<std::uint16_t> Repeat(std::uint16_t type, int count) {
    return std::vector<std::uint16_t>(static_cast<std::size_t>(count), type);
}

}  // namespace

TEST(GlobalRecords, OneSheetWorkbookHasTheFixedRecordListAndStartsOverAfterIt) {
    CGlobalRecords globals;
    globals.AddSheetEntry(0, 0, u"Grid");
    // With one sheet and nothing registered this comes to 4 + 5 + 21 + 6 + 5 = 41 records. FORMAT
    // and SST are missing because there is no user format and no long label.
    std::vector<std::uint16_t> expected = {RECTYPE_BOF, RECTYPE_CODEPAGE, RECTYPE_WINDOW1, RECTYPE_DATEMODE};
    for (auto part : {Repeat(RECTYPE_FONT, 5), Repeat(RECTYPE_XF, 21), Repeat(RECTYPE_STYLE, 6)})
        expected.insert(expected.end(), part.begin(), part.end());
    for (auto type : {RECTYPE_PALETTE, RECTYPE_BOUNDSHEET, RECTYPE_SUPBOOK, RECTYPE_EXTERNSHEET, RECTYPE_EOF})
        expected.push_back(type);
    EXPECT_EQ(GlobalTypes(globals), expected);
    // The second walk fails if the null that ended the first did not also reset the position.
    EXPECT_EQ(GlobalTypes(globals), expected);
}

TEST(GlobalRecords, UserFontsFormatsAndFormatsOfCellsFollowTheDefaults) {
    CGlobalRecords globals;
    globals.AddSheetEntry(0, 0, u"Grid");
    fontdef_t* font = globals.RegisterFont(std::make_unique<fontdef_t>(globals));
    numformat_t* format = globals.RegisterFormat(std::make_unique<numformat_t>(globals, u"0.00%"));
    extformat_t* xf = globals.RegisterXF(std::make_unique<extformat_t>(globals, true, true, false));
    // BIFF leaves font index 4 out: the five defaults are 0, 1, 2, 3 and 5, so the sixth font is
    // 6.
    EXPECT_EQ(font->GetIndex(), 6);
    // Indexes below 164 are kept for built-in number formats, while the 21 default XFs take 0 to
    // 20.
    EXPECT_EQ(format->GetIndex(), 164);
    EXPECT_EQ(xf->GetIndex(), 21);

    const auto types = GlobalTypes(globals);
    EXPECT_EQ(std::count(types.begin(), types.end(), RECTYPE_FONT), 6);
    EXPECT_EQ(std::count(types.begin(), types.end(), RECTYPE_FORMAT), 1);
    EXPECT_EQ(std::count(types.begin(), types.end(), RECTYPE_XF), 22);
    // The user font comes after the five defaults, the FORMAT before the first XF.
    EXPECT_EQ(types[9], RECTYPE_FONT);
    // Four leading records and five default fonts fill places 0 to 8, which puts the user font at
    // 9 and its format at 10.
    EXPECT_EQ(types[10], RECTYPE_FORMAT);
}

TEST(GlobalRecords, AnEqualUserFormatReplacesTheNewestAndGivesItsIndexBack) {
    CGlobalRecords globals;
    extformat_t* first = globals.RegisterXF(std::make_unique<extformat_t>(globals, true, true, false));
    first->SetHAlign(2);
    extformat_t* second = globals.RegisterXF(std::make_unique<extformat_t>(globals, true, true, false));
    second->SetHAlign(2);
    // The second format had taken index 22. Finding the first equal to it drops the second, so 22
    // is free again and one user format is left; `second` is not used after this call.
    EXPECT_EQ(globals.FindEqualXF(second), first);
    EXPECT_EQ(globals.NextXFIndex(), 22);
    EXPECT_EQ(globals.UserXFs().size(), 1u);

    extformat_t* different = globals.RegisterXF(std::make_unique<extformat_t>(globals, true, true, false));
    // Without the alignment it matches no earlier format, so it is answered itself and keeps index
    // 22.
    EXPECT_EQ(globals.FindEqualXF(different), different);
    EXPECT_EQ(globals.NextXFIndex(), 23);
}

TEST(GlobalRecords, EveryLongLabelGetsItsOwnSharedString) {
    CGlobalRecords globals;
    const str16 text(300, u'a');
    labelcell_t first(globals, 0, 0, text, nullptr);
    labelcell_t second(globals, 1, 0, text, nullptr);
    // The texts are equal and still get two entries, so an index belongs to the label and not to
    // its text.
    EXPECT_EQ(globals.GetLabelSSTIndex(&first), 0u);
    EXPECT_EQ(globals.GetLabelSSTIndex(&second), 1u);

    CDataStorage storage;
    CRecord* record = nullptr;
    while (CRecord* next = globals.NextGlobalRecord(storage)) {
        if (next->GetRecordType() == RECTYPE_SST) record = next;
    }
    ASSERT_NE(record, nullptr);
    // Byte 8 lies behind the 4-byte record header and the 4-byte total count: it is the number of
    // distinct strings the table holds.
    EXPECT_EQ(Read32(UnitBytes(*record), 8), 2u);

    labelcell_t stranger(globals, 2, 0, std::string("short"), nullptr);
    // A short label never enters the table, and asking for its index is an error, not a default of
    // 0.
    EXPECT_THROW(globals.GetLabelSSTIndex(&stranger), AssertionFailure);
}
