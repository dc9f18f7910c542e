#pragma once

// Colours built from outside data: the text forms of UIColor+Extras.h read back, a packed
// 0xRRGGBB number, a black-body temperature in kelvin (and the nearest temperature of a
// colour); and a picture of a colour wheel.

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/foundation/Value.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UIImage.h"

// "{r, g, b, a}" gives an RGB colour, "{w, a}" a monochrome one; white space around the
// items is allowed; anything else (another count, text after the brace) gives nothing.
std::optional<UIColor> colorWithString(std::string_view string);
// Bits 16-23 red, 8-15 green, 0-7 blue; the top byte is ignored.
UIColor colorWithRGBHex(std::uint32_t hex);
// An optional "#" or "0x", then hexadecimal digits up to the first other character (eight
// digits keep only the low six: 11223344 is 223344; "F00" is 0x000F00). Nothing without a
// digit.
std::optional<UIColor> colorWithHexString(std::string_view string);

// The colour of a black body at that temperature; outside 1000...40000 K it warns on the
// error stream and answers all the same.
UIColor colorWithKelvin(double kelvin);
// Hex string (hexStringValue form) to the lowest whole temperature, in steps of 100 K from
// 1000 to 40000, that gives it. Built once.
const Dictionary& kelvinDictionary();
// The temperature of the table entry nearest to the colour.
double colorTemperature(const UIColor& color);

// Six rings of twelve hue segments, saturation growing outwards, on a transparent square of
// size points at the screen's scale; border adds a black circle round it.
UIImagePtr colorWheelOfSize(double size, bool border);
