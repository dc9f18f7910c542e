#pragma once

// A rectangle of cells of one sheet.

#include <cstdint>

class sheetrec_t;

class cellrange_t {
public:
    cellrange_t(sheetrec_t& sheet, std::uint32_t firstRow, std::uint32_t lastRow, std::uint32_t firstCol,
                std::uint32_t lastCol)
        : firstRow(firstRow), lastRow(lastRow), firstCol(firstCol), lastCol(lastCol), sheet(&sheet) {}

    // Solid fill of that colour option on every cell of the range; blank cells are made where
    // none exist. Cells that shared an XF before share one afterwards.
    void CellColour(int colorOption);

    std::uint32_t firstRow;
    std::uint32_t lastRow;
    std::uint32_t firstCol;
    std::uint32_t lastCol;
    sheetrec_t* sheet;
};
