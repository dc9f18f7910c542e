#pragma once

// Conversions between RGB and the HSB, CMYK and HSP models, single-number measures of a
// colour, adjusted copies, orderings and distances between two colours, channel arithmetic
// and colour schemes. A colour is never changed: each operation answers a new one. The
// read-outs they use (red, hue, alpha, luminance, ...) and their assertions are those of
// UIColor+Extras.h.

#include <array>
#include <optional>
#include <vector>

#include "platform/ui/UIColor.h"

// HSV to RGB with the hue in degrees (0...360); a hue outside that range gives black. Any
// output may be null.
void hue(double hue, double saturation, double brightness, double* toRed, double* green, double* blue);
// RGB to HSV with the hue in degrees.
void red(double red, double green, double blue, double* toHue, double* saturation, double* brightness);
UIColor colorWithCyan(double cyan, double magenta, double yellow, double black);

// CMYK of the colour; black gives c = m = y = 0 and k = 1. Any output may be null.
void toC(const UIColor& color, double* c, double* toM, double* toY, double* toK);
double cyanChannel(const UIColor& color);
double magentaChannel(const UIColor& color);
double yellowChannel(const UIColor& color);
double blackChannel(const UIColor& color);
// c, m, y, k.
std::array<double, 4> cmyk(const UIColor& color);

// Hue, saturation and perceived brightness; with an output missing it complains on the
// error stream and writes nothing.
void RGBtoHSP(double r, double g, double b, double* h, double* s, double* p);
double perceivedBrightness(const UIColor& color);

// (|r - g| + |g - b| + |b - r|) / 2.
double colorfulness(const UIColor& color);
// 1 at the warm point of the hue circle (yellow), 0 half a turn away.
double warmth(const UIColor& color);
// A monochrome colour of the colour's luminance and alpha.
UIColor colorByLuminanceMapping(const UIColor& color);

// The colour rebuilt from hue, saturation, brightness and alpha with one of them changed.
UIColor colorWithHue(const UIColor& color, double hue);
UIColor colorWithSaturation(const UIColor& color, double saturation);
UIColor colorWithBrightness(const UIColor& color, double brightness);
UIColor adjustHue(const UIColor& color, double amount);
UIColor adjustSaturation(const UIColor& color, double amount);
UIColor adjustBrightness(const UIColor& color, double amount);
// A positive amount moves the hue away from the warm point.
UIColor adjustWarmth(const UIColor& color, double amount);

// The platform's ordering: -1 ascending, 0 same, 1 descending. Hue and saturation compare
// the other colour's value with the receiver's (the reverse sense).
int compareWarmth(const UIColor& color, const UIColor& other);
int compareColorfulness(const UIColor& color, const UIColor& other);
int compareBrightness(const UIColor& color, const UIColor& other);
int compareHue(const UIColor& color, const UIColor& other);
int compareSaturation(const UIColor& color, const UIColor& other);

double luminanceDistanceFrom(const UIColor& color, const UIColor& other);
// No wrap-around: hues 0.05 and 0.95 are 0.9 apart.
double hueDistanceFrom(const UIColor& color, const UIColor& other);
double hsDistanceFrom(const UIColor& color, const UIColor& other);
// Euclidean distance of red, green and blue.
double distanceFrom(const UIColor& color, const UIColor& other);
// Closer than 2^-23 in RGB; alpha is not compared.
bool isEqualToColor(const UIColor& color, const UIColor& other);

// Per channel, alpha included. Multiplying and adding clamp to 0...1; lightening and
// darkening take the larger or smaller value. Nothing when a colour has no RGB components.
std::optional<UIColor> colorByMultiplyingByRed(const UIColor& color, double red, double green, double blue, double alpha);
std::optional<UIColor> colorByAddingRed(const UIColor& color, double red, double green, double blue, double alpha);
std::optional<UIColor> colorByLighteningToRed(const UIColor& color, double red, double green, double blue, double alpha);
std::optional<UIColor> colorByDarkeningToRed(const UIColor& color, double red, double green, double blue, double alpha);
// The same with one value for red, green and blue and the colour's own alpha as argument.
std::optional<UIColor> colorByMultiplyingBy(const UIColor& color, double f);
std::optional<UIColor> colorByAdding(const UIColor& color, double f);
std::optional<UIColor> colorByLighteningTo(const UIColor& color, double f);
std::optional<UIColor> colorByDarkeningTo(const UIColor& color, double f);
std::optional<UIColor> colorByMultiplyingByColor(const UIColor& color, const UIColor& other);
std::optional<UIColor> colorByAddingColor(const UIColor& color, const UIColor& other);
std::optional<UIColor> colorByLighteningToColor(const UIColor& color, const UIColor& other);
std::optional<UIColor> colorByDarkeningToColor(const UIColor& color, const UIColor& other);
// own + f (other - own) per channel, unclamped (a fraction past 1 extrapolates).
std::optional<UIColor> colorByInterpolatingToColor(const UIColor& color, const UIColor& other, double byFraction);

// Black for a colour of luminance above 0.5, else white.
UIColor contrastingColor(const UIColor& color);
// Half a turn round the hue circle; a fully transparent colour gives an opaque one.
UIColor complementaryColor(const UIColor& color);
// The two colours 120 degrees either side.
std::vector<UIColor> triadicColors(const UIColor& color);
// 2 n colours: +1 step, -1 step, +2 steps, -2 steps, ... (degrees); each keeps the colour's
// saturation, brightness and alpha.
std::vector<UIColor> analogousColorsWithStepAngle(const UIColor& color, double stepAngle, int pairCount);
// Opposite the middle of the shorter arc between the two hues, with the mean saturation,
// brightness and alpha (a mean alpha below 0.005 becomes 1).
UIColor midpointColorWithColor(const UIColor& color, const UIColor& other);
