#pragma once

// A sheet of a workbook (not owned: the workbook keeps it). Rows and columns count from 0; a
// sheet holds rows 0 to 65535 and columns 0 to 255. A cell asked for outside them is refused:
// the result is an empty XlsCell, and the workbook's writeFile then fails with ERR_OUT_OF_RANGE
// instead of writing a sheet with cells missing. A new cell replaces one at the same place.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "reports/xls/XlsCell.h"
#include "reports/xls/XlsExtendedFormat.h"
#include "reports/xls/XlsRange.h"
#include "reports/xls/XlsValidation.h"

class sheetrec_t;

class XlsWorkSheet {
public:
    XlsWorkSheet() = default;
    explicit XlsWorkSheet(sheetrec_t* sheet) : aWorkSheet(sheet) {}

    sheetrec_t* workSheet() const { return aWorkSheet; }
    explicit operator bool() const { return aWorkSheet != nullptr; }

    // This sheet becomes the one shown (and selected) when the file opens.
    void makeActive();
    // The cell there, or an empty XlsCell.
    XlsCell cell(std::size_t row, std::size_t col) const;

    // An empty format stands for none: the cell gets the default cell format.
    XlsCell blank(std::size_t row, std::size_t col, const XlsExtendedFormat& format = {});
    // UTF-8 text, all of it (a U+0000 is written as U+FFFD); kept to 32,767 UTF-16 characters.
    XlsCell label(std::string_view text, std::size_t row, std::size_t col, const XlsExtendedFormat& format = {});
    // 8-bit text: each byte becomes one character.
    XlsCell cLabel(const char* text, std::size_t row, std::size_t col, const XlsExtendedFormat& format = {});
    XlsCell number(double value, std::size_t row, std::size_t col, const XlsExtendedFormat& format = {});
    // A number with a built-in number format option (0 to 35).
    XlsCell number(double value, std::size_t row, std::size_t col, int numberFormat);

    // Row height in twips; column width in 1/256 of a character. False when refused.
    bool height(std::uint16_t height, std::size_t row, const XlsExtendedFormat& format = {});
    bool width(std::uint16_t width, std::size_t col, const XlsExtendedFormat& format = {});
    // Merges from row y, column x to row y + height, column x + width (the size is the distance
    // from the first to the last row and column). False when refused.
    bool merge(double x, double y, double width, double height);
    // A link from the cell to `url` (a web or mail address, or a file) and, when `location` is
    // not empty, to that place in the document (a sheet's cell: "Totals!A1"). The cell keeps its
    // value; a second link at the same cell replaces the first. False when refused: a cell
    // outside the sheet, an empty URL, or texts too long for the format.
    bool hyperlink(std::string_view url, std::size_t row, std::size_t col, std::string_view location = {});
    // Checks what is typed into the cells from (firstRow, firstCol) to (lastRow, lastCol),
    // inclusive. False when refused: a range outside the sheet or reversed, or a text longer
    // than the format keeps.
    bool validation(const XlsValidation& rule, std::size_t firstRow, std::size_t firstCol, std::size_t lastRow,
                    std::size_t lastCol);
    // The range from (firstRow, firstCol) to (lastRow, lastCol), inclusive.
    XlsRange range(std::size_t firstRow, std::size_t firstCol, std::size_t lastRow, std::size_t lastCol);

private:
    sheetrec_t* aWorkSheet = nullptr;
};
