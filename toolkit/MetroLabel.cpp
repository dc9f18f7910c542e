/*
 * Styles the caption once, at construction; a later theme change does not reach it.
 */
#include "toolkit/MetroLabel.h"

#include <algorithm>

#include "toolkit/ThemedLabelStyle.h"

MetroLabel::MetroLabel(CGRect frame) : UILabel(frame) {
    setTag(3000);
    setTextAlignment(NSTextAlignment::Left);
    if (ThemePtr theme = currentTheme()) {
        setBackgroundColor(theme->MetroRowLabelBackColor());
        setTextColor(theme->MetroRowLabelForeColor());
        setFont(theme->MetroRowLabelFont());
    }
    // Lets text shrink to 10 points: a 20-point font gives 0.5.
    setMinimumScaleFactor(10.0 / std::max(1.0, font().pointSize()));
    setAdjustsFontSizeToFitWidth(currentAutofitFont());
}
