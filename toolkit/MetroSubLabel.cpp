/*
 * Styles the second line at construction, keeping the label's defaults without a theme.
 */
#include "toolkit/MetroSubLabel.h"

#include <algorithm>

#include "toolkit/ThemedLabelStyle.h"

MetroSubLabel::MetroSubLabel(CGRect frame) : UILabel(frame) {
    setTextAlignment(NSTextAlignment::Left);
    if (ThemePtr theme = currentTheme()) {
        setBackgroundColor(theme->MetroRowLabelBackColor());
        setTextColor(theme->MetroRowSubLabelColor());
        setFont(theme->RowLabelFont());
    }
    // The floor is 9 points: an 18-point font gives 0.5.
    setMinimumScaleFactor(9.0 / std::max(1.0, font().pointSize()));
    setAdjustsFontSizeToFitWidth(currentAutofitFont());
}
