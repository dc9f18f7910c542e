#include "toolkit/RowLabel.h"

#include "toolkit/ThemedLabelStyle.h"

RowLabel::RowLabel(CGRect frame) : UILabel(frame) {
    setTextAlignment(NSTextAlignment::Left);
    if (ThemePtr theme = currentTheme()) {
        setBackgroundColor(theme->RowLabelBackColor());
        setTextColor(theme->RowLabelForeColor());
        setFont(theme->RowLabelFont());
    }
}
