#pragma once

// A cell's text as the report's page shows it, in a cell whose white space is kept as it is
// (pre-wrap) and that wraps anywhere it must (the page lays it out as one paragraph, see
// HTMLCellText): escaped for the page; line ends (CR LF, CR, LF) as line breaks; a tab as the
// spaces to the next stop of four characters; a NUL or other control character as U+FFFD, the
// replacement character, so that nothing of the text is dropped unseen. Runs of spaces, and
// words wider than the column, wrap inside the column instead of widening it and pushing the
// columns after it off the page.

#include <string>
#include <string_view>

class ReportCellMarkup {
public:
    static constexpr int kTabStop = 4;

    // The markup of the text, appended to `out`.
    static void append(std::string& out, std::string_view text);
    static std::string markup(std::string_view text) {
        std::string out;
        append(out, text);
        return out;
    }

    // The text as the cell shows it, before escaping: line ends, tabs and control characters
    // replaced as above.
    static std::string shownText(std::string_view text);
};
