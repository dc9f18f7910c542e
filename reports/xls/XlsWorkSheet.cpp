/*
 * Checks places given by the caller, narrows them to 32 bits and passes the work to the
 * sheetrec_t. The cell-making calls share makeCell, which turns a refused place into an empty
 * XlsCell. Row, column, merge, link and validation calls answer false instead, and range gives an
 * empty XlsRange. Text is converted from UTF-8 except in cLabel, which passes its bytes on as they
 * are. An empty format handle travels down as a null XF pointer.
 */
#include "reports/xls/XlsWorkSheet.h"

#include <cmath>
#include <cstring>

#include "reports/xls/AssertionGuard.h"
#include "reports/xls/BiffStrings.h"
#include "reports/xls/cell_t.h"
#include "reports/xls/sheetrec_t.h"

namespace {

// Makes a cell when the place is inside the sheet; an empty XlsCell otherwise.
template <class Make>
XlsCell makeCell(sheetrec_t* sheet, std::size_t row, std::size_t col, Make&& make) {
    // The check works on the full size_t values, before the casts below: on a 64-bit platform
    // 4294967296 would otherwise be cut to row 0 and land in a valid cell.
    if (!sheet || !sheet->CheckCell(row, col)) return XlsCell();
    // Starts as null and is set only if make returns, so a creation that GuardAssertions stops
    // gives an empty XlsCell. That is why its bool answer isn't needed.
    cell_t* cell = nullptr;
    GuardAssertions(sheet->Owner(), [&] {
        cell = make(static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(col));
    });
    return XlsCell(cell);
}

}  // namespace

void XlsWorkSheet::makeActive() {
    if (aWorkSheet) aWorkSheet->MakeActive();
}

XlsCell XlsWorkSheet::cell(std::size_t row, std::size_t col) const {
    // Compares with the limits before narrowing, so a huge row or column can't wrap round to an
    // existing cell. Looking up a place never makes a cell there.
    if (!aWorkSheet || row >= SHEET_ROW_COUNT || col >= SHEET_COLUMN_COUNT) return XlsCell();
    return XlsCell(aWorkSheet->FindCell(static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(col)));
}

XlsCell XlsWorkSheet::blank(std::size_t row, std::size_t col, const XlsExtendedFormat& format) {
    return makeCell(aWorkSheet, row, col, [&](std::uint32_t r, std::uint32_t c) {
        return aWorkSheet->blank(r, c, format.extFormat());
    });
}

XlsCell XlsWorkSheet::label(std::string_view text, std::size_t row, std::size_t col, const XlsExtendedFormat& format) {
    return makeCell(aWorkSheet, row, col, [&](std::uint32_t r, std::uint32_t c) {
        // ASCII without a NUL is its own UTF-16: no conversion, no copy in between.
        if (IsAscii(text) && text.find('\0') == std::string_view::npos)
            return aWorkSheet->label(r, c, std::string(text), format.extFormat());
        // Text with a byte above 127 or a NUL comes here. The NUL test above matters because NUL
        // is itself ASCII and would otherwise take the direct path, missing the conversion.
        return aWorkSheet->label(r, c, Utf16FromUtf8(text), format.extFormat());
    });
}

XlsCell XlsWorkSheet::cLabel(const char* text, std::size_t row, std::size_t col, const XlsExtendedFormat& format) {
    return makeCell(aWorkSheet, row, col, [&](std::uint32_t r, std::uint32_t c) {
        // A null text is treated as an empty one, since building a std::string from a null pointer
        // is undefined. The text ends at its first NUL.
        return aWorkSheet->label(r, c, std::string(text ? text : ""), format.extFormat());
    });
}

XlsCell XlsWorkSheet::number(double value, std::size_t row, std::size_t col, const XlsExtendedFormat& format) {
    return makeCell(aWorkSheet, row, col, [&](std::uint32_t r, std::uint32_t c) {
        return aWorkSheet->number(r, c, value, format.extFormat());
    });
}

// An int as the last argument selects this overload, so a literal 0 means number format option 0,
// not an empty format. The null passed down leaves the cell without an XF of the caller's.
XlsCell XlsWorkSheet::number(double value, std::size_t row, std::size_t col, int numberFormat) {
    return makeCell(aWorkSheet, row, col, [&](std::uint32_t r, std::uint32_t c) {
        return aWorkSheet->number(r, c, value, numberFormat, nullptr);
    });
}

