#pragma once

// The colour space a picture was stored in, as the platform names its models. Pixels in
// memory are always R, G, B, A bytes (Bitmap.h); the colour space says what the picture held
// before it was decoded: a grey PNG or JPEG is Monochrome, a palette PNG or a GIF Indexed, a
// four-channel JPEG CMYK. Pictures made in memory are RGB.

// The platform's colour-space model numbers.
inline constexpr int kCGColorSpaceModelUnknown = -1;
inline constexpr int kCGColorSpaceModelMonochrome = 0;
inline constexpr int kCGColorSpaceModelRGB = 1;
inline constexpr int kCGColorSpaceModelCMYK = 2;
inline constexpr int kCGColorSpaceModelLab = 3;
inline constexpr int kCGColorSpaceModelDeviceN = 4;
inline constexpr int kCGColorSpaceModelIndexed = 5;
inline constexpr int kCGColorSpaceModelPattern = 6;

class CGColorSpace {
public:
    static constexpr CGColorSpace deviceRGB() { return CGColorSpace(kCGColorSpaceModelRGB); }
    static constexpr CGColorSpace deviceGray() { return CGColorSpace(kCGColorSpaceModelMonochrome); }
    static constexpr CGColorSpace deviceCMYK() { return CGColorSpace(kCGColorSpaceModelCMYK); }
    // Colours picked from a palette of RGB entries.
    static constexpr CGColorSpace indexed() { return CGColorSpace(kCGColorSpaceModelIndexed); }

    constexpr int model() const { return model_; }

    friend constexpr bool operator==(const CGColorSpace&, const CGColorSpace&) = default;

private:
    explicit constexpr CGColorSpace(int model) : model_(model) {}
    int model_;
};
