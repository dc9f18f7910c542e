/*
 * Turns one cell's link into an HLINK record: the size is computed, the record is inflated to it,
 * then the fields are added in a fixed order. RecordDataSize and MakeRecord describe the same
 * layout and have to change together. The location counts in the size, the flags and the data
 * under one condition, that it is not empty.
 */
#include "reports/xls/hlinkentry_t.h"

#include "reports/xls/CDataStorage.h"
#include "reports/xls/CRecord.h"

namespace {

constexpr std::uint8_t STANDARD_LINK_CLASS[16] = {0xD0, 0xC9, 0xEA, 0x79, 0xF9, 0xBA, 0xCE, 0x11,
                                                  0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B};
constexpr std::uint8_t URL_MONIKER_CLASS[16] = {0xE0, 0xC9, 0xEA, 0x79, 0xF9, 0xBA, 0xCE, 0x11,
                                                0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B};
constexpr std::uint32_t HAS_MONIKER_ABSOLUTE = 0x03;
constexpr std::uint32_t HAS_LOCATION = 0x08;

void AddUtf16(CRecord& record, const str16& text) {
    for (char16_t c : text) record.AddValue16(c);
    record.AddValue16(0);
}

}  // namespace

std::uint32_t hlinkentry_t::RecordDataSize() const {
    // Cell range 8, class 16, version 4, flags 4, moniker class 16, URL length 4, URL and zero.
    std::uint32_t size = 52 + 2 * static_cast<std::uint32_t>(url.size() + 1);
    // A URL of 10 characters gives 52 + 22 = 74 bytes; a location of 4 adds 4 + 10, making 88.
    if (!location.empty()) size += 4 + 2 * static_cast<std::uint32_t>(location.size() + 1);
    return size;
}

CRecord* hlinkentry_t::MakeRecord(CDataStorage& storage) const {
    CRecord* record = storage.MakeRecord(RECTYPE_HLINK);
    record->Inflate(RECORD_HEADER_SIZE + RecordDataSize());
    // First and last row, then first and last column: the range is a single cell.
    record->AddValue16(row);
    record->AddValue16(row);
    record->AddValue16(col);
    record->AddValue16(col);
    record->AddDataArray(STANDARD_LINK_CLASS, sizeof STANDARD_LINK_CLASS);
    record->AddValue32(2);
    record->AddValue32(location.empty() ? HAS_MONIKER_ABSOLUTE : HAS_MONIKER_ABSOLUTE | HAS_LOCATION);
    record->AddDataArray(URL_MONIKER_CLASS, sizeof URL_MONIKER_CLASS);
    // This length counts bytes, while the location's length below counts 16-bit characters; both
    // include the closing zero.
    record->AddValue32(2 * static_cast<std::uint32_t>(url.size() + 1));
    AddUtf16(*record, url);
    if (!location.empty()) {
        record->AddValue32(static_cast<std::uint32_t>(location.size() + 1));
        AddUtf16(*record, location);
    }
    record->SetLengthFromData();
    return record;
}
