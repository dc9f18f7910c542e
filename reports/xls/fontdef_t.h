#pragma once

// A font of the workbook and its FONT record.

#include <cstdint>
#include <string>

class CDataStorage;
class CGlobalRecords;
class CRecord;

class fontdef_t {
public:
    // Attribute bits.
    static constexpr std::uint16_t BOLD_BIT = 0x0001;
    static constexpr std::uint16_t ITALIC_BIT = 0x0002;
    static constexpr std::uint16_t STRIKEOUT_BIT = 0x0008;
    static constexpr std::uint16_t OUTLINE_BIT = 0x0010;
    static constexpr std::uint16_t SHADOW_BIT = 0x0020;

    // A font as the interface makes it: "Verdana", 200 twips, weight 400, colour 0x7FFF.
    explicit fontdef_t(CGlobalRecords& owner);
    // The default fonts of a workbook.
    fontdef_t(CGlobalRecords& owner, std::uint16_t index, std::string name, std::uint16_t height, std::uint16_t weight,
              std::uint16_t colour, std::uint16_t attributes, std::uint8_t family, std::uint8_t charset);
    virtual ~fontdef_t() = default;

    // A registered copy with the next font index.
    fontdef_t* Copy() const;

    CGlobalRecords& Owner() const { return *owner_; }
    const std::string& GetName() const { return name_; }
    std::uint16_t GetIndex() const { return index_; }
    void SetIndex(std::uint16_t index) { index_ = index; }
    std::uint16_t GetHeight() const { return height_; }
    std::uint16_t GetWeight() const { return weight_; }
    std::uint16_t GetScript() const { return script_; }
    std::uint16_t GetAttributes() const { return attributes_; }
    std::uint16_t GetColourIndex() const { return colour_; }
    std::uint8_t GetUnderline() const { return underline_; }
    std::uint8_t GetFamily() const { return family_; }
    std::uint8_t GetCharset() const { return charset_; }
    std::uint32_t UseCount() const { return uses_; }

    // Setters taking options answer false for an option outside its table and change nothing.
    // A name must be ASCII (the FONT record stores it one byte per character).
    bool SetName(const std::string& name);
    void SetHeight(std::uint16_t twips) { height_ = twips; }
    bool SetBoldStyle(int option);
    bool SetUnderlineStyle(int option);
    bool SetScriptStyle(int option);
    bool SetColorName(int option);
    void SetColorIndex(std::uint8_t index) { colour_ = index; }
    void SetItalic(bool on) { SetAttribute(ITALIC_BIT, on); }
    void SetStrikeout(bool on) { SetAttribute(STRIKEOUT_BIT, on); }
    void SetOutline(bool on) { SetAttribute(OUTLINE_BIT, on); }
    void SetShadow(bool on) { SetAttribute(SHADOW_BIT, on); }
    void SetFamily(std::uint8_t family) { family_ = family; }
    void SetCharset(std::uint8_t charset) { charset_ = charset; }

    void RetainUse() { ++uses_; }
    void ReleaseUse() {
        if (uses_) --uses_;
    }

    CRecord* MakeRecord(CDataStorage& storage) const;

private:
    void SetAttribute(std::uint16_t bit, bool on);

    CGlobalRecords* owner_;
    std::string name_ = "Verdana";
    std::uint16_t index_ = 0;
    std::uint16_t height_ = 200;
    std::uint16_t weight_ = 400;
    std::uint16_t script_ = 0;
    std::uint16_t attributes_ = 0;
    std::uint16_t colour_ = 0x7FFF;
    std::uint8_t underline_ = 0;
    std::uint8_t family_ = 0;
    std::uint8_t charset_ = 1;
    std::uint32_t uses_ = 0;
};
