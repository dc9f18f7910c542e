/*
 * Converts colours between RGB, HSB, CMYK and HSP, and derives, compares and combines UIColors.
 * Two hue scales meet here: the raw hue and red conversions work in degrees from 0 to 360, while
 * the functions on a UIColor use a fraction of the circle, so some scale by 360 and back. Inputs
 * are never modified; each derived colour is a new value. The channel arithmetic runs through
 * combine, which applies one small function per channel and answers nothing when a colour has no
 * RGB components.
 */
#include "support/colour/UIColor+Conversions.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/ErrorLog.h"
#include "platform/foundation/NSAssert.h"
#include "support/colour/UIColor+Extras.h"

namespace {

// The warm point of the hue circle (yellow), in single precision as the measures use it.
const double warmPoint = double(1.0f / 6.0f);

// A NaN on either side fails both tests and counts as equal.
int compareNumbers(double a, double b) {
    if (a < b) return -1;
    if (a > b) return 1;
    return 0;
}

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

void requireArithmetic(const UIColor& color) {
    NSAssert(canProvideRGBComponents(color), "Must be a RGB color to use arithmetic operations");
}

UIColor fromHSB(const UIColor& color, double h, double s, double b) {
    return UIColor::colorWithHue(h, s, b, alpha(color));
}

struct RGBA {
    double r = 0, g = 0, b = 0, a = 0;
};

std::optional<RGBA> components(const UIColor& color) {
    RGBA c;
    if (!color.getRed(&c.r, &c.g, &c.b, &c.a)) return std::nullopt;
    return c;
}

// Applies f to all four channels, alpha included, so a caller has to pick the alpha operand to
// suit f: what leaves alpha alone under max may not do so under min.
template <class Combine>
std::optional<UIColor> combine(const UIColor& color, RGBA with, Combine f) {
    requireArithmetic(color);
    auto own = components(color);
    if (!own) return std::nullopt;
    return UIColor::colorWithRed(f(own->r, with.r), f(own->g, with.g), f(own->b, with.b), f(own->a, with.a));
}

double multiply(double own, double with) { return clamp01(own * with); }
double add(double own, double with) { return clamp01(own + with); }
double lighten(double own, double with) { return std::max(own, with); }
double darken(double own, double with) { return std::min(own, with); }

// The other colour's red, green and blue with the given alpha.
template <class Combine>
std::optional<UIColor> combineWithColor(const UIColor& color, const UIColor& other, double withAlpha, Combine f) {
    requireArithmetic(color);
    auto with = components(other);
    if (!with) return std::nullopt;
    with->a = withAlpha;
    return combine(color, *with, f);
}

}  // namespace

// HSB to RGB, with hue in degrees and the rest from 0 to 1. The circle is cut into six sectors of
// 60 degrees; in each, one channel is at full brightness, one at the floor p, and one rises (t) or
// falls (q) with the fraction f. Hue 90 at full saturation and brightness gives h = 1.5, sector 1,
// f = 0.5 and so (0.5, 1, 0). Zero saturation gives grey whatever the hue, and a hue outside the
// circle gives black. Any output pointer may be null.
void hue(double hue, double saturation, double brightness, double* toRed, double* green, double* blue) {
    double r = brightness, g = brightness, b = brightness;
    if (saturation != 0) {
        double h = hue == 360 ? 0 : hue / 60;
        double i = std::floor(float(h));
        double f = h - i;
        double p = (1 - saturation) * brightness;
        double q = (1 - saturation * f) * brightness;
        double t = (1 - saturation * (1 - f)) * brightness;
        // Compared as a double so that a huge or not-a-number hue never becomes an integer.
        if (i == 0) { r = brightness; g = t; b = p; }
        else if (i == 1) { r = q; g = brightness; b = p; }
        else if (i == 2) { r = p; g = brightness; b = t; }
        else if (i == 3) { r = p; g = q; b = brightness; }
        else if (i == 4) { r = t; g = p; b = brightness; }
        else if (i == 5) { r = brightness; g = p; b = q; }
        else { r = g = b = 0; }
    }
    if (toRed) *toRed = r;
    if (green) *green = g;
    if (blue) *blue = b;
}

