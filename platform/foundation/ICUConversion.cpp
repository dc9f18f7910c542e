#include "platform/foundation/ICUConversion.h"

// Appends the converted text to an empty string; unpaired surrogates become U+FFFD.
std::string utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}
