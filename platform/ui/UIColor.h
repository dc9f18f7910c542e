#pragma once

// A colour value in one of three models: RGB, white (monochrome) or a pattern image. Reading
// components works as the platform's does: RGB and white colours answer RGB; only RGB and
// white answer HSB and white; a pattern colour answers none of them.

#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/CGContext.h"

class UIImage;

class UIColor {
public:
    enum class Model { RGB, Monochrome, Pattern };

    // Opaque black.
    UIColor() = default;
    static UIColor colorWithRed(double red, double green, double blue, double alpha);
    static UIColor colorWithWhite(double white, double alpha);
    static UIColor colorWithHue(double hue, double saturation, double brightness, double alpha);
    static UIColor colorWithPatternImage(std::shared_ptr<UIImage> image);

    static UIColor blackColor() { return colorWithWhite(0, 1); }
    static UIColor darkGrayColor() { return colorWithWhite(1.0 / 3, 1); }
    static UIColor lightGrayColor() { return colorWithWhite(2.0 / 3, 1); }
    static UIColor whiteColor() { return colorWithWhite(1, 1); }
    static UIColor grayColor() { return colorWithWhite(0.5, 1); }
    static UIColor clearColor() { return colorWithWhite(0, 0); }
    static UIColor redColor() { return colorWithRed(1, 0, 0, 1); }
    static UIColor greenColor() { return colorWithRed(0, 1, 0, 1); }
    static UIColor blueColor() { return colorWithRed(0, 0, 1, 1); }
    static UIColor yellowColor() { return colorWithRed(1, 1, 0, 1); }
    static UIColor orangeColor() { return colorWithRed(1, 0.5, 0, 1); }
    static UIColor cyanColor() { return colorWithRed(0, 1, 1, 1); }
    static UIColor magentaColor() { return colorWithRed(1, 0, 1, 1); }
    static UIColor purpleColor() { return colorWithRed(0.5, 0, 0.5, 1); }
    static UIColor brownColor() { return colorWithRed(0.6, 0.4, 0.2, 1); }

    Model model() const { return model_; }
    // False for a pattern colour (the out-parameters are left alone then).
    bool getRed(double* red, double* green, double* blue, double* alpha) const;
    bool getWhite(double* white, double* alpha) const;
    bool getHue(double* hue, double* saturation, double* brightness, double* alpha) const;
    double alpha() const { return alpha_; }

    UIColor colorWithAlphaComponent(double alpha) const;
    const std::shared_ptr<UIImage>& patternImage() const { return pattern_; }

    // What drawing uses; a pattern colour gives its image's average only where a plain
    // colour is required (a bar tint), else callers draw the pattern itself.
    CGColor cgColor() const;
    // Fills rect with the colour or tiles the pattern.
    void fill(CGContext& context, CGRect rect) const;

    // "UIExtendedSRGBColorSpace 1 0 0 1" / "UIExtendedGrayColorSpace 0.5 1", as the platform
    // prints colours.
    std::string description() const;

    friend bool operator==(const UIColor& a, const UIColor& b);

private:
    Model model_ = Model::Monochrome;
    double c0_ = 0, c1_ = 0, c2_ = 0;  // red, green, blue, or white in c0_
    double alpha_ = 1;
    std::shared_ptr<UIImage> pattern_;
};
