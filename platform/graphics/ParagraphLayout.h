#pragma once

// Long text laid out paragraph by paragraph, for views that edit it. Wrapping never crosses a
// paragraph break (LF, CR, CR LF or U+2029), so each paragraph is measured on its own and
// only its size is kept; an update re-measures just the paragraphs an edit touched, found by
// comparing the new text with the last one. Positions, hit tests and drawing then look up the
// one paragraph they need, and drawing lays out only the paragraphs in view. Sizes and
// positions equal those of the whole text laid out at once by TextLayout (as many lines as it
// takes; the style's line limit does not apply).
//
// Offsets are bytes of the UTF-8 text, as TextLayout counts them. Not thread-safe: one owner.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/CGContext.h"
#include "platform/graphics/CGGeometry.h"
#include "platform/graphics/TextLayout.h"

class ParagraphLayout {
public:

    // Takes the text, style and wrapping width (above 0); cheap when nothing changed, and in
    // proportion to the changed paragraphs when only the text did.
    void update(const std::string& text, const TextStyle& style, double width);

    const std::string& text() const { return text_; }
    // The size the whole text takes, widths rounded up to whole points and at most the width.
    CGSize size() const;
    // The caret before the byte (top of its line, a line high, 2 wide); after a paragraph
    // break it starts the next line.
    CGRect caretRect(std::size_t byteOffset) const;
    // The byte of the character nearest the point, on the line under it; std::nullopt above
    // or below the text.
    std::optional<std::size_t> byteIndexAt(CGPoint point) const;
    // Draws the paragraphs that reach into the visible rect (layout coordinates), with the
    // layout's top left at the origin.
    void draw(CGContext& context, CGPoint origin, CGRect visible) const;

private:
    struct Paragraph {
        std::size_t start = 0;      // byte of its first character
        std::size_t length = 0;     // bytes, without the break
        std::size_t breakLength = 0;  // bytes of the break after it; 0 for the last
        std::int64_t top = 0;       // pango units from the top of the text
        int height = 0;             // pango units
        int right = 0;              // right end of its widest line, pango units
    };

    // A paragraph's pango layout kept for the next questions about it: an edit measures the
    // paragraph it changed, and the caret and the drawing that follow ask about that one.
    // A copy starts with none kept.
    struct Kept {
        struct Entry {
            std::size_t paragraph = 0;
            PangoLayout* layout = nullptr;  // one reference held
        };
        std::array<Entry, 2> entries;  // the most recently kept first

        Kept() = default;
        Kept(const Kept&) {}
        Kept& operator=(const Kept&) {
            clear();
            return *this;
        }
        ~Kept() { clear(); }
        void clear();
    };

    std::size_t paragraphAtByte(std::size_t byteOffset) const;
    std::size_t paragraphAtY(std::int64_t y) const;
    // The style's runs that fall in the paragraph, counted from its start.
    std::vector<TextRun> runsOf(const Paragraph& paragraph) const;
    // From the calling thread's context; the caller unrefs it.
    PangoLayout* layoutOf(const Paragraph& paragraph) const;
    // The kept layout of the paragraph, else null. The caller unrefs it.
    PangoLayout* keptLayout(std::size_t index) const;
    // The kept layout of the paragraph, else a new one, kept in place of the one kept longest
    // ago. The caller unrefs it.
    PangoLayout* layoutAt(std::size_t index) const;
    void keep(std::size_t index, PangoLayout* layout) const;
    // Splits text_[from, to) into paragraphs; `last` when the text ends there.
    void split(std::size_t from, std::size_t to, bool last, std::vector<Paragraph>& into) const;
    // Answers the layout of the last paragraph measured (the caller unrefs it), or null when
    // there is none.
    PangoLayout* measure(std::vector<Paragraph>::iterator first, std::vector<Paragraph>::iterator last);

    std::string text_;
    TextStyle style_;
    double width_ = 0;
    bool laidOut_ = false;
    std::vector<Paragraph> paragraphs_;
    mutable Kept kept_;
};
