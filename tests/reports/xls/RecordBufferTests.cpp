// Units, stores and the data storage: byte layout, growth, hand-over, flushing and cutting.

#include <gtest/gtest.h>

#include "reports/xls/CDataStorage.h"
#include "reports/xls/CRecord.h"
#include "reports/xls/CUnit.h"
#include "reports/xls/CUnitStore.h"
#include "reports/xls/oledoc/AssertionHandler.h"
#include "tests/reports/xls/XlsTestSupport.h"

// A record starts with four header bytes, its type and its length, so fourteen more bytes bring it
// to 18. The next byte moves the store from its inline room to a varying buffer that is exactly as
// large as the data. AddValue8 does not touch the length field, hence the 00 00 after the type in
// the expected bytes.
TEST(RecordBuffer, StaysInlineUpToEighteenBytesThenGrowsToExactlyWhatIsWritten) {
    CDataStorage storage;
    CRecord* record = storage.MakeRecord(0x0001);
    for (int i = 0; i < 14; ++i) record->AddValue8(static_cast<std::uint8_t>(i));
    EXPECT_EQ(record->GetDataSize(), 18u);
    EXPECT_FALSE(storage[record->StoreIndex()].IsVarying());
    EXPECT_EQ(record->GetSize(), 18u);

    record->AddValue8(14);
    EXPECT_TRUE(storage[record->StoreIndex()].IsVarying());
    EXPECT_EQ(record->GetSize(), 19u);
    record->AddValue8(15);
    EXPECT_EQ(record->GetSize(), 20u);
    EXPECT_EQ(UnitBytes(*record), Hex("01 00 00 00 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F"));
}

TEST(RecordBuffer, WritesLittleEndianValues) {
    CDataStorage storage;
    CUnit* unit = storage.MakeUnit();
    unit->Inflate(1);
    unit->AddValue32(1536);
    unit->AddValue16(0xFFFE);
    // As a double 1.5 is 0x3FF8000000000000, so the six zero bytes come first and F8 3F last.
    unit->AddValue64(1.5);
    EXPECT_EQ(UnitBytes(*unit), Hex("00 06 00 00 FE FF 00 00 00 00 00 00 F8 3F"));
    EXPECT_EQ(unit->GetValue16(4), 0xFFFE);
    EXPECT_EQ(unit->GetValue32(0), 1536u);
}

TEST(RecordBuffer, PositionedWritesPatchOnlyInsideTheData) {
    CDataStorage storage;
    CUnit* unit = storage.MakeUnit();
    unit->AddDataArray(Hex("11 22 33 44").data(), 4);

    EXPECT_EQ(unit->SetValueAt16(0xBBAA, 3), ERR_GENERAL);  // first byte lands, second is beyond
    // Position 4 is one past the data, so not even the first byte fits. That gives another error
    // than a write that starts inside the data and runs out of it.
    EXPECT_EQ(unit->SetValueAt16(0xBBAA, 4), ERR_BAD_POSITION);
    // This write covers all four bytes, so it also replaces the AA that the failed write left at
    // position 3. The unit does not grow.
    EXPECT_EQ(unit->SetValueAt32(0x01020304, 0), NO_ERRORS);
    EXPECT_EQ(UnitBytes(*unit), Hex("04 03 02 01"));

    // Nothing was added or inflated here, so there is no buffer at all and position 0 is refused
    // with an error of its own.
    CUnit* empty = storage.MakeUnit();
    EXPECT_EQ(empty->SetValueAt8(1, 0), ERR_NO_BUFFER);
}

TEST(RecordBuffer, EncodesStringsInTheirFourForms) {
    struct Case {
        str16 text;
        int form;
        const char* bytes;
    };
    const Case cases[] = {
        {u"abc", 1, "03 00 00 61 62 63"},
        {u"abc\u00E9", 1, "04 00 01 61 00 62 00 63 00 E9 00"},
        {u"abc", 2, "03 00 61 62 63"},
        {u"abc", 3, "03 00 61 62 63"},
        {u"abc\u00E9", 3, "04 01 61 00 62 00 63 00 E9 00"},
        {u"abc", 4, "00 61 62 63"},
        {u"", 1, "00 00 00"},
        {u"", 3, "00 00"},
    };
    // Form 1 has a 16-bit count and an option byte, form 3 an 8-bit count and an option byte, form
    // 4 the option byte without a count. One character beyond ASCII makes the whole string two
    // bytes wide, although E9 alone would fit in one.
    for (const Case& c : cases) {
        CDataStorage storage;
        CUnit* unit = storage.MakeUnit();
        unit->Inflate(1);
        unit->AddUnicodeString(c.text, c.form);
        EXPECT_EQ(HexText(UnitBytes(*unit)), HexText(Hex(c.bytes))) << "form " << c.form;
        // The length is computed from the text alone and must agree with what was written. For
        // form 1 the four characters with the accent take 2 + 1 + 4 * 2 = 11 bytes.
        EXPECT_EQ(CUnit::UnicodeStringLength(c.text, c.form), unit->GetDataSize());
    }
}

