/*
 * Writes a data validation as a DV record: option flags, four texts, two formulas and one cell
 * range, in the fixed order a reader expects.
 */
#include "reports/xls/dventry_t.h"

#include "reports/xls/CDataStorage.h"
#include "reports/xls/CRecord.h"

namespace {

// Size, a reserved zero, the tokens; an absent formula is the integer constant 0.
void AddFormula(CRecord& record, const std::optional<formula_t>& formula) {
    const formula_t& written = formula ? *formula : formula_t::Integer(0);
    record.AddValue16(written.GetSize());
    record.AddValue16(0);
    written.DumpTokens(record);
}

}  // namespace

CRecord* dventry_t::MakeRecord(CDataStorage& storage) const {
    CRecord* record = storage.MakeRecord(RECTYPE_DV);
    record->AddValue32(options);
    // Both titles come before both texts, unlike the order of the struct's members.
    record->AddUnicodeString(promptTitle, 1);
    record->AddUnicodeString(errorTitle, 1);
    record->AddUnicodeString(promptText, 1);
    record->AddUnicodeString(errorText, 1);
    AddFormula(*record, firstFormula);
    AddFormula(*record, secondFormula);
    // One range follows; its bounds are cut to 16 bits, so 65535 is the largest that survives.
    record->AddValue16(1);
    record->AddValue16(static_cast<std::uint16_t>(firstRow));
    record->AddValue16(static_cast<std::uint16_t>(lastRow));
    record->AddValue16(static_cast<std::uint16_t>(firstCol));
    record->AddValue16(static_cast<std::uint16_t>(lastCol));
    record->SetLengthFromData();
    return record;
}