// RGB to HSB, the reverse of the conversion above. The largest channel picks the base of the hue
// (0, 2 or 4 sectors) and the distances of the other two from it shift the hue by up to one
// sector. For (0, 0.5, 1) blue is largest, rc = 1 and gc = 0.5, so h = 4 + 0.5 - 1 = 3.5 sectors,
// or 210 degrees. Black and greys have no hue and answer 0, which also avoids dividing by zero.
void red(double red, double green, double blue, double* toHue, double* saturation, double* brightness) {
    double max = std::max({red, green, blue}), min = std::min({red, green, blue});
    double h = 0, s = 0;
    if (max != 0) {
        s = (max - min) / max;
        if (s != 0) {
            double d = max - min;
            double rc = (max - red) / d, gc = (max - green) / d, bc = (max - blue) / d;
            if (red == max) h = bc - gc;
            else if (green == max) h = 2 + rc - bc;
            else h = 4 + gc - rc;
            h *= 60;
            // Reds leaning to blue come out negative: (1, 0, 0.5) gives -30, which becomes 330.
            if (h < 0) h += 360;
        }
    }
    if (toHue) *toHue = h;
    if (saturation) *saturation = s;
    if (brightness) *brightness = max;
}

// Each ink removes its share of the light that black leaves over, so cyan 0, magenta 0.5, yellow 1
// and black 0.5 give (0.5, 0.25, 0). The result is opaque.
UIColor colorWithCyan(double cyan, double magenta, double yellow, double black) {
    return UIColor::colorWithRed((1 - cyan) * (1 - black), (1 - magenta) * (1 - black), (1 - yellow) * (1 - black), 1);
}

// Takes as much black as the brightest channel allows, then expresses the rest as ink relative to
// what remains. For (0.5, 0.25, 0) k is 0.5, cyan 0, magenta 0.25 / 0.5 = 0.5 and yellow 1, which
// colorWithCyan turns back into the same RGB. Null outputs are skipped, which is how the
// single-channel functions ask for one value.
void toC(const UIColor& color, double* c, double* toM, double* toY, double* toK) {
    double r = red(color), g = green(color), b = blue(color);
    double k = double(1.0f - std::max({float(r), float(g), float(b)}));
    double cyan = 0, magenta = 0, yellow = 0;
    // Black (k = 1) would divide zero by zero: it is all key, no ink of the three colours.
    if (1 - k != 0) {
        cyan = (1 - (r + k)) / (1 - k);
        magenta = (1 - (g + k)) / (1 - k);
        yellow = (1 - (b + k)) / (1 - k);
    }
    if (c) *c = cyan;
    if (toM) *toM = magenta;
    if (toY) *toY = yellow;
    if (toK) *toK = k;
}

double cyanChannel(const UIColor& color) {
    NSAssert(canProvideRGBComponents(color), "Must be an RGB color to use -cyanChannel");
    double c;
    toC(color, &c, nullptr, nullptr, nullptr);
    return c;
}

double magentaChannel(const UIColor& color) {
    NSAssert(canProvideRGBComponents(color), "Must be an RGB color to use -magentaChannel");
    double m;
    toC(color, nullptr, &m, nullptr, nullptr);
    return m;
}

double yellowChannel(const UIColor& color) {
    NSAssert(canProvideRGBComponents(color), "Must be an RGB color to use -yellowChannel");
    double y;
    toC(color, nullptr, nullptr, &y, nullptr);
    return y;
}

double blackChannel(const UIColor& color) {
    NSAssert(canProvideRGBComponents(color), "Must be an RGB color to use -blackChannel");
    double k;
    toC(color, nullptr, nullptr, nullptr, &k);
    return k;
}

std::array<double, 4> cmyk(const UIColor& color) {
    std::array<double, 4> out{};
    toC(color, &out[0], &out[1], &out[2], &out[3]);
    return out;
}

