/*
 * Keeps the formatting of a cell or style as record codes and packs them into the 20 data bytes of
 * an XF record. The constructor sends its initial options through the public setters, so codes and
 * used-attribute bits are set by the same rules as later changes. Fonts and custom number formats
 * are shared objects, and attaching or releasing them moves their use counts. A copy goes to the
 * global records, which own it from then on.
 */
#include "reports/xls/extformat_t.h"

#include <memory>

#include "reports/xls/CDataStorage.h"
#include "reports/xls/CGlobalRecords.h"
#include "reports/xls/CRecord.h"
#include "reports/xls/fontdef_t.h"
#include "reports/xls/numformat_t.h"
#include "reports/xls/oledoc/AssertionHandler.h"

// Built on the first call. The setters compare with these values, not with init_, to decide
// whether an attribute group is marked.
const xfinit_t& extformat_t::StaticDefaults() {
    static const xfinit_t defaults;
    return defaults;
}

// A cell XF, or one made before there is a default cell XF, starts from the static defaults; later
// style XFs start from the default cell XF's init_. No font is attached here.
extformat_t::extformat_t(CGlobalRecords& owner, bool userXF, bool cellXF, bool masterXF) : owner_(&owner) {
    const extformat_t* defaultCell = owner.DefaultCellXF();
    init_ = cellXF || !defaultCell ? StaticDefaults() : defaultCell->init_;
    cell_ = cellXF;
    user_ = userXF;
    // Marking sets bits in a cell XF but clears them in a style XF, so the two start from opposite
    // ends. A master style XF starts at 0 and marking leaves it there.
    used_ = cellXF || masterXF ? 0x00 : 0xFC;
    formatIndex_ = init_.format;
    if (formatIndex_ != 0) MarkUsed(XF_ALIGN_ATRNUM);
    SetHAlign(init_.halign);
    SetVAlign(init_.valign);
    SetIndent(init_.indent);
    SetTxtOrientation(init_.orientation);
    SetFillFGColor(init_.fillFGColor);
    SetFillBGColor(init_.fillBGColor);
    SetFillStyle(init_.fillStyle);
    SetLocked(init_.locked);
    SetHidden(init_.hidden);
    SetWrap(init_.wrap);
    for (int side = 0; side < _NUM_BORDERS; ++side) {
        // The colour goes second so that its option decides the stored value, replacing the 64
        // that SetBorderStyle may have put in.
        SetBorderStyle(side, init_.borderStyle[side]);
        SetBorderColor(side, init_.borderColor[side]);
    }
}

// The members are copied directly because they hold codes, while the setters take option numbers.
// The copy's own use count starts at 0.
extformat_t* extformat_t::CopyXF() const {
    auto copy = std::make_unique<extformat_t>(*owner_, true, true, false);
    copy->init_ = init_;
    copy->formatIndex_ = formatIndex_;
    copy->halign_ = halign_;
    copy->valign_ = valign_;
    copy->indent_ = indent_;
    copy->orientation_ = orientation_;
    copy->fillStyle_ = fillStyle_;
    copy->fillFG_ = fillFG_;
    copy->fillBG_ = fillBG_;
    copy->locked_ = locked_;
    copy->hidden_ = hidden_;
    copy->wrap_ = wrap_;
    copy->used_ = used_;
    for (int side = 0; side < _NUM_BORDERS; ++side) {
        copy->borderStyle_[side] = borderStyle_[side];
        copy->borderColor_[side] = borderColor_[side];
    }
    // Attaching comes after used_ is copied, as it adds the font bit: 0x40 becomes 0x48.
    copy->AttachFont(font_);
    if (format_) copy->AttachFormat(format_);
    return owner_->RegisterXF(std::move(copy));
}

int extformat_t::BuiltinFormatOption() const {
    for (int option = 0; option <= FMT_TEXT; ++option) {
        if (FormatOptions::BuiltinFormatIndex(option) == formatIndex_) return option;
    }
    // A custom format also ends here, so 0 does not prove that option 0 was chosen.
    return 0;
}

std::uint8_t extformat_t::GetBorderStyle(int side) const {
    XLS_ASSERT(side >= 0, "side >= 0");
    XLS_ASSERT(side < _NUM_BORDERS, "side < _NUM_BORDERS");
    return borderStyle_[side];
}

std::uint8_t extformat_t::GetBorderColor(int side) const {
    XLS_ASSERT(side >= 0, "side >= 0");
    XLS_ASSERT(side < _NUM_BORDERS, "side < _NUM_BORDERS");
    return borderColor_[side];
}

