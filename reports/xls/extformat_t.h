#pragma once

// An extended format (XF): font, number format, alignment, fill, protection and borders of a
// cell, and its XF record. Setters take option numbers and store the codes of the tables; an
// option outside its table fails the writer's consistency check and nothing is stored.

#include <cstdint>

#include "reports/xls/FormatOptions.h"

class CDataStorage;
class CGlobalRecords;
class CRecord;
class fontdef_t;
class numformat_t;

// Initial values of an XF.
struct xfinit_t {
    fontdef_t* font = nullptr;
    std::uint16_t format = 0;
    bool locked = true;
    bool hidden = false;
    bool wrap = false;
    int halign = 0;
    int valign = 2;
    int indent = 0;
    int orientation = 0;
    int fillStyle = 0;
    int fillFGColor = COLOR_OPTION_WINDOW_TEXT;
    int fillBGColor = COLOR_OPTION_WINDOW_BACKGROUND;
    int borderStyle[_NUM_BORDERS] = {0, 0, 0, 0, 0};
    int borderColor[_NUM_BORDERS] = {0, 0, 0, 0, 0};
};

class extformat_t {
public:
    // Used-attribute bits.
    static constexpr std::uint8_t XF_ALIGN_ATRNUM = 0x04;
    static constexpr std::uint8_t XF_ALIGN_ATRFONT = 0x08;
    static constexpr std::uint8_t XF_ALIGN_ATRALC = 0x10;
    static constexpr std::uint8_t XF_ALIGN_ATRBDR = 0x20;
    static constexpr std::uint8_t XF_ALIGN_ATRPAT = 0x40;
    static constexpr std::uint8_t XF_ALIGN_ATRPROT = 0x80;

    static const xfinit_t& StaticDefaults();

    // A user XF is not registered here: the global records register it when it is handed to
    // them (RegisterXF), which gives its index.
    extformat_t(CGlobalRecords& owner, bool userXF, bool cellXF, bool masterXF);
    virtual ~extformat_t() = default;

    // A registered user cell XF with this XF's attributes and font.
    extformat_t* CopyXF() const;

    CGlobalRecords& Owner() const { return *owner_; }
    std::uint16_t GetIndex() const { return index_; }
    void SetIndex(std::uint16_t index) { index_ = index; }
    std::uint32_t UseCount() const { return uses_; }
    bool IsCell() const { return cell_; }
    bool IsUser() const { return user_; }

    fontdef_t* GetFont() const { return font_; }
    numformat_t* GetFormat() const { return format_; }
    std::uint16_t GetFormatIndex() const { return formatIndex_; }
    // The first built-in option whose index is this XF's number format index, else 0.
    int BuiltinFormatOption() const;
    std::uint8_t GetHAlign() const { return halign_; }
    std::uint8_t GetVAlign() const { return valign_; }
    std::uint8_t GetIndent() const { return indent_; }
    std::uint8_t GetTxtOrientation() const { return orientation_; }
    std::uint8_t GetFillFGColor() const { return fillFG_; }
    std::uint8_t GetFillBGColor() const { return fillBG_; }
    std::uint8_t GetFillStyle() const { return fillStyle_; }
    bool IsLocked() const { return locked_; }
    bool IsHidden() const { return hidden_; }
    bool IsWrap() const { return wrap_; }
    std::uint8_t GetBorderStyle(int side) const;
    std::uint8_t GetBorderColor(int side) const;
    std::uint8_t GetUsedAttributes() const { return used_; }

    void SetHAlign(int ha_option);
    void SetVAlign(int va_option);
    void SetIndent(int indent_option);
    void SetTxtOrientation(int ori_option);
    void SetFillFGColor(int color);
    void SetFillBGColor(int color);
    void SetFillStyle(int fill);
    void SetLocked(bool locked);
    void SetHidden(bool hidden);
    void SetWrap(bool wrap);
    void SetBorderStyle(int side, int style);
    void SetBorderColor(int side, int color);
    void AttachFont(fontdef_t* font);
    void AttachFormat(numformat_t* format);
    void SetBuiltinFormat(int option);
    // Sets a used-attribute bit outright (the default XFs set the font bit again).
    void SetUsedAttribute(std::uint8_t bit) { used_ |= bit; }

    void RetainUse() { ++uses_; }
    void ReleaseUse();

    bool Equals(const extformat_t& other) const;

    CRecord* MakeRecord(CDataStorage& storage) const;

private:
    // The group bit follows the XF's kind: set for a cell XF, cleared for a style XF.
    void MarkUsed(std::uint8_t bit);

    CGlobalRecords* owner_;
    xfinit_t init_;
    std::uint32_t uses_ = 0;
    std::uint16_t index_ = 0;
    std::uint16_t formatIndex_ = 0;
    fontdef_t* font_ = nullptr;
    numformat_t* format_ = nullptr;
    std::uint8_t halign_ = 0;
    std::uint8_t valign_ = 2;
    std::uint8_t indent_ = 0;
    std::uint8_t orientation_ = 0;
    std::uint8_t fillStyle_ = 0;
    std::uint8_t fillFG_ = 0;
    std::uint8_t fillBG_ = 0;
    bool locked_ = true;
    bool hidden_ = false;
    bool wrap_ = false;
    bool cell_ = false;
    bool user_ = false;
    std::uint8_t borderStyle_[_NUM_BORDERS] = {};
    std::uint8_t borderColor_[_NUM_BORDERS] = {};
    std::uint8_t used_ = 0;
};