// Hue starts at the largest channel's anchor (red 0 or 1, green 1/3, blue 2/3) and moves up to 1/6
// towards the second largest; saturation is 1 minus smallest over largest. For (1, 0.5, 0) that
// gives h = 0.5 / 6, about 0.083, s = 1 and p = sqrt(0.299 + 0.587 * 0.25), about 0.668. The three
// weights add up to 1, so white has p = 1. With a null pointer nothing is written.
void RGBtoHSP(double r, double g, double b, double* h, double* s, double* p) {
    if (!h || !s || !p) {
        logLine("Sorry. Please call RGBtoHSP with non-NULL H, S, and P.  Bailing.");
        return;
    }
    *p = std::sqrt(0.299 * r * r + 0.587 * g * g + 0.114 * b * b);
    // Greys leave here because the formulas below divide by the spread between channels, and for
    // black by the largest channel too.
    if (r == g && r == b) {
        *h = 0;
        *s = 0;
        return;
    }
    if (r >= g && r >= b) {
        // Blue second means the hue approaches red from below 1, not from above 0: (1, 0, 0.5)
        // gives 1 - 0.5 / 6, about 0.917.
        if (b >= g) {
            *h = 1 - (b - g) / (6 * (r - g));
            *s = 1 - g / r;
        } else {
            *h = (g - b) / (6 * (r - b));
            *s = 1 - b / r;
        }
    } else if (g >= r && g >= b) {
        if (r >= b) {
            *h = 1.0 / 3 - (r - b) / (6 * (g - b));
            *s = 1 - b / g;
        } else {
            *h = 1.0 / 3 + (b - r) / (6 * (g - r));
            *s = 1 - r / g;
        }
    } else {
        if (g >= r) {
            *h = 2.0 / 3 - (g - r) / (6 * (b - r));
            *s = 1 - r / b;
        } else {
            *h = 2.0 / 3 + (r - g) / (6 * (b - g));
            *s = 1 - g / b;
        }
    }
}

double perceivedBrightness(const UIColor& color) {
    double h, s, p;
    RGBtoHSP(red(color), green(color), blue(color), &h, &s, &p);
    return p;
}

// Half the sum of the three differences equals the largest channel minus the smallest: (1, 0.5, 0)
// gives (0.5 + 0.5 + 1) / 2 = 1, and a grey gives 0.
double colorfulness(const UIColor& color) {
    double r = red(color), g = green(color), b = blue(color);
    return (std::fabs(r - g) + std::fabs(g - b) + std::fabs(b - r)) / 2;
}

// Falls linearly from 1 at the warm point to 0 at the opposite hue, 2/3. Red, hue 0, lies 1/6 away
// and gets 2 * (0.5 - 1/6), about 0.67.
double warmth(const UIColor& color) {
    double x = hue(color) - warmPoint;
    // Takes the shorter way round the circle: hue 0.9 is about 0.73 ahead of the warm point, which
    // becomes about 0.27 behind it.
    if (x > 0.5) x -= 1;
    return 2 * (0.5 - std::fabs(x));
}

UIColor colorByLuminanceMapping(const UIColor& color) {
    return UIColor::colorWithWhite(luminance(color), alpha(color));
}

UIColor colorWithHue(const UIColor& color, double newHue) {
    return fromHSB(color, newHue, saturation(color), brightness(color));
}

UIColor colorWithSaturation(const UIColor& color, double newSaturation) {
    return fromHSB(color, hue(color), newSaturation, brightness(color));
}

UIColor colorWithBrightness(const UIColor& color, double newBrightness) {
    return fromHSB(color, hue(color), saturation(color), newBrightness);
}

UIColor adjustHue(const UIColor& color, double amount) {
    double h = hue(color) + amount;
    // Wraps once only, so the amount has to stay between -1 and 1: 0.9 + 0.3 gives 0.2. A sum of
    // exactly 1 is kept as 1.
    if (h < 0) h += 1;
    if (h > 1) h -= 1;
    return fromHSB(color, h, saturation(color), brightness(color));
}

UIColor adjustSaturation(const UIColor& color, double amount) {
    return fromHSB(color, hue(color), clamp01(saturation(color) + amount), brightness(color));
}

UIColor adjustBrightness(const UIColor& color, double amount) {
    return fromHSB(color, hue(color), saturation(color), clamp01(brightness(color) + amount));
}

