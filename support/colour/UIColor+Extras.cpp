/*
 * Reads a colour's model, components, luminance, bytes and text forms, and draws random colours.
 * colorSpaceModel turns the colour's own model into a platform number, and the component read-outs
 * branch on that number after an assertion has turned unsuitable colours away. Fractions come out
 * unclamped; the byte read-outs pass them through lowByte, and hexStringValue prints those bytes,
 * while rgbHex clamps and rounds for itself. The random operations share the C library's
 * generator, which each of them seeds on its first use.
 */
#include "support/colour/UIColor+Extras.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/foundation/NSAssert.h"

namespace {

// Truncates toward zero and keeps the low byte, as an integer conversion would; a value that
// is not a number or out of every integer's range gives 0 instead of undefined behaviour.
std::uint8_t lowByte(double fraction) {
    // A fraction of 0.5 gives 127.5 and so 127; -0.1 gives -25.5, truncated to -25.
    double whole = std::trunc(fraction * 255);
    // Infinity and not-a-number must leave here, since fmod would turn infinity into not-a-number
    // and converting that to an integer is undefined. Huge finite values need no test: from 2^60
    // up each double is a multiple of 256, so the remainder is 0.
    if (!std::isfinite(whole)) return 0;
    double low = std::fmod(whole, 256.0);
    // fmod keeps the sign of its first argument, so -25 has to be moved up to 231, the low byte of
    // -25 in two's complement.
    if (low < 0) low += 256;
    return std::uint8_t(low);
}

std::string fixed4(double value) {
    char buffer[64];
    // to_chars ignores the locale, so the separator stays a point, which colorWithString needs to
    // read the text back. It writes no terminator; result.ptr marks the end.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 4);
    return std::string(buffer, result.ptr);
}

void requireRGB(const UIColor& color, const char* message) { NSAssert(canProvideRGBComponents(color), message); }

double whiteLevel(const UIColor& color) {
    double w = 0;
    color.getWhite(&w, nullptr);
    return w;
}

// One of red, green or blue by the colour's model.
double channel(const UIColor& color, int index, const char* message) {
    // Asserting first keeps pattern and unknown colours out of the switch, so its default answers
    // 0 just in case NSAssert returns.
    requireRGB(color, message);
    switch (colorSpaceModel(color)) {
    case kCGColorSpaceModelRGB: {
        double c[3] = {0, 0, 0};
        color.getRed(&c[0], &c[1], &c[2], nullptr);
        return c[index];
    }
    case kCGColorSpaceModelMonochrome: return whiteLevel(color);
    default: return 0;
    }
}

// index 0, 1, 2 picks hue, saturation or brightness. A monochrome colour is answered without
// conversion: white level 0.5 reads as saturation 0.5, not the 0 that converting a grey would
// give.
double hsb(const UIColor& color, int index, const char* message) {
    requireRGB(color, message);
    switch (colorSpaceModel(color)) {
    case kCGColorSpaceModelRGB: {
        double c[3] = {0, 0, 0};
        color.getHue(&c[0], &c[1], &c[2], nullptr);
        return c[index];
    }
    case kCGColorSpaceModelMonochrome: return whiteLevel(color);
    default: return 0;
    }
}

// random() over its whole range, 0 to 2^31 - 1, as a fraction in [0, 1].
double draw() { return double(random()) / 2147483647.0; }

// Each random-colour operation seeds the shared generator on its own first call.
void seedOnce(bool& seeded) {
    if (seeded) return;
    seeded = true;
    srandom(unsigned(time(nullptr)));
}

bool randomSeeded = false;
bool darkSeeded = false;
bool lightSeeded = false;

}  // namespace

int colorSpaceModel(const UIColor& color) {
    switch (color.model()) {
    case UIColor::Model::RGB: return kCGColorSpaceModelRGB;
    case UIColor::Model::Monochrome: return kCGColorSpaceModelMonochrome;
    case UIColor::Model::Pattern: return kCGColorSpaceModelPattern;
    }
    // Reached for a model value outside the enumerators. With no default label in the switch, a
    // compiler can still warn when a new enumerator is left out.
    return kCGColorSpaceModelUnknown;
}

