// The storage's record factory: the fixed records of a workbook stream and the three global
// records the storage builds itself (SUPBOOK, EXTERNSHEET, SST).

#include <algorithm>

#include "reports/xls/BiffStrings.h"
#include "reports/xls/CDataStorage.h"
#include "reports/xls/CRecord.h"
#include "reports/xls/CUnit.h"
#include "reports/xls/oledoc/AssertionHandler.h"

CUnit* CDataStorage::MakeUnit() {
    return Make<CUnit>();
}

// The other makers here start from this call, directly or through Make, and the pointer they
// return belongs to the flush stack, so a caller may hand the record over but must not delete it.
CRecord* CDataStorage::MakeRecord(std::uint16_t type) {
    CRecord* record = Make<CRecord>();
    record->SetRecordType(type);
    return record;
}

CRecord* CDataStorage::MakeBOF(std::uint16_t kind) {
    CRecord* record = MakeRecord(RECTYPE_BOF);
    // 20 is the 4-byte record header plus the 16 data bytes added below.
    record->Inflate(20);
    record->AddValue16(0x0600);
    record->AddValue16(kind);
    record->AddValue16(0x1D5F);
    record->AddValue16(0x07CD);
    record->AddValue32(0);
    record->AddValue32(0x0600);
    // The length is taken from the bytes added so far, so this call has to follow the last Add.
    record->SetLengthFromData();
    return record;
}

CRecord* CDataStorage::MakeEOF() {
    return MakeRecord(RECTYPE_EOF);
}

CRecord* CDataStorage::MakeCodePage(std::uint16_t codePage) {
    CRecord* record = MakeRecord(RECTYPE_CODEPAGE);
    record->AddValue16(codePage);
    record->SetLengthFromData();
    return record;
}

CRecord* CDataStorage::MakeWindow1(const windowsettings_t& settings) {
    CRecord* record = MakeRecord(RECTYPE_WINDOW1);
    record->Inflate(22);
    // BIFF keeps window positions and sizes in twips, twentieths of a point: 100 is written as
    // 2000.
    record->AddValue16(static_cast<std::uint16_t>(settings.xPosition * 20));
    record->AddValue16(static_cast<std::uint16_t>(settings.yPosition * 20));
    record->AddValue16(static_cast<std::uint16_t>(settings.width * 20));
    record->AddValue16(static_cast<std::uint16_t>(settings.height * 20));
    record->AddValue16(0x0038);
    record->AddValue16(settings.activeSheet);
    record->AddValue16(settings.firstVisibleTab);
    record->AddValue16(1);
    record->AddValue16(settings.tabBarWidth);
    record->SetLengthFromData();
    return record;
}

CRecord* CDataStorage::MakeDateMode() {
    CRecord* record = MakeRecord(RECTYPE_DATEMODE);
    // 1 selects the 1904 date system, so date serials in the cells have to be counted in that
    // system.
    record->AddValue16(1);
    record->SetLengthFromData();
    return record;
}

CRecord* CDataStorage::MakeWindow2(bool selected) {
    CRecord* record = MakeRecord(RECTYPE_WINDOW2);
    record->Inflate(22);
    // The two option words differ only in 0x0600, the bits that mark a sheet as selected and
    // shown.
    record->AddValue16(selected ? 0x06B6 : 0x00B6);
    record->AddValue16(0);
    record->AddValue16(0);
    record->AddValue16(64);
    record->AddValue16(0);
    record->AddValue16(0);
    record->AddValue16(0);
    record->AddValue32(0);
    record->SetLengthFromData();
    return record;
}

CRecord* CDataStorage::MakeDimensions(std::uint32_t firstRow, std::uint32_t lastRow, std::uint32_t firstColumn,
                                      std::uint32_t lastColumn) {
    CRecord* record = MakeRecord(RECTYPE_DIMENSIONS);
    record->AddValue32(firstRow);
    // The record holds the row after the last used one, and likewise for columns: rows 0 to 9 are
    // written as 0 and 10.
    record->AddValue32(lastRow + 1);
    record->AddValue16(static_cast<std::uint16_t>(firstColumn));
    record->AddValue16(static_cast<std::uint16_t>(lastColumn + 1));
    record->AddValue16(0);
    record->SetLengthFromData();
    return record;
}

CRecord* CDataStorage::MakeStyle(const styleentry_t& style) {
    CRecord* record = MakeRecord(RECTYPE_STYLE);
    // The top bit marks a built-in style, which is followed by a style number instead of a name;
    // XF 16 becomes 0x8010.
    record->AddValue16(static_cast<std::uint16_t>(style.xfIndex | 0x8000));
    record->AddValue8(style.builtinStyle);
    record->AddValue8(style.level);
    record->SetLengthFromData();
    return record;
}

CRecord* CDataStorage::MakeBoundSheet(const sheetentry_t& entry) {
    CRecord* record = MakeRecord(RECTYPE_BOUNDSHEET);
    // The raised level keeps the record on the flush stack past lower-level flushes, so its stream
    // position can still be patched.
    record->SetBackpatchingLevel(LEVEL_BOUNDSHEET);
    record->AddValue32(entry.streamPosition);
    // Keeps the two low bits of each byte and drops the rest: 0x0105 becomes 0x0101.
    record->AddValue16(static_cast<std::uint16_t>(entry.attributes & 0x0303));
    record->AddUnicodeString(entry.name, 3);
    record->SetLengthFromData();
    return record;
}

