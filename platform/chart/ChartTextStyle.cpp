/*
 * Turns a chart text style into a single-line layout style, with fallbacks for the font and the
 * size.
 */
#include "platform/chart/ChartTextStyle.h"

#include "platform/ui/UIFont.h"

TextStyle ChartTextStyle::layoutStyle() const {
    TextStyle style;
    if (auto font = UIFont::fontWithName(fontName, fontSize)) style.font = font->description();
    else style.font.size = fontSize;
    // The negated test also sends a NaN size to 12.
    if (!(style.font.size > 0)) style.font.size = 12;
    style.color = color.cgColor();
    style.lineBreak = LineBreakMode::Clip;
    style.numberOfLines = 1;
    return style;
}