void extformat_t::MarkUsed(std::uint8_t bit) {
    // Marking alignment turns 0x00 into 0x10 in a cell XF, and 0xFC into 0xEC in a style XF.
    used_ = static_cast<std::uint8_t>(cell_ ? used_ | bit : used_ & ~bit);
}

void extformat_t::SetHAlign(int ha_option) {
    XLS_ASSERT(ha_option >= 0, "ha_option >= 0");
    XLS_ASSERT(ha_option < _NUM_HALIGN_OPTIONS, "ha_option < _NUM_HALIGN_OPTIONS");
    // Options are compared before translation into a code. Returning to the default does not undo
    // the mark; the other setters work the same way.
    if (ha_option != StaticDefaults().halign) MarkUsed(XF_ALIGN_ATRALC);
    halign_ = FormatOptions::HorizontalAlignmentCode(ha_option);
}

void extformat_t::SetVAlign(int va_option) {
    XLS_ASSERT(va_option >= 0, "va_option >= 0");
    XLS_ASSERT(va_option < _NUM_VALIGN_OPTIONS, "va_option < _NUM_VALIGN_OPTIONS");
    if (va_option != StaticDefaults().valign) MarkUsed(XF_ALIGN_ATRALC);
    valign_ = FormatOptions::VerticalAlignmentCode(va_option);
}

void extformat_t::SetIndent(int indent_option) {
    XLS_ASSERT(indent_option >= 0, "indent_option >= 0");
    XLS_ASSERT(indent_option < _NUM_INDENT_OPTIONS, "indent_option < _NUM_INDENT_OPTIONS");
    if (indent_option != StaticDefaults().indent) MarkUsed(XF_ALIGN_ATRALC);
    indent_ = FormatOptions::IndentCode(indent_option);
}

void extformat_t::SetTxtOrientation(int ori_option) {
    XLS_ASSERT(ori_option >= 0, "ori_option >= 0");
    XLS_ASSERT(ori_option < _NUM_TXTORI_OPTIONS, "ori_option < _NUM_TXTORI_OPTIONS");
    if (ori_option != StaticDefaults().orientation) MarkUsed(XF_ALIGN_ATRALC);
    orientation_ = FormatOptions::OrientationCode(ori_option);
}

void extformat_t::SetFillFGColor(int color) {
    XLS_ASSERT(color >= 0, "color >= 0");
    XLS_ASSERT(color < _NUM_COLOR_NAMES, "color < _NUM_COLOR_NAMES");
    if (color != StaticDefaults().fillFGColor) MarkUsed(XF_ALIGN_ATRPAT);
    fillFG_ = FormatOptions::ColourIndex(color);
}

void extformat_t::SetFillBGColor(int color) {
    XLS_ASSERT(color >= 0, "color >= 0");
    XLS_ASSERT(color < _NUM_COLOR_NAMES, "color < _NUM_COLOR_NAMES");
    if (color != StaticDefaults().fillBGColor) MarkUsed(XF_ALIGN_ATRPAT);
    fillBG_ = FormatOptions::ColourIndex(color);
}

void extformat_t::SetFillStyle(int fill) {
    XLS_ASSERT(fill >= 0, "fill >= 0");
    XLS_ASSERT(fill < _NUM_FILL_OPTIONS, "fill < _NUM_FILL_OPTIONS");
    if (fill != StaticDefaults().fillStyle) MarkUsed(XF_ALIGN_ATRPAT);
    fillStyle_ = FormatOptions::FillCode(fill);
}

void extformat_t::SetLocked(bool locked) {
    // Locked is the default, so it is unlocking that marks the protection group.
    if (locked != StaticDefaults().locked) MarkUsed(XF_ALIGN_ATRPROT);
    locked_ = locked;
}

void extformat_t::SetHidden(bool hidden) {
    if (hidden != StaticDefaults().hidden) MarkUsed(XF_ALIGN_ATRPROT);
    hidden_ = hidden;
}

void extformat_t::SetWrap(bool wrap) {
    if (wrap != StaticDefaults().wrap) MarkUsed(XF_ALIGN_ATRALC);
    wrap_ = wrap;
}

