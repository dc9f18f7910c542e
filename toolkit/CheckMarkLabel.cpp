/*
 * Takes row colours and font from the theme at construction; setChecked changes the flag and the
 * shown box together.
 */
#include "toolkit/CheckMarkLabel.h"

#include "toolkit/ThemedLabelStyle.h"

CheckMarkLabel::CheckMarkLabel(CGRect frame) : UILabel(frame) {
    setTag(5000);
    setTextAlignment(NSTextAlignment::Left);
    if (ThemePtr theme = currentTheme()) {
        setBackgroundColor(theme->MetroRowLabelBackColor());
        setTextColor(theme->MetroRowLabelForeColor());
        setFont(theme->MetroRowLabelFont());
    }
    // Applied with or without a theme.
    setAdjustsFontSizeToFitWidth(currentAutofitFont());
}

void CheckMarkLabel::setChecked(bool checked) {
    checked_ = checked;
    setText(checked ? "✅" : "⬜");
}