// Takes a plain number, so it also names models that colorSpaceModel does not produce, such as
// CMYK, Lab, DeviceN and Indexed.
std::string colorSpaceString(int model) {
    switch (model) {
    case kCGColorSpaceModelUnknown: return "kCGColorSpaceModelUnknown";
    case kCGColorSpaceModelMonochrome: return "kCGColorSpaceModelMonochrome";
    case kCGColorSpaceModelRGB: return "kCGColorSpaceModelRGB";
    case kCGColorSpaceModelCMYK: return "kCGColorSpaceModelCMYK";
    case kCGColorSpaceModelLab: return "kCGColorSpaceModelLab";
    case kCGColorSpaceModelDeviceN: return "kCGColorSpaceModelDeviceN";
    case kCGColorSpaceModelIndexed: return "kCGColorSpaceModelIndexed";
    case kCGColorSpaceModelPattern: return "kCGColorSpaceModelPattern";
    default: return "Not a valid color space";
    }
}

std::string colorSpaceString(const UIColor& color) { return colorSpaceString(colorSpaceModel(color)); }

// Relies on monochrome and RGB being model numbers 0 and 1; pattern and the other models lie above
// them.
bool canProvideRGBComponents(const UIColor& color) {
    // Unsigned, so that the unknown model -1 is not taken for monochrome or RGB.
    return unsigned(colorSpaceModel(color)) < 2;
}

bool usesMonochromeColorspace(const UIColor& color) { return colorSpaceModel(color) == kCGColorSpaceModelMonochrome; }
bool usesRGBColorspace(const UIColor& color) { return colorSpaceModel(color) == kCGColorSpaceModelRGB; }

double red(const UIColor& color) { return channel(color, 0, "Must be an RGB color to use -red"); }
double green(const UIColor& color) { return channel(color, 1, "Must be an RGB color to use -green"); }
double blue(const UIColor& color) { return channel(color, 2, "Must be an RGB color to use -blue"); }

// Each model has its own getter, and the outputs that are not wanted are passed as null.
double alpha(const UIColor& color) {
    requireRGB(color, "Must be an RGB color to use -alpha");
    double a = 0;
    switch (colorSpaceModel(color)) {
    case kCGColorSpaceModelRGB: color.getRed(nullptr, nullptr, nullptr, &a); break;
    case kCGColorSpaceModelMonochrome: color.getWhite(nullptr, &a); break;
    default: break;
    }
    return a;
}

double hue(const UIColor& color) { return hsb(color, 0, "Must be an RGB color to use -hue"); }
double saturation(const UIColor& color) { return hsb(color, 1, "Must be an RGB color to use -saturation"); }
double brightness(const UIColor& color) { return hsb(color, 2, "Must be an RGB color to use -brightness"); }

// Stricter than the other read-outs: an RGB colour is refused even when its three channels are
// equal.
double white(const UIColor& color) {
    NSAssert(usesMonochromeColorspace(color), "Must be a Monochrome color to use -white");
    return whiteLevel(color);
}

double premultipliedRed(const UIColor& color) { return red(color) * alpha(color); }
double premultipliedGreen(const UIColor& color) { return green(color) * alpha(color); }
double premultipliedBlue(const UIColor& color) { return blue(color) * alpha(color); }

double luminance(const UIColor& color) {
    requireRGB(color, "Must be a RGB color to use -luminance");
    double r, g, b;
    if (!color.getRed(&r, &g, &b, nullptr)) return 0;
    // The weights sum to about 1, so white gives about 1 and pure green about 0.7152. They apply
    // to the stored components directly, with no gamma step. Dropping the float casts would shift
    // results in the last digits.
    return double(0.2126f) * r + double(0.7152f) * g + double(0.0722f) * b;
}

std::uint8_t redByte(const UIColor& color) { return lowByte(red(color)); }
std::uint8_t greenByte(const UIColor& color) { return lowByte(green(color)); }
std::uint8_t blueByte(const UIColor& color) { return lowByte(blue(color)); }
std::uint8_t alphaByte(const UIColor& color) { return lowByte(alpha(color)); }
std::uint8_t whiteByte(const UIColor& color) { return lowByte(white(color)); }