void extformat_t::SetBorderStyle(int side, int style) {
    XLS_ASSERT(side >= 0, "side >= 0");
    XLS_ASSERT(side < _NUM_BORDERS, "side < _NUM_BORDERS");
    XLS_ASSERT(style >= 0, "style >= 0");
    XLS_ASSERT(style < _NUM_BORDER_STYLES, "style < _NUM_BORDER_STYLES");
    borderStyle_[side] = FormatOptions::BorderStyleCode(style);
    const bool differs = style != StaticDefaults().borderStyle[side];
    // A style XF ends here with its colour untouched; a differing style turns used bits 0xFC into
    // 0xDC.
    if (!cell_) {
        if (differs) used_ = static_cast<std::uint8_t>(used_ & ~XF_ALIGN_ATRBDR);
        return;
    }
    if (differs) used_ |= XF_ALIGN_ATRBDR;
    // A border drawn in "no colour" would not show: use the automatic colour.
    if (borderColor_[side] == 0) borderColor_[side] = 64;
}

void extformat_t::SetBorderColor(int side, int color) {
    XLS_ASSERT(side >= 0, "side >= 0");
    XLS_ASSERT(side < _NUM_BORDERS, "side < _NUM_BORDERS");
    XLS_ASSERT(color >= 0, "color >= 0");
    XLS_ASSERT(color < _NUM_COLOR_NAMES, "color < _NUM_COLOR_NAMES");
    borderColor_[side] = FormatOptions::ColourIndex(color);
    if (color != StaticDefaults().borderColor[side]) MarkUsed(XF_ALIGN_ATRBDR);
}

void extformat_t::AttachFont(fontdef_t* font) {
    if (font) MarkUsed(XF_ALIGN_ATRFONT);
    // Releasing first does no harm when the same font is attached again: the count just goes from
    // 1 to 0 and back. A null font detaches the old one.
    if (font_) font_->ReleaseUse();
    if (font) font->RetainUse();
    font_ = font;
}

void extformat_t::AttachFormat(numformat_t* format) {
    if (!format) return;
    if (format_) format_->ReleaseUse();
    if (format->GetIndex() != 0) MarkUsed(XF_ALIGN_ATRNUM);
    // The index is taken now and written from formatIndex_ later, so the format needs its final
    // index before it is attached. A font's index is read only when the record is made.
    formatIndex_ = format->GetIndex();
    format_ = format;
    format->RetainUse();
}

void extformat_t::SetBuiltinFormat(int option) {
    const std::uint16_t index = FormatOptions::BuiltinFormatIndex(option);
    if (index != 0) MarkUsed(XF_ALIGN_ATRNUM);
    formatIndex_ = index;
    // A built-in format is described by its index alone, so the use of an earlier custom format is
    // given back.
    if (format_) format_->ReleaseUse();
    format_ = nullptr;
}

void extformat_t::ReleaseUse() {
    if (uses_) --uses_;
    if (uses_ == 0) {
        // The last use gone, the XF gives back its uses of the font and format but keeps the
        // pointers.
        if (font_ && font_->UseCount() != 0) font_->ReleaseUse();
        if (format_ && format_->UseCount() != 0) format_->ReleaseUse();
    }
}

// Fonts and formats are compared by address, so two fonts with identical settings still make two
// XFs differ. Index, use count and init_ play no part.
bool extformat_t::Equals(const extformat_t& other) const {
    if (formatIndex_ != other.formatIndex_ || font_ != other.font_ || format_ != other.format_) return false;
    if (halign_ != other.halign_ || valign_ != other.valign_ || indent_ != other.indent_ ||
        orientation_ != other.orientation_ || fillStyle_ != other.fillStyle_ || fillFG_ != other.fillFG_ ||
        fillBG_ != other.fillBG_)
        return false;
    if (locked_ != other.locked_ || hidden_ != other.hidden_ || wrap_ != other.wrap_ || cell_ != other.cell_ ||
        user_ != other.user_)
        return false;
    for (int side = 0; side < _NUM_BORDERS; ++side) {
        if (borderStyle_[side] != other.borderStyle_[side] || borderColor_[side] != other.borderColor_[side]) return false;
    }
    // An alignment changed and then set back leaves 0x10 marked, so such an XF differs from an
    // untouched one.
    return used_ == other.used_;
}

