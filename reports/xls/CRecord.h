#pragma once

// A BIFF8 record: a 4-byte header (type, data length) and its data, byte for byte as it goes
// into the stream. A record is complete when its maker has filled it.

#include <cstdint>

#include "reports/xls/CUnit.h"

class CRecord : public CUnit {
public:
    // Appends the 4 zero header bytes.
    explicit CRecord(CDataStorage& storage);

    void SetRecordType(std::uint16_t type) { SetValueAt16(type, 0); }
    void SetRecordLength(std::uint16_t length) { SetValueAt16(length, 2); }
    void SetRecordTypeIndexed(std::uint16_t type, std::uint32_t offset) { SetValueAt16(type, offset); }
    void SetRecordLengthIndexed(std::uint16_t length, std::uint32_t offset) { SetValueAt16(length, offset + 2); }
    // Sets the length field to the bytes written after the header.
    void SetLengthFromData();

    std::uint16_t GetRecordType() const { return GetValue16(0); }
    const std::uint8_t* GetRecordDataBuffer() const { return GetBuffer() + RECORD_HEADER_SIZE; }
    std::uint32_t GetRecordDataSize() const { return GetDataSize() - RECORD_HEADER_SIZE; }
};
