/*
 * Holds one font's settings and writes them as a FONT record. Option setters check the range
 * before they look up a code, so a refused call leaves the font as it was. A copy is handed to the
 * global records, and XFs that use a font count themselves in and out.
 */
#include "reports/xls/fontdef_t.h"

#include <memory>

#include "reports/xls/BiffStrings.h"
#include "reports/xls/CDataStorage.h"
#include "reports/xls/CGlobalRecords.h"
#include "reports/xls/CRecord.h"
#include "reports/xls/FormatOptions.h"

fontdef_t::fontdef_t(CGlobalRecords& owner) : owner_(&owner) {}

fontdef_t::fontdef_t(CGlobalRecords& owner, std::uint16_t index, std::string name, std::uint16_t height,
                     std::uint16_t weight, std::uint16_t colour, std::uint16_t attributes, std::uint8_t family,
                     std::uint8_t charset)
    : owner_(&owner), name_(std::move(name)), index_(index), height_(height), weight_(weight), attributes_(attributes),
      colour_(colour), family_(family), charset_(charset) {}

// Index and use count are not copied: registration gives the index, and the copy has no users yet.
fontdef_t* fontdef_t::Copy() const {
    auto copy = std::make_unique<fontdef_t>(*owner_);
    copy->name_ = name_;
    copy->height_ = height_;
    copy->weight_ = weight_;
    copy->script_ = script_;
    copy->attributes_ = attributes_;
    copy->colour_ = colour_;
    copy->underline_ = underline_;
    copy->family_ = family_;
    copy->charset_ = charset_;
    return owner_->RegisterFont(std::move(copy));
}

bool fontdef_t::SetName(const std::string& name) {
    // The FONT record counts the name's characters in one byte, hence the limit of 255.
    if (!IsAscii(std::string_view(name)) || name.size() > 255) return false;
    name_ = name;
    return true;
}

bool fontdef_t::SetBoldStyle(int option) {
    if (option < 0 || option >= _NUM_BOLD_OPTIONS) return false;
    // Only the weight changes; BOLD_BIT in attributes_ is left alone.
    weight_ = FormatOptions::FontWeight(option);
    return true;
}

bool fontdef_t::SetUnderlineStyle(int option) {
    if (option < 0 || option >= _NUM_UNDERLINE_OPTIONS) return false;
    underline_ = FormatOptions::UnderlineCode(option);
    return true;
}

bool fontdef_t::SetScriptStyle(int option) {
    if (option < 0 || option >= _NUM_SCRIPT_OPTIONS) return false;
    script_ = FormatOptions::ScriptCode(option);
    return true;
}

bool fontdef_t::SetColorName(int option) {
    if (option < 0 || option >= _NUM_COLOR_NAMES) return false;
    colour_ = FormatOptions::ColourIndex(option);
    return true;
}

void fontdef_t::SetAttribute(std::uint16_t bit, bool on) {
    // Other bits survive: adding strikeout to italic turns 0x0002 into 0x000A.
    attributes_ = static_cast<std::uint16_t>(on ? attributes_ | bit : attributes_ & ~bit);
}

CRecord* fontdef_t::MakeRecord(CDataStorage& storage) const {
    CRecord* record = storage.MakeRecord(RECTYPE_FONT);
    // Four header bytes, 14 of fixed fields and two ahead of the name's characters: "Verdana"
    // needs 27.
    record->Inflate(static_cast<std::uint32_t>(4 + 16 + name_.size()));
    record->AddValue16(height_);
    record->AddValue16(attributes_);
    record->AddValue16(colour_);
    record->AddValue16(weight_);
    record->AddValue16(script_);
    record->AddValue8(underline_);
    record->AddValue8(family_);
    record->AddValue8(charset_);
    record->AddValue8(0);
    record->AddUnicodeString(name_, 3);
    record->SetLengthFromData();
    return record;
}
