/*
 * Styles the label once, at construction; without a theme UILabel's defaults stay.
 */
#include "toolkit/BLabel.h"

#include "toolkit/ThemedLabelStyle.h"

BLabel::BLabel(CGRect frame) : UILabel(frame) {
    if (ThemePtr theme = currentTheme()) {
        setTextColor(theme->labelColor());
        setFont(theme->labelFont());
    }
}
