#pragma once

// A cell with a format and no value (BLANK).

#include "reports/xls/cell_t.h"

class blankcell_t : public cell_t {
public:
    blankcell_t(CGlobalRecords& owner, std::uint32_t row, std::uint32_t col, extformat_t* xf)
        : cell_t(owner, row, col, xf) {}

    std::uint32_t RecordSize() const override { return 10; }
    CUnit* MakeRecord(CDataStorage& storage) const override;
};
