/*
 * Writes the index before the text; an index given by SetIndex after MakeRecord does not reach the
 * record.
 */
#include "reports/xls/numformat_t.h"

#include "reports/xls/CDataStorage.h"
#include "reports/xls/CRecord.h"

CRecord* numformat_t::MakeRecord(CDataStorage& storage) const {
    CRecord* record = storage.MakeRecord(RECTYPE_FORMAT);
    record->AddValue16(index_);
    record->AddUnicodeString(text_, 1);
    record->SetLengthFromData();
    return record;
}
