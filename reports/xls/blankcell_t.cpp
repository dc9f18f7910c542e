/*
 * Builds a BLANK record from the common cell header alone, then sets its length.
 */
#include "reports/xls/blankcell_t.h"

#include "reports/xls/CDataStorage.h"
#include "reports/xls/CRecord.h"

CUnit* blankcell_t::MakeRecord(CDataStorage& storage) const {
    CRecord* record = storage.MakeRecord(RECTYPE_BLANK);
    WriteHeader(*record);
    record->SetLengthFromData();
    return record;
}
