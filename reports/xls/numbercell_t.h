#pragma once

// A number cell, written as NUMBER with the full double.

#include "reports/xls/cell_t.h"

class numbercell_t : public cell_t {
public:
    numbercell_t(CGlobalRecords& owner, std::uint32_t row, std::uint32_t col, double value, extformat_t* xf)
        : cell_t(owner, row, col, xf), value_(value) {}

    double GetValue() const { return value_; }

    std::uint32_t RecordSize() const override { return 18; }
    CUnit* MakeRecord(CDataStorage& storage) const override;

private:
    double value_;
};
