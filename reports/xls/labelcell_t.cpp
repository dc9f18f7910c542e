/*
 * Keeps a cell's text in the byte form its record needs and writes it inline or as an index into
 * the shared strings. Both constructors cut the text to the limit, encode it and choose the
 * storage by length. A shared label registers itself with the owner and the destructor takes it
 * out again, so the owner must outlive its cells. MakeRecord asks the owner for the index.
 */
#include "reports/xls/labelcell_t.h"

#include "reports/xls/BiffStrings.h"
#include "reports/xls/CDataStorage.h"
#include "reports/xls/CGlobalRecords.h"
#include "reports/xls/CRecord.h"

labelcell_t::labelcell_t(CGlobalRecords& owner, std::uint32_t row, std::uint32_t col, const str16& text, extformat_t* xf)
    : cell_t(owner, row, col, xf) {
    Keep(TruncateUtf16(text, MAX_CELL_TEXT_LENGTH));
}

labelcell_t::labelcell_t(CGlobalRecords& owner, std::uint32_t row, std::uint32_t col, const std::string& text,
                         extformat_t* xf)
    : cell_t(owner, row, col, xf) {
    const std::string_view kept = std::string_view(text).substr(0, MAX_CELL_TEXT_LENGTH);
    // Judged on the kept part alone, so a non-ASCII byte beyond the limit does not widen the text.
    if (!IsAscii(kept)) {
        Keep(char2str16(kept));
        return;
    }
    // Stored as it is, one byte a character, without a 16-bit copy on the way.
    encoded_.assign(kept);
    shared_ = kept.size() >= SHARED_LABEL_LENGTH;
    if (shared_) Owner().AddSharedLabel(this);
}

labelcell_t::~labelcell_t() {
    if (shared_) Owner().RemoveSharedLabel(this);
}

void labelcell_t::Keep(const str16& text) {
    // One character beyond ASCII makes the whole text two bytes a character: "aé" is stored as 61
    // 00 E9 00.
    wide_ = !IsAscii(std::u16string_view(text));
    encoded_.reserve(wide_ ? 2 * text.size() : text.size());
    for (char16_t c : text) {
        encoded_.push_back(static_cast<char>(c & 0xFF));
        if (wide_) encoded_.push_back(static_cast<char>(c >> 8));
    }
    shared_ = text.size() >= SHARED_LABEL_LENGTH;
    // Registered last, when encoded_, wide_ and shared_ have their final values.
    if (shared_) Owner().AddSharedLabel(this);
}

str16 labelcell_t::GetText() const {
    str16 text;
    text.reserve(GetLength());
    if (wide_) {
        for (std::size_t i = 0; i + 1 < encoded_.size(); i += 2) {
            text.push_back(static_cast<char16_t>(static_cast<unsigned char>(encoded_[i]) |
                                                 static_cast<unsigned char>(encoded_[i + 1]) << 8));
        }
    } else {
        for (char c : encoded_) text.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    }
    return text;
}

std::uint32_t labelcell_t::RecordSize() const {
    // Both forms start with 10 bytes of record and cell header; then follow a 4-byte index, or a
    // 2-byte length, an option byte and the text.
    return shared_ ? 14 : 13 + static_cast<std::uint32_t>(encoded_.size());
}

CUnit* labelcell_t::MakeRecord(CDataStorage& storage) const {
    CRecord* record = storage.MakeRecord(shared_ ? RECTYPE_LABELSST : RECTYPE_LABEL);
    record->Inflate(RecordSize());
    WriteHeader(*record);
    if (shared_) {
        record->AddValue32(Owner().GetLabelSSTIndex(this));
    } else {
        record->AddValue16(static_cast<std::uint16_t>(GetLength()));
        record->AddValue8(wide_ ? 0x01 : 0x00);
        record->AddDataArray(reinterpret_cast<const std::uint8_t*>(encoded_.data()), encoded_.size());
    }
    record->SetLengthFromData();
    return record;
}
