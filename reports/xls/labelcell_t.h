#pragma once

// A text cell. Texts of up to 255 characters are written inline (LABEL); longer ones go into
// the shared-string table and the cell refers to their entry (LABELSST). A text is kept to
// 32,767 characters, the most a cell holds.

#include "reports/xls/BiffTypes.h"
#include "reports/xls/cell_t.h"

class labelcell_t : public cell_t {
public:
    labelcell_t(CGlobalRecords& owner, std::uint32_t row, std::uint32_t col, const str16& text, extformat_t* xf);
    // Each byte becomes one 16-bit character.
    labelcell_t(CGlobalRecords& owner, std::uint32_t row, std::uint32_t col, const std::string& text, extformat_t* xf);
    ~labelcell_t() override;

    const str16& GetText() const { return text_; }
    bool IsShared() const { return shared_; }

    std::uint32_t RecordSize() const override;
    CUnit* MakeRecord(CDataStorage& storage) const override;

private:
    void Share();

    str16 text_;
    bool shared_ = false;
};
