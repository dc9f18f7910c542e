/*
 * Turns interface colours into palette components and back; a shade is made by splitting the
 * colour, letting ColorPalette adjust the components and building a colour from the result.
 */
#include "foundation/UIColor+Palette.h"

UIColor colorFromComponents(const ColorComponents& c) { return UIColor::colorWithRed(c.red, c.green, c.blue, c.alpha); }

std::optional<ColorComponents> componentsOfColor(const UIColor& color) {
    ColorComponents c;
    if (!color.getRed(&c.red, &c.green, &c.blue, &c.alpha)) return std::nullopt;
    return c;
}

std::optional<UIColor> lighterColor(const UIColor& color) {
    auto components = componentsOfColor(color);
    // A colour that cannot be split has nothing to shade, so the empty result is passed on.
    if (!components) return std::nullopt;
    return colorFromComponents(ColorPalette::lighterColor(*components));
}

std::optional<UIColor> darkerColor(const UIColor& color) {
    auto components = componentsOfColor(color);
    if (!components) return std::nullopt;
    return colorFromComponents(ColorPalette::darkerColor(*components));
}
