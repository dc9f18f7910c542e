/*
 * Styles a label from the theme present at construction and backs it with a SelectiveBordersLayer,
 * which strokes the bottom edge.
 */
#include "toolkit/RowHeaderLabel.h"

#include "toolkit/RowLabel.h"
#include "toolkit/SelectiveBordersLayer.h"
#include "toolkit/ThemedLabelStyle.h"
#include "toolkit/UIView+SelectiveBorders.h"

RowHeaderLabel::RowHeaderLabel(CGRect frame) : UILabel(frame) {
    setTextAlignment(NSTextAlignment::Left);
    if (ThemePtr theme = currentTheme()) {
        setBackgroundColor(theme->RowLabelHeaderBackColor());
        setTextColor(theme->RowLabelHeaderForeColor());
        setFont(theme->RowLabelHeaderFont());
        setSelectiveBordersColor(*this, theme->RowBorderColor());
        setSelectiveBordersWidth(*this, theme->RowBorderWidth());
    }
    setSelectiveBorderFlag(*this, 8);
}

CGRect RowHeaderLabel::textRectForBounds(CGRect bounds) const {
    // Uses RowLabel's own padding, so header and cells stay aligned if it changes: bounds 100 wide
    // leave the text 92, starting 4 in.
    return UIEdgeInsetsInsetRect(bounds, UIEdgeInsets{0, RowLabel::horizontalPadding, 0, RowLabel::horizontalPadding});
}

CALayerPtr RowHeaderLabel::makeLayer() const { return std::make_shared<SelectiveBordersLayer>(); }