CRecord* extformat_t::MakeRecord(CDataStorage& storage) const {
    static const std::uint8_t cellTemplate[20] = {};
    static const std::uint8_t styleTemplate[20] = {0x00, 0x00, 0x00, 0x00, 0xF4, 0xFF, 0x20, 0x00, 0x00, 0xFC,
                                                   0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x20};
    std::uint8_t data[20];
    // The template supplies the bits that the masks below leave alone.
    std::copy(std::begin(cell_ ? cellTemplate : styleTemplate), std::end(cell_ ? cellTemplate : styleTemplate), data);
    auto put16 = [&](int at, std::uint16_t value) {
        data[at] = static_cast<std::uint8_t>(value);
        data[at + 1] = static_cast<std::uint8_t>(value >> 8);
    };
    // The 32-bit fields sit at offsets 10 and 14; going byte by byte gives little-endian order on
    // any host and avoids misaligned access.
    auto get32 = [&](int at) {
        return static_cast<std::uint32_t>(data[at]) | static_cast<std::uint32_t>(data[at + 1]) << 8 |
               static_cast<std::uint32_t>(data[at + 2]) << 16 | static_cast<std::uint32_t>(data[at + 3]) << 24;
    };
    auto put32 = [&](int at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) data[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    };

    put16(0, font_ ? font_->GetIndex() : 0);
    put16(2, formatIndex_);
    std::uint16_t protection = static_cast<std::uint16_t>(data[4] | data[5] << 8);
    // Bit 0 is locked and bit 1 hidden: a locked style XF turns 0xFFF4 into 0xFFF5.
    protection = static_cast<std::uint16_t>((protection & ~0x0003) | (locked_ ? 1 : 0) | (hidden_ ? 2 : 0));
    if (cell_) protection &= 0x000F;
    put16(4, protection);
    // Horizontal code 2, wrap and vertical code 1 give 0x02 | 0x08 | 0x10 = 0x1A.
    data[6] = static_cast<std::uint8_t>((data[6] & 0x80) | (halign_ & 0x07) | (wrap_ ? 0x08 : 0) | ((valign_ & 0x07) << 4));
    data[7] = orientation_;
    std::uint8_t indent = data[8];
    // One code carries three kinds of setting: an indent level in the low four bits, shrink-to-fit
    // in 0x10, reading order in the top two. The first match wins, so 0x43 writes only level 3.
    if (indent_ & 0x0F) {
        indent = static_cast<std::uint8_t>((indent & ~0x0F) | (indent_ & 0x0F));
    } else if (indent_ & 0x10) {
        indent |= 0x10;
    } else if (indent_ < 64) {
        // Code 0 clears level, shrink-to-fit and reading order, keeping only bit 5.
        indent &= static_cast<std::uint8_t>(~0xDF);
    } else {
        indent = static_cast<std::uint8_t>((indent & ~0xC0) | (indent_ & 0xC0));
    }
    data[8] = indent;
    data[9] = static_cast<std::uint8_t>((data[9] & 0x03) | (used_ & 0xFC));

    std::uint32_t borders = get32(10);
    borders &= 0xC0000000u;
    // The record wants left, right, top, bottom, which are sides 2, 3, 1, 0 here. Four bits each:
    // style 1 on all four gives 0x1111. Left and right colours follow in seven bits each.
    borders |= static_cast<std::uint32_t>(borderStyle_[2] & 0x0F);
    borders |= static_cast<std::uint32_t>(borderStyle_[3] & 0x0F) << 4;
    borders |= static_cast<std::uint32_t>(borderStyle_[1] & 0x0F) << 8;
    borders |= static_cast<std::uint32_t>(borderStyle_[0] & 0x0F) << 12;
    borders |= static_cast<std::uint32_t>(borderColor_[2] & 0x7F) << 16;
    borders |= static_cast<std::uint32_t>(borderColor_[3] & 0x7F) << 23;
    put32(10, borders);
    std::uint32_t more = get32(14);
    // Bits 14 to 25 stay as in the template; top and bottom colours go below them, the fill
    // pattern above.
    more &= 0x03FFC000u;
    more |= static_cast<std::uint32_t>(borderColor_[1] & 0x7F);
    more |= static_cast<std::uint32_t>(borderColor_[0] & 0x7F) << 7;
    more |= static_cast<std::uint32_t>(fillStyle_ & 0x3F) << 26;
    put32(14, more);
    std::uint16_t fill = static_cast<std::uint16_t>(data[18] | data[19] << 8);
    // In a cell XF, foreground 10 and background 64 give 0x0A | 0x2000 = 0x200A.
    fill = static_cast<std::uint16_t>((fill & 0xC000) | (fillFG_ & 0x7F) | ((fillBG_ & 0x7F) << 7));
    put16(18, fill);

    CRecord* record = storage.MakeRecord(RECTYPE_XF);
    record->AddDataArray(data, sizeof data);
    record->SetLengthFromData();
    return record;
}
