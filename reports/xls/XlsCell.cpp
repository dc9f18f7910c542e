/*
 * Forwards formatting calls to the cell_t behind a handle that may be null. Changes pass through
 * changeCell, which runs them under GuardAssertions with the cell's owner and answers whether that
 * succeeded. Font settings whose cell_t setter can refuse a value go through fontChange, or do the
 * same by hand in fontName, and leave a message with the owner on refusal.
 */
#include "reports/xls/XlsCell.h"

#include "reports/xls/AssertionGuard.h"
#include "reports/xls/cell_t.h"

namespace {

template <class Operation>
bool changeCell(cell_t* cell, Operation&& operation) {
    // Tested first, because the guard needs the cell's owner.
    if (!cell) return false;
    return GuardAssertions(cell->Owner(), [&] { operation(*cell); });
}

// Font changes that validate their option answer false instead of failing a check.
template <class Operation>
bool fontChange(cell_t* cell, const char* what, int option, Operation&& operation) {
    // Separate from the guard's answer: the operation may run without a failed check and still
    // refuse the option.
    bool accepted = false;
    // Returning here keeps a null cell from being dereferenced below, and leaves the owner's last
    // error untouched by this function.
    if (!changeCell(cell, [&](cell_t& c) { accepted = operation(c); })) return false;
    // Option 9 for the weight would read "Font weight option 9 is out of range."
    if (!accepted) cell->Owner().SetLastError(std::string(what) + " option " + std::to_string(option) + " is out of range.");
    return accepted;
}

}  // namespace

// A null cell also gives 0, so the result alone does not tell whether there is a cell.
std::uint16_t XlsCell::row() const {
    return aCell ? static_cast<std::uint16_t>(aCell->GetRow()) : 0;
}

std::uint16_t XlsCell::col() const {
    return aCell ? static_cast<std::uint16_t>(aCell->GetCol()) : 0;
}

// Returns nothing, so a null cell or a failed check goes unreported to the caller here.
void XlsCell::setExtendedFormat(const XlsExtendedFormat& format) {
    changeCell(aCell, [&](cell_t& cell) { cell.SetXF(format.extFormat()); });
}

// For a null cell the wrapper is built around a null format.
XlsExtendedFormat XlsCell::extendedFormat() const {
    return XlsExtendedFormat(aCell ? aCell->GetXF() : nullptr);
}

bool XlsCell::font(const XlsFont& font) {
    return changeCell(aCell, [&](cell_t& cell) { cell.SetFont(font.font()); });
}

// The option is passed on unchecked, here and in the other setters that use changeCell directly;
// false means a null cell or a failed guard.
bool XlsCell::horzAlign(int option) {
    return changeCell(aCell, [&](cell_t& cell) { cell.SetHAlign(option); });
}

bool XlsCell::vertAlign(int option) {
    return changeCell(aCell, [&](cell_t& cell) { cell.SetVAlign(option); });
}

bool XlsCell::indent(int option) {
    return changeCell(aCell, [&](cell_t& cell) { cell.SetIndent(option); });
}

bool XlsCell::orientation(int option) {
    return changeCell(aCell, [&](cell_t& cell) { cell.SetTxtOrientation(option); });
}

bool XlsCell::fillFGcolor(int option) {
    return changeCell(aCell, [&](cell_t& cell) { cell.SetFillFGColor(option); });
}

bool XlsCell::fillBGcolor(int option) {
    return changeCell(aCell, [&](cell_t& cell) { cell.SetFillBGColor(option); });
}

bool XlsCell::fillStyle(int option) {
    return changeCell(aCell, [&](cell_t& cell) { cell.SetFillStyle(option); });
}

bool XlsCell::locked(bool on) {
    return changeCell(aCell, [&](cell_t& cell) { cell.SetLocked(on); });
}

bool XlsCell::hidden(bool on) {
    return changeCell(aCell, [&](cell_t& cell) { cell.SetHidden(on); });
}

bool XlsCell::wrap(bool on) {
    return changeCell(aCell, [&](cell_t& cell) { cell.SetWrap(on); });
}

bool XlsCell::borderStyle(int side, int style) {
    return changeCell(aCell, [&](cell_t& cell) { cell.SetBorderStyle(side, style); });
}

bool XlsCell::borderColor(int side, int color) {
    return changeCell(aCell, [&](cell_t& cell) { cell.SetBorderColor(side, color); });
}

// Works like fontChange, but a name has no option number to report, so the message states the rule
// instead.
bool XlsCell::fontName(const std::string& name) {
    bool accepted = false;
    if (!changeCell(aCell, [&](cell_t& cell) { accepted = cell.SetFontName(name); })) return false;
    if (!accepted) aCell->Owner().SetLastError("A font name must be ASCII text of at most 255 characters.");
    return accepted;
}

// Twips are twentieths of a point: 200 means 10 points.
bool XlsCell::fontHeight(std::uint16_t twips) {
    return changeCell(aCell, [&](cell_t& cell) { cell.SetFontHeight(twips); });
}

bool XlsCell::fontBold(int option) {
    return fontChange(aCell, "Font weight", option, [&](cell_t& cell) { return cell.SetFontBold(option); });
}

bool XlsCell::fontUnderline(int option) {
    return fontChange(aCell, "Underline", option, [&](cell_t& cell) { return cell.SetFontUnderline(option); });
}

bool XlsCell::fontScript(int option) {
    return fontChange(aCell, "Script", option, [&](cell_t& cell) { return cell.SetFontScript(option); });
}

bool XlsCell::fontColor(int option) {
    return fontChange(aCell, "Colour", option, [&](cell_t& cell) { return cell.SetFontColor(option); });
}

// An on/off switch has no value out of range, so this and the next three need no acceptance
// result.
bool XlsCell::fontItalic(bool on) {
    return changeCell(aCell, [&](cell_t& cell) { cell.SetFontItalic(on); });
}

bool XlsCell::fontStrikeout(bool on) {
    return changeCell(aCell, [&](cell_t& cell) { cell.SetFontStrikeout(on); });
}

bool XlsCell::fontOutline(bool on) {
    return changeCell(aCell, [&](cell_t& cell) { cell.SetFontOutline(on); });
}

bool XlsCell::fontShadow(bool on) {
    return changeCell(aCell, [&](cell_t& cell) { cell.SetFontShadow(on); });
}
