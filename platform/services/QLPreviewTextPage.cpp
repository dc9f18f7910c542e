#include "platform/services/QLPreviewTextPage.h"

#include <algorithm>
#include <cstdint>

#include "platform/ui/UIFont.h"

namespace {

// The first byte of a character.
bool startsCharacter(char c) { return (std::uint8_t(c) & 0xC0) != 0x80; }

// Far more than the widest page's line holds: a longer run of blanks would only wrap into more
// blank lines (a file of 4 MiB of tabs, into hundreds of thousands).
constexpr std::size_t kLongestBlankRun = 512;

}  // namespace

std::string QLPreviewTextPage::withBlanksAsShown(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    std::size_t column = 0, run = 0;
    for (char c : text) {
        if (c == '\t' || c == ' ') {
            const std::size_t spaces = c == '\t' ? 8 - column % 8 : 1;
            const std::size_t shown = std::min(spaces, kLongestBlankRun - run);
            out.append(shown, ' ');
            column += shown;
            run += shown;
            continue;
        }
        run = 0;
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
    page->setText(withBlanksAsShown(text));
    return page;
}
