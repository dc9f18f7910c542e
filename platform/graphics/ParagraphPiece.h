#pragma once

// A piece of laid-out text as ParagraphLayout keeps it: a section (a paragraph, or a stretch of
// a long one), or some whole lines of a long one, or text not laid out yet. Offsets are bytes of the UTF-8 text; sizes are
// pango units.

#include <cstddef>
#include <cstdint>

// How a piece is first laid out: in how many bytes, whether the line before it broke inside a
// word (which likely goes on), and whether such lines have held different numbers of bytes
// (letters of different widths).
struct PieceTry {
    std::size_t bytes = 0;
    bool insideWord = false;
    bool uneven = false;
};

struct ParagraphPiece {
    enum class State : std::uint8_t {
        // Laid out where it stands: its lines are those of the whole text.
        Exact,
        // Laid out once from its start, and the text it was laid out from is unchanged, but a
        // change before it may have moved where its first line starts: its lines hold if an
        // earlier piece, laid out again, ends where it starts.
        Unconfirmed,
        // Not laid out: its start is the start of a line, its height a guess. It may hold many
        // sections, or the rest of one.
        Estimated,
    };

    std::size_t start = 0;        // byte of its first character
    std::size_t length = 0;       // bytes, without the break; an Estimated piece's, all of its bytes
    std::size_t breakLength = 0;  // bytes of the paragraph break after it; 0 for the text's last,
                                  // for a piece its section goes on from, for the last of a
                                  // stretch, and when Estimated
    bool continued = false;       // the next piece goes on with its section
    // Bytes laid out to make it, from its start: its own and, when continued, what follows
    // them, which decided where its last line ends. Drawing lays out the same and shows only
    // its own lines.
    std::size_t laidOut = 0;
    PieceTry next = {};           // continued: how the next piece is first laid out
    std::int64_t top = 0;         // from the top of the text
    std::int64_t height = 0;
    int right = 0;                // right end of its widest line
    State state = State::Exact;
    // Estimated since the text came and never laid out: a section first reached there is laid
    // out to its end, so that scrolling through it afterwards costs only drawing.
    bool fresh = false;

    std::size_t end() const { return start + length + breakLength; }
    bool exact() const { return state == State::Exact; }
};