UIColor adjustWarmth(const UIColor& color, double amount) {
    double h = hue(color) - warmPoint;
    if (h < 0) h += 1;
    h = h < 0.5 ? h + amount : h - amount;
    h = std::max(h, 0.0);
    h += warmPoint;
    if (h > 1) h -= 1;
    return fromHSB(color, h, saturation(color), brightness(color));
}

int compareWarmth(const UIColor& color, const UIColor& other) { return compareNumbers(warmth(color), warmth(other)); }
int compareColorfulness(const UIColor& color, const UIColor& other) {
    return compareNumbers(colorfulness(color), colorfulness(other));
}
int compareBrightness(const UIColor& color, const UIColor& other) {
    return compareNumbers(brightness(color), brightness(other));
}
// The operands go in the other way round from compareBrightness, so the larger hue answers -1 and
// comes first in an ascending sort; compareSaturation does the same.
int compareHue(const UIColor& color, const UIColor& other) { return compareNumbers(hue(other), hue(color)); }
int compareSaturation(const UIColor& color, const UIColor& other) {
    return compareNumbers(saturation(other), saturation(color));
}

double luminanceDistanceFrom(const UIColor& color, const UIColor& other) {
    double d = luminance(color) - luminance(other);
    return double(std::sqrt(float(d * d)));
}

double hueDistanceFrom(const UIColor& color, const UIColor& other) { return std::fabs(hue(color) - hue(other)); }

double hsDistanceFrom(const UIColor& color, const UIColor& other) {
    double dh = hue(color) - hue(other), ds = saturation(color) - saturation(other);
    return double(std::sqrt(float(dh * dh + ds * ds)));
}

double distanceFrom(const UIColor& color, const UIColor& other) {
    double dr = red(color) - red(other), dg = green(color) - green(other), db = blue(color) - blue(other);
    return double(std::sqrt(float(dr * dr + dg * dg + db * db)));
}

// Built on the RGB distance, so two colours that differ only in alpha count as equal.
bool isEqualToColor(const UIColor& color, const UIColor& other) {
    return distanceFrom(color, other) < 1.1920928955078125e-7;
}

std::optional<UIColor> colorByMultiplyingByRed(const UIColor& color, double r, double g, double b, double a) {
    return combine(color, {r, g, b, a}, multiply);
}
std::optional<UIColor> colorByAddingRed(const UIColor& color, double r, double g, double b, double a) {
    return combine(color, {r, g, b, a}, add);
}
std::optional<UIColor> colorByLighteningToRed(const UIColor& color, double r, double g, double b, double a) {
    return combine(color, {r, g, b, a}, lighten);
}
std::optional<UIColor> colorByDarkeningToRed(const UIColor& color, double r, double g, double b, double a) {
    return combine(color, {r, g, b, a}, darken);
}

std::optional<UIColor> colorByMultiplyingBy(const UIColor& color, double f) {
    return colorByMultiplyingByRed(color, f, f, f, alpha(color));
}
std::optional<UIColor> colorByAdding(const UIColor& color, double f) {
    return colorByAddingRed(color, f, f, f, alpha(color));
}
std::optional<UIColor> colorByLighteningTo(const UIColor& color, double f) {
    // The colour's own alpha is the operand here, and max of a value with itself leaves it
    // unchanged; the same holds for min in colorByDarkeningTo.
    return colorByLighteningToRed(color, f, f, f, alpha(color));
}
std::optional<UIColor> colorByDarkeningTo(const UIColor& color, double f) {
    return colorByDarkeningToRed(color, f, f, f, alpha(color));
}

std::optional<UIColor> colorByMultiplyingByColor(const UIColor& color, const UIColor& other) {
    return combineWithColor(color, other, alpha(color), multiply);
}
std::optional<UIColor> colorByAddingColor(const UIColor& color, const UIColor& other) {
    return combineWithColor(color, other, alpha(color), add);
}
std::optional<UIColor> colorByLighteningToColor(const UIColor& color, const UIColor& other) {
    // An alpha operand of 0 lets max keep the colour's own alpha. Under min it would make the
    // result fully transparent, which is why darkening passes the colour's alpha instead.
    return combineWithColor(color, other, 0, lighten);
}
std::optional<UIColor> colorByDarkeningToColor(const UIColor& color, const UIColor& other) {
    return combineWithColor(color, other, alpha(color), darken);
}

