#include "foundation/ShownText.h"

std::string shownText(std::string text, std::size_t limit) {
    // A text of no more bytes than the limit has no more characters either.
    if (text.size() <= limit) return text;
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Count the first byte of each character: continuation bytes are 10xxxxxx.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (characters++ < limit) continue;
        text.resize(i);
        return text + "…";
    }
    return text;
}
