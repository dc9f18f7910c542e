/*
 * Styles a one-line label and shortens multi-line text before it is drawn.
 */
#include "toolkit/RowLabel.h"

#include "toolkit/ThemedLabelStyle.h"

RowLabel::RowLabel(CGRect frame) : UILabel(frame) {
    setTextAlignment(NSTextAlignment::Left);
    setNumberOfLines(1);
    setLineBreakMode(NSLineBreakMode::ByTruncatingTail);
    setClipsToBounds(true);
    if (ThemePtr theme = currentTheme()) {
        setBackgroundColor(theme->RowLabelBackColor());
        setTextColor(theme->RowLabelForeColor());
        setFont(theme->RowLabelFont());
    }
}

CGRect RowLabel::textRectForBounds(CGRect bounds) const {
    return UIEdgeInsetsInsetRect(bounds, UIEdgeInsets{0, horizontalPadding, 0, horizontalPadding});
}

const std::string& RowLabel::drawnText() const {
    // Attributed text skips the cut at the first line break.
    if (attributedText()) return UILabel::drawnText();
    const std::string& full = text();
    const std::size_t end = full.find_first_of("\r\n");
    if (end == std::string::npos) return full;
    // The first line, marked as cut when more follows.
    firstLine_.assign(full, 0, end);
    // Trailing blank lines do not count as more text: "Smith\r\nJones" is drawn as "Smith…", but
    // "Smith\n \n" as plain "Smith". The reference returned may be to firstLine_, which a later
    // call can overwrite.
    if (full.find_first_not_of("\r\n \t", end) != std::string::npos) firstLine_ += "\u2026";
    return firstLine_;
}
