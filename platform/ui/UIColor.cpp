/*
 * Holds a colour as RGB, as a grey level or as a pattern image, and converts between these on
 * request. The factories choose the model, and the getters, cgColor, fill and comparison branch on
 * it. Colour components keep the values they were given, even outside 0 to 1, until cgColor clamps
 * them for drawing; alpha is clamped on the way in.
 */
#include "platform/ui/UIColor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/ui/UIImage.h"

UIColor UIColor::colorWithRed(double red, double green, double blue, double alpha) {
    UIColor c;
    c.model_ = Model::RGB;
    c.c0_ = red;
    c.c1_ = green;
    c.c2_ = blue;
    c.alpha_ = std::clamp(alpha, 0.0, 1.0);
    return c;
}

UIColor UIColor::colorWithWhite(double white, double alpha) {
    UIColor c;
    c.model_ = Model::Monochrome;
    c.c0_ = white;
    c.alpha_ = std::clamp(alpha, 0.0, 1.0);
    return c;
}

UIColor UIColor::colorWithHue(double hue, double saturation, double brightness, double alpha) {
    // Hue is circular: 1.25 becomes 0.25 and -0.25 becomes 0.75.
    hue = hue - std::floor(hue);
    saturation = std::clamp(saturation, 0.0, 1.0);
    brightness = std::clamp(brightness, 0.0, 1.0);
    double h = hue * 6;
    // Hue 0.25 gives h 1.5, so sector 1 and f 0.5; at full saturation and brightness that is red
    // 0.5, green 1, blue 0. The remainder covers a tiny negative hue that rounds up to exactly 1,
    // which would otherwise give sector 6.
    int sector = int(h) % 6;
    double f = h - std::floor(h);
    double p = brightness * (1 - saturation), q = brightness * (1 - saturation * f),
           t = brightness * (1 - saturation * (1 - f));
    double r = 0, g = 0, b = 0;
    switch (sector) {
    case 0: r = brightness; g = t; b = p; break;
    case 1: r = q; g = brightness; b = p; break;
    case 2: r = p; g = brightness; b = t; break;
    case 3: r = p; g = q; b = brightness; break;
    case 4: r = t; g = p; b = brightness; break;
    default: r = brightness; g = p; b = q; break;
    }
    return colorWithRed(r, g, b, alpha);
}

UIColor UIColor::colorWithPatternImage(std::shared_ptr<UIImage> image) {
    UIColor c;
    c.model_ = Model::Pattern;
    c.pattern_ = std::move(image);
    return c;
}

// A grey answers its level for all three components. A pattern has none, so it returns false and
// leaves the outputs untouched; null outputs are skipped.
bool UIColor::getRed(double* red, double* green, double* blue, double* alpha) const {
    if (model_ == Model::Pattern) return false;
    bool rgb = model_ == Model::RGB;
    if (red) *red = c0_;
    if (green) *green = rgb ? c1_ : c0_;
    if (blue) *blue = rgb ? c2_ : c0_;
    if (alpha) *alpha = alpha_;
    return true;
}

bool UIColor::getWhite(double* white, double* alpha) const {
    if (model_ == Model::Pattern) return false;
    // An RGB colour answers its luma, as the platform does.
    if (white) *white = model_ == Model::RGB ? 0.299 * c0_ + 0.587 * c1_ + 0.114 * c2_ : c0_;
    if (alpha) *alpha = alpha_;
    return true;
}

bool UIColor::getHue(double* hue, double* saturation, double* brightness, double* alpha) const {
    double r, g, b;
    if (!getRed(&r, &g, &b, nullptr)) return false;
    double max = std::max({r, g, b}), min = std::min({r, g, b}), delta = max - min;
    double h = 0;
    // Greys have no spread between components, so hue stays 0 and the division by delta is
    // avoided.
    if (delta > 0) {
        if (max == r) h = std::fmod((g - b) / delta, 6.0);
        else if (max == g) h = (b - r) / delta + 2;
        else h = (r - g) / delta + 4;
        h /= 6;
        // Reds leaning to blue come out negative: (1, 0, 0.5) gives -0.5 / 6, about -0.083, which
        // wraps to 0.917.
        if (h < 0) h += 1;
    }
    if (hue) *hue = h;
    if (saturation) *saturation = max > 0 ? delta / max : 0;
    if (brightness) *brightness = max;
    if (alpha) *alpha = alpha_;
    return true;
}

UIColor UIColor::colorWithAlphaComponent(double alpha) const {
    UIColor c = *this;
    c.alpha_ = std::clamp(alpha, 0.0, 1.0);
    return c;
}

// A pattern is reduced to the single pixel at (0, 0), or to transparent black without an image.
CGColor UIColor::cgColor() const {
    if (model_ == Model::Pattern) {
        if (pattern_) {
            RGBA8 p = pattern_->bitmap().pixel(0, 0);
            return {p.r / 255.0, p.g / 255.0, p.b / 255.0, p.a / 255.0};
        }
        return {0, 0, 0, 0};
    }
    auto clamp = [](double v) { return std::clamp(v, 0.0, 1.0); };
    if (model_ == Model::Monochrome) return {clamp(c0_), clamp(c0_), clamp(c0_), alpha_};
    return {clamp(c0_), clamp(c1_), clamp(c2_), alpha_};
}

void UIColor::fill(CGContext& context, CGRect rect) const {
    if (model_ == Model::Pattern) {
        // An image of scale 2 is tiled with a factor of 0.5.
        if (pattern_) context.drawTiledBitmap(pattern_->bitmap(), rect, 1 / pattern_->scale());
        return;
    }
    context.setFillColor(cgColor());
    context.fillRect(rect);
}

std::string UIColor::description() const {
    char buffer[128];
    switch (model_) {
    case Model::RGB:
        std::snprintf(buffer, sizeof buffer, "UIExtendedSRGBColorSpace %g %g %g %g", c0_, c1_, c2_, alpha_);
        return buffer;
    case Model::Monochrome:
        std::snprintf(buffer, sizeof buffer, "UIExtendedGrayColorSpace %g %g", c0_, alpha_);
        return buffer;
    case Model::Pattern: break;
    }
    return "UIPatternColor";
}

// The model counts, so a grey and an RGB colour that look alike differ. Patterns are equal only
// when they share the same image object, whatever the pixels.
bool operator==(const UIColor& a, const UIColor& b) {
    if (a.model_ != b.model_) return false;
    if (a.model_ == UIColor::Model::Pattern) return a.pattern_ == b.pattern_;
    return a.c0_ == b.c0_ && a.c1_ == b.c1_ && a.c2_ == b.c2_ && a.alpha_ == b.alpha_;
}
