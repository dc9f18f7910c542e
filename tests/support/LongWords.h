#pragma once

// Texts that are hard to lay out: letters and digits with no place to break a line between
// them, as a blob of base64 without its slashes. The same seed gives the same text.

#include <cstddef>
#include <string>

inline std::string oneWord(std::size_t bytes, unsigned seed = 1) {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string text(bytes, 'x');
    for (char& c : text) {
        seed = seed * 1103515245 + 12345;
        c = letters[(seed >> 16) % 62];
    }
    return text;
}

// The same letters as five-letter words: a blank every sixth byte.
inline std::string fiveLetterWords(std::size_t bytes, unsigned seed = 1) {
    std::string text = oneWord(bytes, seed);
    for (std::size_t i = 5; i < text.size(); i += 6) text[i] = ' ';
    return text;
}