bool XlsWorkSheet::height(std::uint16_t height, std::size_t row, const XlsExtendedFormat& format) {
    // A row has no column of its own, so column 0 stands in to let CheckCell test the row alone;
    // width does the same with row 0.
    if (!aWorkSheet || !aWorkSheet->CheckCell(row, 0)) return false;
    return aWorkSheet->SetRowHeight(static_cast<std::uint32_t>(row), height, format.extFormat());
}

bool XlsWorkSheet::width(std::uint16_t width, std::size_t col, const XlsExtendedFormat& format) {
    if (!aWorkSheet || !aWorkSheet->CheckCell(0, col)) return false;
    return aWorkSheet->SetColumnWidth(static_cast<std::uint32_t>(col), width, format.extFormat());
}

bool XlsWorkSheet::merge(double x, double y, double width, double height) {
    if (!aWorkSheet) return false;
    const double firstCol = std::trunc(x);
    const double firstRow = std::trunc(y);
    const double lastCol = firstCol + std::trunc(width);
    const double lastRow = firstRow + std::trunc(height);
    // Negative, not-a-number or beyond the sheet: refused rather than wrapped.
    const bool inside = firstCol >= 0 && firstRow >= 0 && lastCol >= firstCol && lastRow >= firstRow &&
                        lastCol < SHEET_COLUMN_COUNT && lastRow < SHEET_ROW_COUNT;
    // A not-a-number makes every comparison it takes part in false, so it ends here as well. This
    // must stay ahead of the casts below, because converting a double that doesn't fit the integer
    // type is undefined.
    if (!inside) {
        // The error is left pending with the owner, in addition to the false given to the caller.
        aWorkSheet->Owner().SetPendingError(ERR_OUT_OF_RANGE, "A merged area must lie inside the sheet (rows 0 to "
                                                              "65535, columns 0 to 255).");
        return false;
    }
    return aWorkSheet->AddMergeArea(static_cast<std::uint32_t>(firstRow), static_cast<std::uint32_t>(firstCol),
                                    static_cast<std::uint32_t>(lastRow), static_cast<std::uint32_t>(lastCol));
}

XlsRange XlsWorkSheet::range(std::size_t firstRow, std::size_t firstCol, std::size_t lastRow, std::size_t lastCol) {
    // Both corners must lie inside the sheet; their order isn't compared here.
    if (!aWorkSheet || !aWorkSheet->CheckCell(firstRow, firstCol) || !aWorkSheet->CheckCell(lastRow, lastCol))
        return XlsRange();
    return XlsRange(aWorkSheet->AddRange(static_cast<std::uint32_t>(firstRow), static_cast<std::uint32_t>(firstCol),
                                         static_cast<std::uint32_t>(lastRow), static_cast<std::uint32_t>(lastCol)));
}

// Only the cell's place is tested here. The URL and location are converted and handed over, and
// the sheet's answer decides the rest.
bool XlsWorkSheet::hyperlink(std::string_view url, std::size_t row, std::size_t col, std::string_view location) {
    if (!aWorkSheet || !aWorkSheet->CheckCell(row, col)) return false;
    return aWorkSheet->AddHyperlink(static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(col), Utf16FromUtf8(url),
                                    Utf16FromUtf8(location));
}

// Copies the rule into a new entry, so the caller can change or reuse the rule afterwards. Only
// the corners are tested here; the answer on the entry itself comes from AddValidation.
bool XlsWorkSheet::validation(const XlsValidation& rule, std::size_t firstRow, std::size_t firstCol, std::size_t lastRow,
                              std::size_t lastCol) {
    if (!aWorkSheet || !aWorkSheet->CheckCell(firstRow, firstCol) || !aWorkSheet->CheckCell(lastRow, lastCol)) return false;
    dventry_t entry;
    entry.firstRow = static_cast<std::uint32_t>(firstRow);
    entry.lastRow = static_cast<std::uint32_t>(lastRow);
    entry.firstCol = static_cast<std::uint32_t>(firstCol);
    entry.lastCol = static_cast<std::uint32_t>(lastCol);
    entry.options = rule.options;
    entry.promptTitle = Utf16FromUtf8(rule.promptTitle);
    entry.promptText = Utf16FromUtf8(rule.promptText);
    entry.errorTitle = Utf16FromUtf8(rule.errorTitle);
    entry.errorText = Utf16FromUtf8(rule.errorText);
    // An absent formula stays absent in the entry; nothing is filled in at this point.
    entry.firstFormula = rule.firstFormula;
    entry.secondFormula = rule.secondFormula;
    return aWorkSheet->AddValidation(std::move(entry));
}