TEST(RecordBuffer, RefusesBadStringFormsAndNonAsciiBytes) {
    CDataStorage storage;
    CUnit* unit = storage.MakeUnit();
    unit->Inflate(1);
    EXPECT_THROW(unit->AddUnicodeString(u"abc", 5), AssertionFailure);
    // C3 A9 is the UTF-8 form of an accented e. The narrow-string overload asserts on such bytes
    // and does not convert them.
    EXPECT_THROW(unit->AddUnicodeString(std::string("caf\xC3\xA9"), 1), AssertionFailure);
}

TEST(DataStorage, StreamIsTheHandedOverStoresInOrder) {
    CDataStorage storage;
    CUnit* first = storage.MakeUnit();
    first->AddDataArray(Hex("01 02").data(), 2);
    storage += *first;
    CUnit* second = storage.MakeUnit();
    second->AddDataArray(Hex("03").data(), 1);
    storage += *second;
    EXPECT_EQ(storage.GetDataSize(), 3u);
    EXPECT_EQ(StreamBytes(storage), Hex("01 02 03"));
    // A negative index marks a unit whose store has been handed over, so it must no longer be used
    // to look up the storage.
    EXPECT_LT(first->StoreIndex(), 0);

    // A handed-over record can still be patched through its unit.
    EXPECT_EQ(first->SetValueAt8(0xFF, 0), NO_ERRORS);
    // The patch shows up in the stream, so the handed-over store and the unit still refer to the
    // same bytes.
    EXPECT_EQ(StreamBytes(storage), Hex("FF 02 03"));
}

TEST(DataStorage, RefusesToHandOverAnythingButTheNewestStore) {
    CDataStorage storage;
    CUnit* older = storage.MakeUnit();
    older->Inflate(4);
    CUnit* newer = storage.MakeUnit();
    newer->Inflate(4);
    // The older store is no longer the last one, so each unit has to be handed over before the
    // next is made. The refused call leaves the storage usable for the newer unit.
    EXPECT_THROW(storage += *older, AssertionFailure);
    EXPECT_NO_THROW(storage += *newer);
}

TEST(DataStorage, FlushDeletesUnitsUpToItsLevelAndResumesAfterTheLastKept) {
    CDataStorage storage;
    CUnit* units[5];
    const std::uint16_t levels[5] = {0, 1, 0, 3, 2};
    for (int i = 0; i < 5; ++i) {
        units[i] = storage.MakeUnit();
        units[i]->SetBackpatchingLevel(levels[i]);
    }
    // Levels 0, 1 and 0 are at or below 1 and go; levels 3 and 2 stay in the order they were made.
    // The first three pointers must not be used after this.
    storage.FlushEm(1);
    ASSERT_EQ(storage.FlushStack().size(), 2u);
    EXPECT_EQ(storage.FlushStack()[0], units[3]);
    EXPECT_EQ(storage.FlushStack()[1], units[4]);

    // A flush at the same level looks only at what came after the last unit it kept.
    CUnit* later = storage.MakeUnit();
    later->SetBackpatchingLevel(1);
    storage.FlushEm(1);
    EXPECT_EQ(storage.FlushStack().size(), 2u);

    storage.FlushEm(CDataStorage::FLUSH_ALL);
    EXPECT_TRUE(storage.FlushStack().empty());
}

// Both units keep the default level 0, yet just the second is deleted. Code that counts on a
// level-0 flush to empty the stack would be wrong by one unit.
TEST(DataStorage, FirstLevelZeroFlushLeavesTheFirstUnitUnexamined) {
    CDataStorage storage;
    CUnit* first = storage.MakeUnit();
    storage.MakeUnit();
    storage.FlushEm(0);
    ASSERT_EQ(storage.FlushStack().size(), 1u);
    EXPECT_EQ(storage.FlushStack()[0], first);
}

TEST(DataStorage, HandingOverADbcellFlushesTheOrdinaryUnitsBeforeIt) {
    CDataStorage storage;
    CUnit* row = storage.MakeUnit();
    row->Inflate(1);
    storage += *row;
    CUnit* cell = storage.MakeUnit();
    cell->Inflate(1);
    storage += *cell;
    CUnit* dbcell = storage.MakeUnit();
    dbcell->SetBackpatchingLevel(1);
    dbcell->Inflate(1);
    storage += *dbcell;
    // The flush works below the level of the unit it is given: level 1 here, so the level-0 cell
    // goes and the DBCELL itself stays available for patching.
    storage.FlushLowerLevelUnits(dbcell);
    ASSERT_EQ(storage.FlushStack().size(), 2u);  // the very first unit is skipped by the first level-0 flush
    EXPECT_EQ(storage.FlushStack()[1], dbcell);
}

