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

std::string RowLabel::drawnText() const {
    if (attributedText()) return UILabel::drawnText();
    const std::string& full = text();
    const std::size_t end = full.find_first_of("\r\n");
    if (end == std::string::npos) return full;
    // The first line, marked as cut when more follows.
    std::string first = full.substr(0, end);
    if (full.find_first_not_of("\r\n \t", end) != std::string::npos) first += "\u2026";
    return first;
}
