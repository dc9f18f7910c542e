#include "toolkit/RowHeaderLabel.h"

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

CALayerPtr RowHeaderLabel::makeLayer() const { return std::make_shared<SelectiveBordersLayer>(); }
