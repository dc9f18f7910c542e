#pragma once

// A cell of a sheet (not owned: valid until another cell takes its place or the workbook goes).
// Setters change this cell only: it gets its own copy of its XF (or an equal one that exists).
// Setters answer false, changing nothing, for an option outside its table or a refused cell.

#include <cstdint>
#include <string>

#include "reports/xls/XlsExtendedFormat.h"
#include "reports/xls/XlsFont.h"

class cell_t;

class XlsCell {
public:
    XlsCell() = default;
    explicit XlsCell(cell_t* cell) : aCell(cell) {}

    cell_t* cell() const { return aCell; }
    // False for a cell that was refused (outside the sheet).
    explicit operator bool() const { return aCell != nullptr; }

    std::uint16_t row() const;
    std::uint16_t col() const;
    // Makes the XF the cell's own; an empty one is ignored.
    void setExtendedFormat(const XlsExtendedFormat& format);
    // The cell's XF itself: changing it changes every cell that shares it.
    XlsExtendedFormat extendedFormat() const;

    bool font(const XlsFont& font);
    bool horzAlign(int option);
    bool vertAlign(int option);
    bool indent(int option);
    bool orientation(int option);
    bool fillFGcolor(int option);
    bool fillBGcolor(int option);
    bool fillStyle(int option);
    bool locked(bool on);
    bool hidden(bool on);
    bool wrap(bool on);
    bool borderStyle(int side, int style);
    bool borderColor(int side, int color);
    bool fontName(const std::string& name);
    bool fontHeight(std::uint16_t twips);
    bool fontBold(int option);
    bool fontUnderline(int option);
    bool fontScript(int option);
    bool fontColor(int option);
    bool fontItalic(bool on);
    bool fontStrikeout(bool on);
    bool fontOutline(bool on);
    bool fontShadow(bool on);

private:
    cell_t* aCell = nullptr;
};