CRecord* CDataStorage::MakeContinue(const CUnit& continued, const std::uint8_t* bytes, std::uint32_t count) {
    CRecord* record = MakeRecord(RECTYPE_CONTINUE);
    // Taking the level of the continued unit makes both fall due at the same flush.
    record->SetBackpatchingLevel(continued.BackpatchingLevel());
    record->AddDataArray(bytes, count);
    record->SetLengthFromData();
    return record;
}

CRecord* CDataStorage::MakeSupbook(std::uint16_t sheetCount) {
    CRecord* record = MakeRecord(RECTYPE_SUPBOOK);
    record->AddValue16(sheetCount);
    // These two bytes stand where a file name would be and say that the sheets are those of this
    // workbook itself.
    record->AddValue8(0x01);
    record->AddValue8(0x04);
    record->SetLengthFromData();
    return record;
}

CRecord* CDataStorage::MakeExternSheet(std::uint16_t sheetCount) {
    CRecord* record = MakeRecord(RECTYPE_EXTERNSHEET);
    record->Inflate(6u * sheetCount + 6);
    record->AddValue16(sheetCount);
    // Entry i names SUPBOOK 0 and the sheet range i to i, so a reference index equals the sheet's
    // position. Three sheets give (0,0,0), (0,1,1), (0,2,2) in 6 * 3 + 6 = 24 bytes, header
    // included.
    for (std::uint16_t i = 0; i < sheetCount; ++i) {
        record->AddValue16(0);
        record->AddValue16(i);
        record->AddValue16(i);
    }
    record->SetLengthFromData();
    return record;
}

// Builds all parts in one record buffer, with the CONTINUE headers embedded in the data. partStart
// is the offset of the open part's header and partSize its bytes so far, header included; each Add
// must be matched in partSize, or the lengths and split points go wrong.
CRecord* CDataStorage::MakeSST(const std::vector<const str16*>& texts) {
    constexpr std::uint32_t partLimit = MAX_RECORD_DATA_SIZE + RECORD_HEADER_SIZE;
    CRecord* record = MakeRecord(RECTYPE_SST);
    record->SetAlreadyContinued(true);
    const auto count = static_cast<std::uint32_t>(texts.size());
    record->AddValue32(count);
    // Total and unique counts are equal because repeated texts are not merged: each keeps its own
    // entry, and its position is the index cells use.
    record->AddValue32(count);
    std::uint32_t partStart = 0;
    // The header's 4 bytes and the two 4-byte counts.
    std::uint32_t partSize = 12;
    auto closePart = [&] {
        // The finished part's length is written before partStart moves on; it leaves out the
        // header, so 12 bytes in the part give a length of 8.
        record->SetRecordLengthIndexed(static_cast<std::uint16_t>(partSize - RECORD_HEADER_SIZE), partStart);
        partStart = record->GetDataSize();
        // Four zero bytes reserve the next header. Its type is set at once, its length only when
        // that part is closed.
        record->AddValue32(0);
        record->SetRecordTypeIndexed(RECTYPE_CONTINUE, partStart);
        partSize = RECORD_HEADER_SIZE;
    };
    // Grow once: every part adds at most a header, an option byte and a character's slack.
    std::uint64_t total = 12;
    for (const str16* text : texts) total += CUnit::UnicodeStringLength(*text, 1);
    total += 8 * (total / (MAX_RECORD_DATA_SIZE - 8) + 1);
    // Beyond what one buffer holds the table would come out cut short: refuse instead.
    XLS_ASSERT(total < CUnitStore::MaxDataSize, "shared strings fit one record buffer");
    record->Inflate(static_cast<std::uint32_t>(total));
    for (const str16* text : texts) {
        bool compressed = false;
        CUnit::UnicodeStringLength(*text, 1, nullptr, &compressed);
        // Compression is settled for the whole text, so the option byte repeated after a split has
        // the same value as the first one.
        const std::uint32_t unit = compressed ? 1 : 2;
        // The string's header and its first character (both halves of a pair) stay together.
        const std::uint32_t first = text->empty() ? 0 : IsHighSurrogate((*text)[0]) && text->size() > 1 ? 2 * unit : unit;
        // A text that exactly fills the part still fits; an empty one needs only its 3 header
        // bytes.
        if (partSize + 3 + first > partLimit) closePart();
        // The character count covers the whole text and is not repeated in later parts.
        record->AddValue16(static_cast<std::uint16_t>(text->size()));
        record->AddValue8(compressed ? 0x00 : 0x01);
        partSize += 3;
        std::size_t done = 0;
        for (;;) {
            // Whole characters only: with 7 bytes left and 2 per character, 3 are taken and one
            // byte stays unused.
            const std::size_t room = (partLimit - partSize) / unit;
            std::size_t take = std::min(room, text->size() - done);
            // Readers decode each part on its own: a pair cut in two makes the file unreadable.
            if (take > 0 && done + take < text->size() && IsHighSurrogate((*text)[done + take - 1])) --take;
            if (compressed) {
                for (std::size_t i = 0; i < take; ++i) record->AddValue8(static_cast<std::uint8_t>((*text)[done + i]));
            } else {
                for (std::size_t i = 0; i < take; ++i) record->AddValue16((*text)[done + i]);
            }
            partSize += static_cast<std::uint32_t>(take * unit);
            done += take;
            // Tested after the copy, so an empty text leaves here on the first pass without
            // opening a new part.
            if (done == text->size()) break;
            // The rest goes on in the next part, which starts with the option byte again.
            closePart();
            record->AddValue8(compressed ? 0x00 : 0x01);
            partSize += 1;
        }
    }
    // The last part never goes through closePart, so its length is set here; with no split this is
    // the SST header itself.
    record->SetRecordLengthIndexed(static_cast<std::uint16_t>(partSize - RECORD_HEADER_SIZE), partStart);
    return record;
}