// Moves each channel, alpha included, the fraction f of the way to the other colour: from 0.2 to
// 0.6 with f = 0.25 gives 0.3. f is not clamped, so values outside 0 to 1 extrapolate past the two
// colours.
std::optional<UIColor> colorByInterpolatingToColor(const UIColor& color, const UIColor& other, double f) {
    NSAssert(canProvideRGBComponents(color), "Self must be a RGB color to use arithmatic operations");
    NSAssert(canProvideRGBComponents(other), "Color must be a RGB color to use arithmatic operations");
    auto a = components(color), b = components(other);
    if (!a || !b) return std::nullopt;
    return UIColor::colorWithRed(a->r + f * (b->r - a->r), a->g + f * (b->g - a->g), a->b + f * (b->b - a->b),
                                 a->a + f * (b->a - a->a));
}

// A luminance of exactly 0.5 still gets white.
UIColor contrastingColor(const UIColor& color) {
    return luminance(color) > 0.5 ? UIColor::blackColor() : UIColor::whiteColor();
}

// Half a turn round the circle in degrees: hue 0.75 is 270, plus 180 is 450, wrapped to 90, or
// 0.25. A fully transparent colour gets an opaque complement; any other alpha is kept.
UIColor complementaryColor(const UIColor& color) {
    double h = hue(color) * 360 + 180;
    if (h > 360) h -= 360;
    double a = alpha(color);
    return UIColor::colorWithHue(h / 360, saturation(color), brightness(color), a == 0 ? 1 : a);
}

std::vector<UIColor> triadicColors(const UIColor& color) { return analogousColorsWithStepAngle(color, 120, 1); }

// Each step adds two colours, first the one ahead on the circle and then the one behind, with
// saturation, brightness and alpha unchanged. The sign of the angle does not matter, and a pair
// count below 1 gives an empty list. For triadicColors, hue 0.5 is 180 degrees, giving 300 and 60,
// or about 0.83 and 0.17.
std::vector<UIColor> analogousColorsWithStepAngle(const UIColor& color, double stepAngle, int pairCount) {
    std::vector<UIColor> out;
    if (pairCount < 1) return out;
    double H = hue(color) * 360, s = saturation(color), b = brightness(color), a = alpha(color);
    out.reserve(std::size_t(pairCount) * 2);
    for (int i = 1; i <= pairCount; ++i) {
        double e = std::fmod(float(std::fabs(stepAngle) * i), 360.0f);
        out.push_back(UIColor::colorWithHue(std::fmod(float(H + e), 360.0f) / 360, s, b, a));
        // The extra 360 keeps the operand positive, since fmod would carry a negative sign into
        // the hue: 60 - 120 becomes 300, not -60.
        out.push_back(UIColor::colorWithHue(std::fmod(float(H + 360 - e), 360.0f) / 360, s, b, a));
    }
    return out;
}

UIColor midpointColorWithColor(const UIColor& color, const UIColor& other) {
    double h1 = hue(color), h2 = hue(other);
    double d = std::fabs(h1 - h2), base;
    // More than half a circle apart, the shorter arc crosses 0 and is measured from the larger
    // hue: 0.9 and 0.1 give base 0.9 and an arc of 0.2.
    if (d > 0.5) {
        base = std::max(h1, h2);
        d = 1 - d;
    } else {
        base = std::min(h1, h2);
    }
    double h = base + d / 2;
    if (d < 0.5) h += 0.5;
    // Repeated subtraction of 1, done at once so that a huge hue (a monochrome colour answers
    // its white level) cannot keep the loop going.
    if (h > 1) {
        h = std::fmod(h, 1.0);
        // Subtracting while h is above 1 would stop at 1 for a whole number such as 2, where fmod
        // answers 0.
        if (h == 0) h = 1;
    }
    double s = (saturation(color) + saturation(other)) / 2;
    double b = (brightness(color) + brightness(other)) / 2;
    double a = (alpha(color) + alpha(other)) / 2;
    // A mean alpha close to zero becomes fully opaque, so two transparent colours still give a
    // visible midpoint.
    if (a < double(0.005f)) a = 1;
    return UIColor::colorWithHue(h, s, b, a);
}
