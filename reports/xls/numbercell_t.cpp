/*
 * Writes the 10 header bytes and the 8-byte double that make up the 18 of RecordSize.
 */
#include "reports/xls/numbercell_t.h"

#include "reports/xls/CDataStorage.h"
#include "reports/xls/CRecord.h"

CUnit* numbercell_t::MakeRecord(CDataStorage& storage) const {
    CRecord* record = storage.MakeRecord(RECTYPE_NUMBER);
    record->Inflate(RecordSize());
    WriteHeader(*record);
    record->AddValue64(value_);
    record->SetLengthFromData();
    return record;
}