Bytes colorBytes(const UIColor& color) {
    return {alphaByte(color), redByte(color), greenByte(color), blueByte(color)};
}

Bytes premultipledColorBytes(const UIColor& color) {
    // Multiplication comes before the single truncation: red 0.5 with alpha 0.5 gives 0.25, then
    // 63.75, then byte 63.
    return {lowByte(alpha(color)), lowByte(premultipliedRed(color)), lowByte(premultipliedGreen(color)),
            lowByte(premultipliedBlue(color))};
}

std::optional<std::array<double, 4>> arrayFromRGBAComponents(const UIColor& color) {
    requireRGB(color, "Must be an RGB color to use -arrayFromRGBAComponents");
    std::array<double, 4> c{};
    if (!color.getRed(&c[0], &c[1], &c[2], &c[3])) return std::nullopt;
    return c;
}

std::uint32_t rgbHex(const UIColor& color) {
    requireRGB(color, "Must be a RGB color to use -rgbHex");
    double r, g, b;
    if (!color.getRed(&r, &g, &b, nullptr)) return 0;
    auto byte = [](double c) -> std::uint32_t {
        // std::clamp lets not-a-number through, and lround has no defined result for it, so it is
        // tested first.
        if (std::isnan(c)) return 0;
        return std::uint32_t(std::lround(float(std::clamp(c, 0.0, 1.0) * 255)));
    };
    // Rounding makes this differ from the truncated bytes: (1, 0.5, 0) gives 0xFF8000 here and
    // "FF7F00" from hexStringValue.
    return (byte(r) << 16) | (byte(g) << 8) | byte(b);
}

std::optional<std::string> hexStringValue(const UIColor& color) {
    requireRGB(color, "Must be an RGB color to use -hexStringValue");
    // Six digits and the terminator need seven characters; a byte cannot print more than two
    // hexadecimal digits.
    char buffer[8];
    switch (colorSpaceModel(color)) {
    case kCGColorSpaceModelRGB:
        std::snprintf(buffer, sizeof buffer, "%02X%02X%02X", redByte(color), greenByte(color), blueByte(color));
        return std::string(buffer);
    case kCGColorSpaceModelMonochrome: {
        unsigned w = whiteByte(color);
        std::snprintf(buffer, sizeof buffer, "%02X%02X%02X", w, w, w);
        return std::string(buffer);
    }
    default: return std::nullopt;
    }
}

// Both forms can be read back by colorWithString, which tells them apart by the number of values:
// four for RGB, two for white and alpha. Four decimals limit the precision that survives.
std::optional<std::string> stringValue(const UIColor& color) {
    requireRGB(color, "Must be an RGB color to use -stringValue");
    switch (colorSpaceModel(color)) {
    case kCGColorSpaceModelRGB:
        return "{" + fixed4(red(color)) + ", " + fixed4(green(color)) + ", " + fixed4(blue(color)) + ", " +
               fixed4(alpha(color)) + "}";
    case kCGColorSpaceModelMonochrome: return "{" + fixed4(white(color)) + ", " + fixed4(alpha(color)) + "}";
    default: return std::nullopt;
    }
}

UIColor randomColor() {
    seedOnce(randomSeeded);
    // Separate declarations fix the drawing order as red, green, blue; calls placed directly in
    // the argument list could run in another order.
    double r = draw(), g = draw(), b = draw();
    return UIColor::colorWithRed(r, g, b, 1);
}

UIColor randomDarkColor(double x) {
    seedOnce(darkSeeded);
    // Scaling keeps the draw's proportion: with x = 0.5 a draw of 0.8 gives 0.4.
    double r = draw() * x, g = draw() * x, b = draw() * x;
    return UIColor::colorWithRed(r, g, b, 1);
}

UIColor randomLightColor(double x) {
    seedOnce(lightSeeded);
    // The draw is scaled to a band of width x and lifted so that the band ends at 1: with x = 0.25
    // a draw of 0.8 gives 0.75 + 0.2 = 0.95.
    double r = (1 - x) + draw() * x, g = (1 - x) + draw() * x, b = (1 - x) + draw() * x;
    return UIColor::colorWithRed(r, g, b, 1);
}
