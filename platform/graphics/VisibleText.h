#pragma once

// A text laid out as far as a box can show it: a type name of megabytes in a one-line label
// is shaped only as far as the line reaches, not to its end. What a box shows of a long text
// is the start of its paragraphs, each as far as the box's lines take it (and, where the last
// line is cut at its start or middle, the end of that paragraph), no more lines than the box
// holds, and none wider or taller than any view shows; the rest is never shaped. The layout
// then looks exactly as the whole text's would: the same lines, the same truncation marks,
// the same alignment.
//
// A text taller than any view shows, wrapped in as many lines as it takes, is cut after the
// lines that show and its last line ends in an ellipsis.
//
// Made and used on one thread, as TextLayout's layouts are. A long text's layout is kept for
// the next questions about the same text in the same style at the same width: a label measures,
// then draws, what it measured. The few kept on a thread go when it ends.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/TextLayout.h"

class VisibleText {
public:
    // Texts of at most this many bytes are laid out whole.
    static constexpr std::size_t kShortText = 4096;
    // The widest line and the tallest text laid out, in points: many screens of text, and
    // short of what pango's units and cairo's surfaces hold.
    static constexpr double kWidest = 8192;
    static constexpr double kTallest = 8192;

    // The text in the style at the width (0 or less: no wrapping), as TextLayout lays it out;
    // a long one as laid out last time, when it was.
    static std::shared_ptr<const VisibleText> of(const std::string& text, const TextStyle& style, double width);

    VisibleText(const std::string& text, const TextStyle& style, double width);
    ~VisibleText();
    VisibleText(const VisibleText&) = delete;
    VisibleText& operator=(const VisibleText&) = delete;

    PangoLayout* layout() const { return layout_; }
    // The lines that count, as TextStyle::numberOfLines: the style's, or for a text cut
    // short of its lines, those that show.
    int numberOfLines() const { return numberOfLines_; }
    // The byte of the whole text that a byte of the layout's text stands for.
    std::size_t wholeIndex(std::size_t index) const;
    // How much of the text the layout holds, in bytes.
    std::size_t laidOutBytes() const { return laidOutBytes_; }

private:
    // Bytes of the whole text that the layout's text holds, one after the other.
    struct Segment {
        std::size_t from = 0;
        std::size_t length = 0;
    };
    struct Box;
    struct Cut;

    // What is kept of the text, with the room taken `factor` times as generously as first
    // guessed; false when nothing needs cutting.
    static bool choose(const std::string& text, const TextStyle& style, const Box& box, double factor, Cut& cut);
    // Lays out what is kept; false when it does not reach past what the box shows, and more
    // must be kept.
    bool layOutKept(const TextStyle& style, double width, const Box& box, const Cut& cut);

    PangoLayout* layout_ = nullptr;
    int numberOfLines_ = 1;
    std::vector<Segment> segments_;
    std::size_t laidOutBytes_ = 0;
};
