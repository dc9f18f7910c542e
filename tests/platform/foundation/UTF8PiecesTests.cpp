// Long text cut into pieces of a bounded size for laying out: no piece ends inside a character.

#include <gtest/gtest.h>

#include <string>

#include "platform/foundation/UTF8.h"

namespace {

TEST(UTF8Pieces, APieceEndsWhereACharacterStartsAndNeverHoldsMoreThanAsked) {
    const std::string text = "ab\xC3\xA9" "c\xF0\x9F\x98\x80" "d";  // a, b, é (2 bytes), c, an emoji (4), d
    struct Case {
        const char* name;
        std::string text;
        std::size_t from, maxBytes, end;
    } cases[] = {
        {"the rest fits", text, 0, 20, text.size()},
        {"the rest fits exactly", text, 3, text.size() - 3, text.size()},
        {"cut between ASCII letters", text, 0, 2, 2},
        {"cut inside a two-byte character: before it", text, 0, 3, 2},
        {"cut right after it", text, 0, 4, 4},
        {"cut inside an emoji: before it", text, 4, 4, 5},
        {"from past the end", text, 20, 4, text.size()},
        {"bytes that start no character are cut all the same", std::string(10, '\x80'), 0, 4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pieceEnd(c.text, c.from, c.maxBytes), c.end);
    }
}

}  // namespace
