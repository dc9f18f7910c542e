#pragma once

// Names of outside formats (charsets, media types, HTML tags and fonts, file extensions)
// compare without regard to ASCII case.

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

inline std::string lowercased(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}
