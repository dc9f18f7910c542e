/*
 * Paints a rectangle of cells in one solid colour, remembering what each XF met turned into, so
 * that cells which shared an XF share the new one.
 */
#include "reports/xls/cellrange_t.h"

#include <map>

#include "reports/xls/FormatOptions.h"
#include "reports/xls/cell_t.h"
#include "reports/xls/oledoc/AssertionHandler.h"
#include "reports/xls/sheetrec_t.h"

void cellrange_t::CellColour(int colorOption) {
    XLS_ASSERT(colorOption >= 0, "color >= 0");
    XLS_ASSERT(colorOption < _NUM_COLOR_NAMES, "color < _NUM_COLOR_NAMES");
    std::map<extformat_t*, extformat_t*> changed;
    for (std::uint32_t row = firstRow; row <= lastRow; ++row) {
        for (std::uint32_t col = firstCol; col <= lastCol; ++col) {
            cell_t* cell = sheet->FindOrMakeBlank(row, col);
            if (!cell) return;
            extformat_t* before = cell->GetXF();
            auto found = changed.find(before);
            // With 100 cells on one XF, the first runs the setters below and the other 99 only
            // take its result.
            if (found != changed.end()) {
                cell->SetXF(found->second);
                continue;
            }
            cell->SetFillFGColor(colorOption);
            cell->SetFillStyle(1);
            changed.emplace(before, cell->GetXF());
        }
    }
}
