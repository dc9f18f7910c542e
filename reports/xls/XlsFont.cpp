/*
 * Forwards each call on a font handle to the fontdef_t it points to, which does the checking and
 * storing. Setters that can fail pass its refusal to refuse, which leaves a message with the
 * font's owner and answers false. The other setters have no result. An empty handle makes setters
 * do nothing and getters answer 0, false or an empty string.
 */
#include "reports/xls/XlsFont.h"

#include "reports/xls/CGlobalRecords.h"
#include "reports/xls/fontdef_t.h"

namespace {

// Always answers false, so a setter can return it directly. Without a font there is no owner to
// hold the message, and the caller gets only the false.
bool refuse(fontdef_t* font, const std::string& message) {
    if (font) font->Owner().SetLastError(message);
    return false;
}

}  // namespace

// The && keeps SetName from running on an empty handle; both an empty handle and a refused name
// then end in refuse.
bool XlsFont::setName(const std::string& name) {
    if (aFont && aFont->SetName(name)) return true;
    return refuse(aFont, "A font name must be ASCII text of at most 255 characters.");
}

std::string XlsFont::name() const {
    return aFont ? aFont->GetName() : std::string();
}

void XlsFont::setHeight(std::uint16_t twips) {
    if (aFont) aFont->SetHeight(twips);
}

std::uint16_t XlsFont::height() const {
    return aFont ? aFont->GetHeight() : 0;
}

// The message quotes the refused option: 4 gives "Font weight option 4 is not one of 0 to 3."
bool XlsFont::setBoldStyle(int option) {
    if (aFont && aFont->SetBoldStyle(option)) return true;
    return refuse(aFont, "Font weight option " + std::to_string(option) + " is not one of 0 to 3.");
}

std::uint16_t XlsFont::boldStyle() const {
    return aFont ? aFont->GetWeight() : 0;
}

bool XlsFont::setUnderlineStyle(int option) {
    if (aFont && aFont->SetUnderlineStyle(option)) return true;
    return refuse(aFont, "Underline option " + std::to_string(option) + " is not one of 0 to 4.");
}

std::uint8_t XlsFont::underlineStyle() const {
    return aFont ? aFont->GetUnderline() : 0;
}

bool XlsFont::SetScriptStyle(int option) {
    if (aFont && aFont->SetScriptStyle(option)) return true;
    return refuse(aFont, "Script option " + std::to_string(option) + " is not one of 0 to 2.");
}

std::uint16_t XlsFont::scriptStyle() const {
    return aFont ? aFont->GetScript() : 0;
}

bool XlsFont::setColorName(int option) {
    if (aFont && aFont->SetColorName(option)) return true;
    return refuse(aFont, "Colour option " + std::to_string(option) + " is not one of 0 to 58.");
}

void XlsFont::setColorIndex(std::uint8_t index) {
    if (aFont) aFont->SetColorIndex(index);
}

std::uint16_t XlsFont::colorIndex() const {
    return aFont ? aFont->GetColourIndex() : 0;
}

void XlsFont::setItalic(bool on) {
    if (aFont) aFont->SetItalic(on);
}

// The four attribute getters mask one bit each out of the same GetAttributes() value, so reading
// one switch is not affected by the others.
bool XlsFont::italic() const {
    return aFont && (aFont->GetAttributes() & fontdef_t::ITALIC_BIT);
}

void XlsFont::setStrikeout(bool on) {
    if (aFont) aFont->SetStrikeout(on);
}

bool XlsFont::strikeOut() const {
    return aFont && (aFont->GetAttributes() & fontdef_t::STRIKEOUT_BIT);
}

void XlsFont::setOutline(bool on) {
    if (aFont) aFont->SetOutline(on);
}

bool XlsFont::outline() const {
    return aFont && (aFont->GetAttributes() & fontdef_t::OUTLINE_BIT);
}

void XlsFont::setShadow(bool on) {
    if (aFont) aFont->SetShadow(on);
}

bool XlsFont::shadow() const {
    return aFont && (aFont->GetAttributes() & fontdef_t::SHADOW_BIT);
}

void XlsFont::setFamily(std::uint8_t family) {
    if (aFont) aFont->SetFamily(family);
}

std::uint8_t XlsFont::family() const {
    return aFont ? aFont->GetFamily() : 0;
}

void XlsFont::setCharset(std::uint8_t charset) {
    if (aFont) aFont->SetCharset(charset);
}

std::uint8_t XlsFont::charset() const {
    return aFont ? aFont->GetCharset() : 0;
}
