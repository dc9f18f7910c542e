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

    str16 GetText() const;
    // Characters (16-bit units) of the text.
    std::size_t GetLength() const { return wide_ ? encoded_.size() / 2 : encoded_.size(); }
    bool IsShared() const { return shared_; }

    std::uint32_t RecordSize() const override;
    CUnit* MakeRecord(CDataStorage& storage) const override;

private:
    void Keep(const str16& text);

    // The text as the record stores it: one byte per character when all are ASCII, else
    // UTF-16LE. Most cells are short ASCII texts, which then need no allocation of their own.
    std::string encoded_;
    bool wide_ = false;
    bool shared_ = false;
};
