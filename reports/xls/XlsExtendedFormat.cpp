/*
 * Forwards each call on an XF handle to the extformat_t it points to. Setters that take an option,
 * and the border calls, run through changeFormat, which hands the work to GuardAssertions with the
 * XF's owner and turns the outcome into a bool. The on/off switches and the font and number format
 * setters call the XF directly and report nothing. An empty handle is legal everywhere: setters do
 * nothing or answer false, and getters give 0, false or an empty handle.
 */
#include "reports/xls/XlsExtendedFormat.h"

#include "reports/xls/AssertionGuard.h"
#include "reports/xls/extformat_t.h"

namespace {

// Operation receives the XF by reference and runs only when there is one. The null test must come
// first, because Owner() is read from the XF before GuardAssertions starts.
template <class Operation>
bool changeFormat(extformat_t* xf, Operation&& operation) {
    if (!xf) return false;
    return GuardAssertions(xf->Owner(), [&] { operation(*xf); });
}

}  // namespace

// Copying an empty handle gives an empty handle, so a caller can test the result instead of the
// source.
XlsExtendedFormat XlsExtendedFormat::formatWithFormat(const XlsExtendedFormat& format) {
    if (!format.aExtFormat) return XlsExtendedFormat();
    return XlsExtendedFormat(format.aExtFormat->CopyXF());
}

// An empty font handle is passed on as null; only an empty XF handle is stopped here.
void XlsExtendedFormat::setFont(const XlsFont& font) {
    if (aExtFormat) aExtFormat->AttachFont(font.font());
}

XlsFont XlsExtendedFormat::font() const {
    return XlsFont(aExtFormat ? aExtFormat->GetFont() : nullptr);
}

// Out-of-table options are replaced before the call, which is why this setter has no answer to
// give: -1 and FMT_TEXT + 1 both become 0, while FMT_TEXT itself is kept.
void XlsExtendedFormat::setFormatBuiltin(int option) {
    if (aExtFormat) aExtFormat->SetBuiltinFormat(option < 0 || option > FMT_TEXT ? 0 : option);
}

void XlsExtendedFormat::setFormat(numformat_t* format) {
    if (aExtFormat) aExtFormat->AttachFormat(format);
}

bool XlsExtendedFormat::setHAlign(int option) {
    return changeFormat(aExtFormat, [&](extformat_t& xf) { xf.SetHAlign(option); });
}

// The 0 for an empty handle can't be told from a stored 0; test the handle first where that
// matters.
std::uint8_t XlsExtendedFormat::hAlign() const {
    return aExtFormat ? aExtFormat->GetHAlign() : 0;
}

bool XlsExtendedFormat::setVAlign(int option) {
    return changeFormat(aExtFormat, [&](extformat_t& xf) { xf.SetVAlign(option); });
}

std::uint8_t XlsExtendedFormat::vAlign() const {
    return aExtFormat ? aExtFormat->GetVAlign() : 0;
}

bool XlsExtendedFormat::setIndent(int option) {
    return changeFormat(aExtFormat, [&](extformat_t& xf) { xf.SetIndent(option); });
}

std::uint8_t XlsExtendedFormat::indent() const {
    return aExtFormat ? aExtFormat->GetIndent() : 0;
}

bool XlsExtendedFormat::setTxtOrientation(int option) {
    return changeFormat(aExtFormat, [&](extformat_t& xf) { xf.SetTxtOrientation(option); });
}

std::uint8_t XlsExtendedFormat::txtOrientation() const {
    return aExtFormat ? aExtFormat->GetTxtOrientation() : 0;
}

bool XlsExtendedFormat::setFillFGColor(int option) {
    return changeFormat(aExtFormat, [&](extformat_t& xf) { xf.SetFillFGColor(option); });
}

std::uint8_t XlsExtendedFormat::fillFGColor() const {
    return aExtFormat ? aExtFormat->GetFillFGColor() : 0;
}

bool XlsExtendedFormat::setFillBGColor(int option) {
    return changeFormat(aExtFormat, [&](extformat_t& xf) { xf.SetFillBGColor(option); });
}

std::uint8_t XlsExtendedFormat::fillBGColor() const {
    return aExtFormat ? aExtFormat->GetFillBGColor() : 0;
}

bool XlsExtendedFormat::setFillStyle(int option) {
    return changeFormat(aExtFormat, [&](extformat_t& xf) { xf.SetFillStyle(option); });
}

std::uint8_t XlsExtendedFormat::fillStyle() const {
    return aExtFormat ? aExtFormat->GetFillStyle() : 0;
}

void XlsExtendedFormat::setLocked(bool locked) {
    if (aExtFormat) aExtFormat->SetLocked(locked);
}

bool XlsExtendedFormat::locked() const {
    return aExtFormat && aExtFormat->IsLocked();
}

void XlsExtendedFormat::setHidden(bool hidden) {
    if (aExtFormat) aExtFormat->SetHidden(hidden);
}

bool XlsExtendedFormat::hidden() const {
    return aExtFormat && aExtFormat->IsHidden();
}

void XlsExtendedFormat::setWrap(bool wrap) {
    if (aExtFormat) aExtFormat->SetWrap(wrap);
}

bool XlsExtendedFormat::wrap() const {
    return aExtFormat && aExtFormat->IsWrap();
}

bool XlsExtendedFormat::setBorderStyle(int side, int style) {
    return changeFormat(aExtFormat, [&](extformat_t& xf) { xf.SetBorderStyle(side, style); });
}

bool XlsExtendedFormat::setBorderColor(int side, int color) {
    return changeFormat(aExtFormat, [&](extformat_t& xf) { xf.SetBorderColor(side, color); });
}

// Reading goes through changeFormat too, so a side that GetBorderStyle refuses is handled like a
// refused setter. The answer is then the initial 0, as it is for an empty handle, and the bool is
// dropped.
std::uint8_t XlsExtendedFormat::borderStyle(int side) const {
    std::uint8_t style = 0;
    changeFormat(aExtFormat, [&](extformat_t& xf) { style = xf.GetBorderStyle(side); });
    return style;
}
