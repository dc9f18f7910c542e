#pragma once

// A font of a workbook (not owned: valid while its workbook lives). Setters change the font in
// place; those taking an option answer false, changing nothing, for an option outside its table.

#include <cstdint>
#include <string>

class fontdef_t;

class XlsFont {
public:
    XlsFont() = default;
    explicit XlsFont(fontdef_t* font) : aFont(font) {}

    fontdef_t* font() const { return aFont; }
    explicit operator bool() const { return aFont != nullptr; }

    // ASCII only: a name that is not is refused (false) and the font keeps its name.
    bool setName(const std::string& name);
    std::string name() const;
    void setHeight(std::uint16_t twips);
    std::uint16_t height() const;
    // 0 bold (700), 1 550, 2 normal (400), 3 800.
    bool setBoldStyle(int option);
    std::uint16_t boldStyle() const;
    // 0 none, 1 single, 2 double, 3 single accounting, 4 double accounting.
    bool setUnderlineStyle(int option);
    std::uint8_t underlineStyle() const;  // the stored underline code
    // 0 none, 1 superscript, 2 subscript.
    bool SetScriptStyle(int option);
    std::uint16_t scriptStyle() const;  // the stored script code
    bool setColorName(int option);
    void setColorIndex(std::uint8_t index);
    std::uint16_t colorIndex() const;
    void setItalic(bool on);
    bool italic() const;
    void setStrikeout(bool on);
    bool strikeOut() const;
    void setOutline(bool on);
    bool outline() const;
    void setShadow(bool on);
    bool shadow() const;
    void setFamily(std::uint8_t family);
    std::uint8_t family() const;
    void setCharset(std::uint8_t charset);
    std::uint8_t charset() const;

private:
    fontdef_t* aFont = nullptr;
};
