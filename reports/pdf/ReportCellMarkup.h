#pragma once

// A cell's text as the report's page shows it, in a cell whose white space is kept as it is
// (pre-wrap): escaped for the page; line ends (CR LF, CR, LF) as line breaks; a tab as the
// spaces to the next stop of four characters; a NUL or other control character as U+FFFD, the
// replacement character, so that nothing of the text is dropped unseen. A run without spaces
// wider than the column (an address, a path) gets break opportunities where it reaches the
// column's edge, never inside a character's combining marks, so it wraps inside its own
// column instead of widening it and pushing the columns after it off the page.
//
// Widths are measured with the report's font, DejaVu Sans, only for runs that might not fit.

#include <string>
#include <string_view>

class ReportCellMarkup {
public:
    static constexpr int kTabStop = 4;

    // The font size of the cells, in points.
    explicit ReportCellMarkup(double fontSize) : fontSize_(fontSize) {}

    // The markup of the text in a column `width` points wide, appended to `out`.
    void append(std::string& out, std::string_view text, double width) const;
    std::string markup(std::string_view text, double width) const {
        std::string out;
        append(out, text, width);
        return out;
    }

    // The text as the cell shows it, before escaping: line ends, tabs and control characters
    // replaced as above.
    static std::string shownText(std::string_view text);

private:
    // Appends one run without spaces, broken where it would pass the width.
    void appendRun(std::string& out, std::string_view run, double width) const;
    double widthOf(std::string_view text) const;

    double fontSize_;
};
