/*
 * Starts a record with four zero bytes, so that type and length can be patched in after the data
 * is appended.
 */
#include "reports/xls/CRecord.h"

#include "reports/xls/oledoc/AssertionHandler.h"

CRecord::CRecord(CDataStorage& storage) : CUnit(storage) {
    static const std::uint8_t header[4] = {0, 0, 0, 0};
    XLS_ASSERT(NO_ERRORS == AddDataArray(header, 4), "NO_ERRORS == AddDataArray(array, 4)");
}

void CRecord::SetLengthFromData() {
    SetRecordLength(static_cast<std::uint16_t>(GetDataSize() - RECORD_HEADER_SIZE));
}
