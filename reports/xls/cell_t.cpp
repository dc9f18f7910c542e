/*
 * Keeps a cell's place and its XF, and counts the cell among the XF's users from construction to
 * destruction. Single properties are changed by copy: ChangeXF alters a copy of the XF and moves
 * the cell to it, so other cells with the old XF keep their look. Font setters go one step further
 * through UniqueFont, which also gives the copy a font of its own where needed. SetXF, in
 * contrast, makes the cell share the XF it is given.
 */
#include "reports/xls/cell_t.h"

#include "reports/xls/CGlobalRecords.h"
#include "reports/xls/CUnit.h"
#include "reports/xls/extformat_t.h"
#include "reports/xls/fontdef_t.h"
#include "reports/xls/oledoc/AssertionHandler.h"

// A null xf selects the owner's default cell XF, so that default must exist before the first such
// cell is made.
cell_t::cell_t(CGlobalRecords& owner, std::uint32_t row, std::uint32_t col, extformat_t* xf)
    : owner_(&owner), xf_(xf ? xf : owner.DefaultCellXF()), row_(row), col_(col) {
    XLS_ASSERT(xf_ != nullptr, "pxf");
    xf_->RetainUse();
}

cell_t::~cell_t() {
    if (xf_) xf_->ReleaseUse();
}

std::uint16_t cell_t::GetXFIndex() const {
    XLS_ASSERT(xf_ != nullptr, "pxf");
    return xf_->GetIndex();
}

void cell_t::SetXF(extformat_t* xf) {
    if (!xf) return;
    XLS_ASSERT(xf_ != nullptr, "pxf");
    // Retain comes before release so that setting the XF the cell already has can't bring its use
    // count to zero in between: 1 goes to 2 and back to 1.
    xf->RetainUse();
    xf_->ReleaseUse();
    xf_ = xf;
}

// Writes three 16-bit values, 6 bytes in all, in this order: row, column, XF index.
void cell_t::WriteHeader(CUnit& record) const {
    record.AddValue16(static_cast<std::uint16_t>(row_));
    record.AddValue16(static_cast<std::uint16_t>(col_));
    record.AddValue16(GetXFIndex());
}

// The change is made on a copy while xf_ still points to the old XF, so a throw leaves the cell
// and its use count untouched. The copy is dropped and the exception goes on to the caller. On
// success the cell's use moves from the old XF to the one FindEqualXF returns, which may be an
// existing equal XF instead of the copy.
void cell_t::ChangeXF(const std::function<void(extformat_t&)>& change) {
    extformat_t* copy = xf_->CopyXF();
    try {
        change(*copy);
    } catch (...) {
        // A refused change leaves the cell as it was.
        owner_->DropNewestXF(copy);
        throw;
    }
    xf_->ReleaseUse();
    xf_ = owner_->FindEqualXF(copy);
    xf_->RetainUse();
}

// Returns the font to be changed by the caller. An XF without a font gets a copy of the default
// font, so the default itself isn't altered; a font with more than one use is copied, and one with
// a single use is kept.
fontdef_t& cell_t::UniqueFont() {
    ChangeXF([this](extformat_t& copy) {
        fontdef_t* font = copy.GetFont();
        if (!font) {
            copy.AttachFont(owner_->DefaultFont()->Copy());
        } else if (font->UseCount() > 1) {
            copy.AttachFont(font->Copy());
        }
    });
    // Read from xf_ again, as ChangeXF may have put the cell on another XF than the copy seen in
    // the lambda.
    return *xf_->GetFont();
}

void cell_t::SetFont(fontdef_t* font) {
    ChangeXF([font](extformat_t& xf) { xf.AttachFont(font); });
}

void cell_t::SetBuiltinFormat(int option) {
    ChangeXF([option](extformat_t& xf) { xf.SetBuiltinFormat(option); });
}

void cell_t::SetHAlign(int option) {
    ChangeXF([option](extformat_t& xf) { xf.SetHAlign(option); });
}

void cell_t::SetVAlign(int option) {
    ChangeXF([option](extformat_t& xf) { xf.SetVAlign(option); });
}

void cell_t::SetIndent(int option) {
    ChangeXF([option](extformat_t& xf) { xf.SetIndent(option); });
}

void cell_t::SetTxtOrientation(int option) {
    ChangeXF([option](extformat_t& xf) { xf.SetTxtOrientation(option); });
}

void cell_t::SetFillFGColor(int option) {
    ChangeXF([option](extformat_t& xf) { xf.SetFillFGColor(option); });
}

void cell_t::SetFillBGColor(int option) {
    ChangeXF([option](extformat_t& xf) { xf.SetFillBGColor(option); });
}

void cell_t::SetFillStyle(int option) {
    ChangeXF([option](extformat_t& xf) { xf.SetFillStyle(option); });
}

void cell_t::SetLocked(bool locked) {
    ChangeXF([locked](extformat_t& xf) { xf.SetLocked(locked); });
}

void cell_t::SetHidden(bool hidden) {
    ChangeXF([hidden](extformat_t& xf) { xf.SetHidden(hidden); });
}

void cell_t::SetWrap(bool wrap) {
    ChangeXF([wrap](extformat_t& xf) { xf.SetWrap(wrap); });
}

void cell_t::SetBorderStyle(int side, int style) {
    ChangeXF([side, style](extformat_t& xf) { xf.SetBorderStyle(side, style); });
}

void cell_t::SetBorderColor(int side, int color) {
    ChangeXF([side, color](extformat_t& xf) { xf.SetBorderColor(side, color); });
}

bool cell_t::SetFontName(const std::string& name) {
    // Tries the name on a temporary font first: UniqueFont already changes the cell's XF, so a bad
    // name has to be found before it runs.
    fontdef_t probe(*owner_);
    if (!probe.SetName(name)) return false;
    return UniqueFont().SetName(name);
}

void cell_t::SetFontHeight(std::uint16_t twips) {
    UniqueFont().SetHeight(twips);
}

bool cell_t::SetFontBold(int option) {
    // Tested before UniqueFont for the same reason as the name: a refused option must leave the
    // cell with its old XF and font. The underline, script and colour setters follow the same
    // order.
    if (option < 0 || option >= _NUM_BOLD_OPTIONS) return false;
    return UniqueFont().SetBoldStyle(option);
}

bool cell_t::SetFontUnderline(int option) {
    if (option < 0 || option >= _NUM_UNDERLINE_OPTIONS) return false;
    return UniqueFont().SetUnderlineStyle(option);
}

bool cell_t::SetFontScript(int option) {
    if (option < 0 || option >= _NUM_SCRIPT_OPTIONS) return false;
    return UniqueFont().SetScriptStyle(option);
}

bool cell_t::SetFontColor(int option) {
    if (option < 0 || option >= _NUM_COLOR_NAMES) return false;
    return UniqueFont().SetColorName(option);
}

// An on/off switch has no value to refuse, so this and the setters below go straight to
// UniqueFont.
void cell_t::SetFontItalic(bool on) {
    UniqueFont().SetItalic(on);
}

void cell_t::SetFontStrikeout(bool on) {
    UniqueFont().SetStrikeout(on);
}

void cell_t::SetFontOutline(bool on) {
    UniqueFont().SetOutline(on);
}

void cell_t::SetFontShadow(bool on) {
    UniqueFont().SetShadow(on);
}
