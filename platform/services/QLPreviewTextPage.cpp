#include "platform/services/QLPreviewTextPage.h"

#include <cstdint>

#include "platform/ui/UIFont.h"

namespace {

// The first byte of a character.
bool startsCharacter(char c) { return (std::uint8_t(c) & 0xC0) != 0x80; }

}  // namespace

std::string QLPreviewTextPage::withTabsAsSpaces(const std::string& text) {
    if (text.find('\t') == std::string::npos) return text;
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    std::size_t column = 0;
    for (char c : text) {
        if (c == '\t') {
            const std::size_t spaces = 8 - column % 8;
            out.append(spaces, ' ');
            column += spaces;
            continue;
        }
        out += c;
        if (c == '\n' || c == '\r') column = 0;
        else if (startsCharacter(c)) ++column;
    }
    return out;
}

std::shared_ptr<UITextView> QLPreviewTextPage::view(const std::string& text, CGRect frame) {
    auto page = std::make_shared<UITextView>(frame);
    page->setEditable(false);
    page->setFont(UIFont::fontWithName("Courier", 16).value_or(UIFont::systemFontOfSize(16)));
    page->setTextContainerInset({8, 8, 8, 8});
    page->setText(withTabsAsSpaces(text));
    return page;
}
