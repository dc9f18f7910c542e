#pragma once

// Where the paragraphs of a text end: at LF, CR, CR LF or U+2029. Wrapping never crosses one,
// so each paragraph is laid out on its own. Offsets are bytes of the UTF-8 text.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

// The bytes of the paragraph break at i, 0 when none starts there.
inline std::size_t breakAt(const std::string& text, std::size_t i) {
    switch (text[i]) {
    case '\n': return 1;
    case '\r': return i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
    case '\xE2': return i + 2 < text.size() && text[i + 1] == '\x80' && text[i + 2] == '\xA9' ? 3 : 0;
    default: return 0;
    }
}

// The first paragraph break at or after `from` and before `limit`; `limit` when there is none.
// The bytes that may start one are looked for a block at a time, as a long paragraph has none.
inline std::size_t nextBreak(const std::string& text, std::size_t from, std::size_t limit) {
    const char* data = text.data();
    const auto first = [&](char c, std::size_t start, std::size_t end) {
        const void* found = start < end ? std::memchr(data + start, c, end - start) : nullptr;
        return found ? std::size_t(static_cast<const char*>(found) - data) : end;
    };
    const std::size_t end = first('\r', from, first('\n', from, limit));
    for (std::size_t i = first('\xE2', from, end); i < end; i = first('\xE2', i + 1, end))
        if (breakAt(text, i) != 0) return i;
    return end;
}

// Whether a paragraph starts at i: the text's start, or right after a break (not between the CR
// and the LF of one).
inline bool startsParagraph(const std::string& text, std::size_t i) {
    if (i == 0) return true;
    if (i < text.size() && text[i] == '\n' && text[i - 1] == '\r') return false;
    const char before = text[i - 1];
    if (before == '\n' || before == '\r') return true;
    return i >= 3 && before == '\xA9' && text[i - 2] == '\x80' && text[i - 3] == '\xE2';
}

// The start of the paragraph that holds byte i: the last paragraph start at or before it, and
// not before `floor`. The bytes that may end a break are looked for from i back, a block at a
// time.
inline std::size_t paragraphStartBefore(const std::string& text, std::size_t i, std::size_t floor) {
    if (i <= floor) return i;
    const char* data = text.data();
    // One past the last c in [floor, end), else floor.
    const auto after = [&](char c, std::size_t end) {
        const void* found = end > floor ? memrchr(data + floor, c, end - floor) : nullptr;
        return found ? std::size_t(static_cast<const char*>(found) - data) + 1 : floor;
    };
    // Not between the CR and the LF of a break.
    std::size_t start = std::max(after('\n', i), after('\r', i < text.size() && text[i] == '\n' ? i - 1 : i));
    // After a U+2029 later than those.
    for (std::size_t end = i;;) {
        const std::size_t next = after('\xA9', end);
        if (next <= start) return start;
        if (next >= 3 && text[next - 3] == '\xE2' && text[next - 2] == '\x80') return next;
        end = next - 1;
    }
}