TEST(DataStorage, ClipCutsALongRecordToOneRecordsWorth) {
    CDataStorage storage;
    CRecord* record = storage.MakeRecord(0x00E5);
    record->AddFixedDataArray(0xAB, 10000);
    record->SetRecordLength(10000 & 0xFFFF);
    // The record holds 4 + 10000 bytes and is cut to 4 + 8224. Clip returns the data length from
    // before the cut, not the 1776 bytes that were cut off, and rewrites the length field to 8224.
    EXPECT_EQ(storage.Clip(*record), 10000u);
    EXPECT_EQ(record->GetDataSize(), 8228u);
    EXPECT_EQ(record->GetValue16(2), 8224);
    EXPECT_EQ(record->GetBuffer()[8228], 0xAB);  // the rest stays in the buffer for CONTINUE

    storage.MakeUnit();
    EXPECT_THROW(storage.Clip(*record), AssertionFailure);  // only the newest unit can be cut
}

TEST(DataStorage, BuildsExternalReferenceRecords) {
    CDataStorage storage;
    EXPECT_EQ(UnitBytes(*storage.MakeSupbook(2)), Hex("AE 01 04 00 02 00 01 04"));
    // The data is 2 + 2 * 6 = 14 bytes (0E): the count, then for each sheet a zero and the sheet
    // index twice.
    EXPECT_EQ(UnitBytes(*storage.MakeExternSheet(2)),
              Hex("17 00 0E 00 02 00 00 00 00 00 00 00 00 00 01 00 01 00"));
}

TEST(DataStorage, SharedStringTableOfOneText) {
    CDataStorage storage;
    const str16 abc = u"abc";
    EXPECT_EQ(UnitBytes(*storage.MakeSST({&abc})), Hex("FC 00 0E 00 01 00 00 00 01 00 00 00 03 00 00 61 62 63"));
}

namespace {

// Splits an SST record into its parts and joins the strings back as a reader would.
std::vector<str16> ReadSharedStrings(const ByteVector& bytes, std::vector<std::uint16_t>* partLengths) {
    std::vector<ByteVector> parts;
    for (const BiffRecord& part : ParseRecords(bytes)) {
        parts.push_back(part.data);
        partLengths->push_back(static_cast<std::uint16_t>(part.data.size()));
    }
    std::vector<str16> texts;
    // The strings start after two 32-bit counts; the loop count is taken from the second one.
    std::size_t part = 0, at = 8;
    const std::uint32_t count = Read32(parts[0], 4);
    for (std::uint32_t i = 0; i < count; ++i) {
        // A string that begins a new part has its usual header there, without the extra option
        // byte that a string continued in mid-text gets.
        if (at == parts[part].size()) ++part, at = 0;
        const std::uint16_t length = Read16(parts[part], at);
        bool wide = parts[part][at + 2] & 1;
        at += 3;
        str16 text;
        while (text.size() < length) {
            if (at == parts[part].size()) {
                ++part;
                wide = parts[part][0] & 1;  // a continued string repeats its option byte
                at = 1;
            }
            text.push_back(wide ? Read16(parts[part], at) : parts[part][at]);
            at += wide ? 2 : 1;
        }
        texts.push_back(text);
    }
    return texts;
}

}  // namespace

TEST(DataStorage, SharedStringsLongerThanARecordGoOnInContinueParts) {
    const str16 ascii(10000, u'x');
    const str16 wide(5000, u'\u00E9');
    const str16 exact(8221, u'y');  // header and characters fill one part exactly
    const str16 small = u"abc";
    CDataStorage storage;
    // The same text is passed twice and read back twice, so MakeSST writes the list as given. In
    // parts of 8224 bytes the 10000 narrow characters and the 5000 wide ones, also 10000 bytes,
    // must each be split.
    CRecord* sst = storage.MakeSST({&small, &ascii, &wide, &exact, &small});
    EXPECT_TRUE(sst->AlreadyContinued());

    std::vector<std::uint16_t> lengths;
    const auto texts = ReadSharedStrings(UnitBytes(*sst), &lengths);
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(texts[1], ascii);
    EXPECT_EQ(texts[2], wide);
    EXPECT_EQ(texts[3], exact);
    EXPECT_EQ(texts[4], small);
    for (std::uint16_t length : lengths) EXPECT_LE(length, 8224);
    // The data is at least 8 + 6 + 10003 + 10003 + 8224 + 6 = 28250 bytes, more than three parts
    // of 8224 can hold.
    EXPECT_GT(lengths.size(), 3u);
}

// A null file or condition gets a placeholder text, while a null function drops its parentheses
// altogether. The default handler throws, which is what lets the other tests catch a failed
// assertion.
TEST(AssertionHandler, MessageNamesConditionLineFunctionAndFile) {
    EXPECT_EQ(AssertionMessage("x", "f", 7, "g"), "Assertion failed: x at line 7 (g) in f");
    EXPECT_EQ(AssertionMessage("x", nullptr, 7, nullptr), "Assertion failed: x at line 7 in [unidentified source file]");
    EXPECT_EQ(AssertionMessage(nullptr, "f", 1, nullptr), "Assertion failed: ??? at line 1 in f");
    EXPECT_THROW(DefaultAssertionHandler("x", "f", 7, "g"), AssertionFailure);
}
