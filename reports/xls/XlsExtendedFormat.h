#pragma once

// An extended format (XF) of a workbook (not owned). Setters change the XF in place, and so
// every cell that uses it; those taking an option answer false, storing nothing, for an option
// outside its table (the reason is the workbook's lastError).

#include <cstdint>

#include "reports/xls/XlsFont.h"

class extformat_t;
class numformat_t;

class XlsExtendedFormat {
public:
    XlsExtendedFormat() = default;
    explicit XlsExtendedFormat(extformat_t* format) : aExtFormat(format) {}

    // A new XF copying the given one: a user cell XF with its own index.
    static XlsExtendedFormat formatWithFormat(const XlsExtendedFormat& format);

    extformat_t* extFormat() const { return aExtFormat; }
    explicit operator bool() const { return aExtFormat != nullptr; }

    void setFont(const XlsFont& font);
    XlsFont font() const;
    // Built-in number format option 0 to 35; other values mean 0 (General).
    void setFormatBuiltin(int option);
    // A user number format (XlsFormat::format()); none is ignored.
    void setFormat(numformat_t* format);

    bool setHAlign(int option);
    std::uint8_t hAlign() const;
    bool setVAlign(int option);
    std::uint8_t vAlign() const;
    bool setIndent(int option);
    std::uint8_t indent() const;
    bool setTxtOrientation(int option);
    std::uint8_t txtOrientation() const;
    bool setFillFGColor(int option);
    std::uint8_t fillFGColor() const;
    bool setFillBGColor(int option);
    std::uint8_t fillBGColor() const;
    bool setFillStyle(int option);
    std::uint8_t fillStyle() const;
    void setLocked(bool locked);
    bool locked() const;
    void setHidden(bool hidden);
    bool hidden() const;
    void setWrap(bool wrap);
    bool wrap() const;
    bool setBorderStyle(int side, int style);
    bool setBorderColor(int side, int color);
    std::uint8_t borderStyle(int side) const;

private:
    extformat_t* aExtFormat = nullptr;
};
