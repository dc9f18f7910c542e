#pragma once

// A long text that is hard to lay out, the same bytes each time: letters and digits with no
// place to break a line between them, as a minified script or a base64 blob without its
// slashes; with `words`, a blank every sixth byte, the same letters as five-letter words.

#include <cstddef>
#include <string>

inline std::string longText(std::size_t bytes, bool words) {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string text(bytes, ' ');
    unsigned state = 12345;
    for (std::size_t i = 0; i < bytes; ++i) {
        state = state * 1103515245 + 12345;
        if (!words || i % 6 != 5) text[i] = letters[(state >> 16) % 62];
    }
    return text;
}
