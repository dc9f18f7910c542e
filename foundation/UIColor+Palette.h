#pragma once

// The palette's colours as the interface's colour objects, and the palette's lighter and
// darker shades for any colour that has them.

#include <optional>

#include "foundation/ColorPalette.h"
#include "platform/ui/UIColor.h"

// An RGB colour of the components.
UIColor colorFromComponents(const ColorComponents& components);
// The RGB components of a colour; std::nullopt for a pattern colour.
std::optional<ColorComponents> componentsOfColor(const UIColor& color);

// 1.3 times the brightness (at most 1.0) or 0.7 times, with the same hue, saturation and
// alpha; std::nullopt for a colour without a hue-saturation-brightness form (a pattern).
std::optional<UIColor> lighterColor(const UIColor& color);
std::optional<UIColor> darkerColor(const UIColor& color);
