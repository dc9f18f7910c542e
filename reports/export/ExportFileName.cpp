#include "reports/export/ExportFileName.h"

#include "platform/foundation/UTF16.h"

namespace {

bool isControl(char16_t unit) { return unit < 0x20 || (unit >= 0x7F && unit <= 0x9F); }

// The longest start of the UTF-8 text that fits in `length` bytes without cutting a character.
std::string cutToBytes(const std::string& text, std::size_t length) {
    if (text.size() <= length) return text;
    std::size_t end = length;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

}  // namespace

std::string ExportFileName::base(const std::string& title) {
    // Through UTF-16, which also turns ill-formed bytes into U+FFFD.
    std::u16string units = utf16FromUTF8(title);
    for (char16_t& unit : units)
        if (unit == u'/' || isControl(unit)) unit = u'_';
    std::string name = utf8FromUTF16(units);
    if (name.empty() || name == "." || name == "..") return "Export";
    return name;
}

std::string ExportFileName::forTitle(const std::string& title, const std::string& extension) {
    const std::string suffix = "." + extension;
    const std::size_t room = suffix.size() < maximumLength ? maximumLength - suffix.size() : 0;
    return cutToBytes(base(title), room) + suffix;
}
