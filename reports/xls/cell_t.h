#pragma once

// A cell of a sheet: its row, column and XF, the size of its record and the record itself.
// Per-cell format changes give the cell its own copy of its XF with the change (or an equal
// XF that exists already), so no other cell changes with it.

#include <cstdint>
#include <functional>
#include <string>

class CDataStorage;
class CGlobalRecords;
class CUnit;
class extformat_t;
class fontdef_t;
class sheetrec_t;

class cell_t {
public:
    // Without an XF the cell takes the default cell XF.
    cell_t(CGlobalRecords& owner, std::uint32_t row, std::uint32_t col, extformat_t* xf);
    virtual ~cell_t();
    cell_t(const cell_t&) = delete;
    cell_t& operator=(const cell_t&) = delete;

    // Bytes of the cell's record, header included; equal to the size MakeRecord makes.
    virtual std::uint32_t RecordSize() const = 0;
    virtual CUnit* MakeRecord(CDataStorage& storage) const = 0;

    std::uint32_t GetRow() const { return row_; }
    std::uint32_t GetCol() const { return col_; }
    CGlobalRecords& Owner() const { return *owner_; }
    sheetrec_t* Sheet() const { return sheet_; }
    void SetSheet(sheetrec_t* sheet) { sheet_ = sheet; }

    extformat_t* GetXF() const { return xf_; }
    std::uint16_t GetXFIndex() const;
    // Makes xf the cell's XF; none is ignored.
    void SetXF(extformat_t* xf);

    // Per-cell changes (option numbers of the format tables).
    void SetFont(fontdef_t* font);
    void SetBuiltinFormat(int option);
    void SetHAlign(int option);
    void SetVAlign(int option);
    void SetIndent(int option);
    void SetTxtOrientation(int option);
    void SetFillFGColor(int option);
    void SetFillBGColor(int option);
    void SetFillStyle(int option);
    void SetLocked(bool locked);
    void SetHidden(bool hidden);
    void SetWrap(bool wrap);
    void SetBorderStyle(int side, int style);
    void SetBorderColor(int side, int color);

    // Font changes: the cell first gets a font of its own. False (nothing changed) for an
    // option outside its table or a name that is not ASCII.
    bool SetFontName(const std::string& name);
    void SetFontHeight(std::uint16_t twips);
    bool SetFontBold(int option);
    bool SetFontUnderline(int option);
    bool SetFontScript(int option);
    bool SetFontColor(int option);
    void SetFontItalic(bool on);
    void SetFontStrikeout(bool on);
    void SetFontOutline(bool on);
    void SetFontShadow(bool on);

protected:
    void WriteHeader(CUnit& record) const;

private:
    void ChangeXF(const std::function<void(extformat_t&)>& change);
    fontdef_t& UniqueFont();

    CGlobalRecords* owner_;
    extformat_t* xf_ = nullptr;
    std::uint32_t row_;
    std::uint32_t col_;
    sheetrec_t* sheet_ = nullptr;
};
