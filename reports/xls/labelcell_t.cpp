#include "reports/xls/labelcell_t.h"

#include "reports/xls/BiffStrings.h"
#include "reports/xls/CDataStorage.h"
#include "reports/xls/CGlobalRecords.h"
#include "reports/xls/CRecord.h"

labelcell_t::labelcell_t(CGlobalRecords& owner, std::uint32_t row, std::uint32_t col, const str16& text, extformat_t* xf)
    : cell_t(owner, row, col, xf), text_(TruncateUtf16(text, MAX_CELL_TEXT_LENGTH)) {
    Share();
}

labelcell_t::labelcell_t(CGlobalRecords& owner, std::uint32_t row, std::uint32_t col, const std::string& text,
                         extformat_t* xf)
    : cell_t(owner, row, col, xf), text_(char2str16(text.substr(0, MAX_CELL_TEXT_LENGTH))) {
    Share();
}

labelcell_t::~labelcell_t() {
    if (shared_) Owner().RemoveSharedLabel(this);
}

void labelcell_t::Share() {
    shared_ = text_.size() >= SHARED_LABEL_LENGTH;
    if (shared_) Owner().AddSharedLabel(this);
}

std::uint32_t labelcell_t::RecordSize() const {
    if (shared_) return 14;
    const auto n = static_cast<std::uint32_t>(text_.size());
    return IsAscii(std::u16string_view(text_)) ? 13 + n : 13 + 2 * n;
}

CUnit* labelcell_t::MakeRecord(CDataStorage& storage) const {
    CRecord* record = storage.MakeRecord(shared_ ? RECTYPE_LABELSST : RECTYPE_LABEL);
    record->Inflate(RecordSize());
    WriteHeader(*record);
    if (shared_) {
        record->AddValue32(Owner().GetLabelSSTIndex(this));
    } else {
        record->AddUnicodeString(text_, 1);
    }
    record->SetLengthFromData();
    return record;
}
