#pragma once

// What a colour holds: its colour-space model, its components as fractions and as bytes, its
// relative luminance, its text forms, and random colours.
//
// Every read-out first checks that the colour can answer it (an RGB or a monochrome colour;
// white needs a monochrome one) and raises NSInternalInconsistencyException with a message
// such as "Must be an RGB color to use -red" when it cannot.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/graphics/CGColorSpace.h"
#include "platform/ui/UIColor.h"

int colorSpaceModel(const UIColor& color);
// "kCGColorSpaceModelRGB" and the like; "Not a valid color space" for a number outside them.
std::string colorSpaceString(int model);
std::string colorSpaceString(const UIColor& color);
// Monochrome or RGB.
bool canProvideRGBComponents(const UIColor& color);
bool usesMonochromeColorspace(const UIColor& color);
bool usesRGBColorspace(const UIColor& color);

// Components as fractions, unclamped. A monochrome colour answers its white level for red,
// green and blue, and also for hue, saturation and brightness.
double red(const UIColor& color);
double green(const UIColor& color);
double blue(const UIColor& color);
double alpha(const UIColor& color);
double hue(const UIColor& color);
double saturation(const UIColor& color);
double brightness(const UIColor& color);
double white(const UIColor& color);
double premultipliedRed(const UIColor& color);
double premultipliedGreen(const UIColor& color);
double premultipliedBlue(const UIColor& color);

// 0.2126 R + 0.7152 G + 0.0722 B with the weights in single precision; alpha plays no part.
double luminance(const UIColor& color);

// The component times 255, truncated toward zero and reduced to its low eight bits (1.5 gives
// 126); not clamped, unlike rgbHex.
std::uint8_t redByte(const UIColor& color);
std::uint8_t greenByte(const UIColor& color);
std::uint8_t blueByte(const UIColor& color);
std::uint8_t alphaByte(const UIColor& color);
std::uint8_t whiteByte(const UIColor& color);
// Alpha, red, green, blue.
Bytes colorBytes(const UIColor& color);
// Alpha, then red, green and blue multiplied by alpha.
Bytes premultipledColorBytes(const UIColor& color);
// Red, green, blue, alpha; nothing for a colour that has no RGB components.
std::optional<std::array<double, 4>> arrayFromRGBAComponents(const UIColor& color);
// 0xRRGGBB from the components clamped to 0...1 and rounded (0.5 gives 0x80).
std::uint32_t rgbHex(const UIColor& color);

// "FF7F00" (six upper-case digits from the truncated bytes, no "#"); nothing for a colour
// that is neither RGB nor monochrome.
std::optional<std::string> hexStringValue(const UIColor& color);
// "{1.0000, 0.5000, 0.0000, 1.0000}" for an RGB colour, "{0.5000, 1.0000}" (white, alpha) for a
// monochrome one.
std::optional<std::string> stringValue(const UIColor& color);

// Opaque colours drawn from the C library's random() (seeded with the time by the first call
// of each of the three). Dark: each channel within [0, x]; light: within [1 - x, 1].
UIColor randomColor();
UIColor randomDarkColor(double x);
UIColor randomLightColor(double x);
