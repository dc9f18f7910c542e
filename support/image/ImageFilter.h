#pragma once

// Filtered copies of an image: point filters that change each pixel on its own, blends of
// two images, convolutions, and four presets built from them. The receiver is never changed.
//
// Filters see straight (not premultiplied) red, green, blue and alpha bytes, rows top to
// bottom. Every computed channel is limited to 0...255 (not-a-number counting as 0) before it
// becomes a byte. Point filters leave alpha alone, except opacity; convolutions make the
// result opaque.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/graphics/CGGeometry.h"
#include "platform/ui/UIImage.h"

// Changes one pixel (4 bytes) in place.
using FilterFunction = std::function<void(std::uint8_t* pixel)>;
// Changes one pixel of the receiver given the other image's pixel at the same place.
using BlendFunction = std::function<void(std::uint8_t* pixel, const std::uint8_t* otherPixel)>;
// Rows of weights; the number of columns is the length of the first row.
using Kernel = std::vector<std::vector<double>>;

// Channel masks of applyCurve.
inline constexpr unsigned kCurveRed = 1;
inline constexpr unsigned kCurveGreen = 2;
inline constexpr unsigned kCurveBlue = 4;

// At the receiver's scale.
UIImagePtr applyFilter(const UIImage& image, const FilterFunction& filter);
// Pixels the other image does not cover stay as they are. At scale 1.
UIImagePtr applyBlendFilter(const UIImage& image, const BlendFunction& blend, const UIImage& other);
// Each pixel becomes the weighted sum of its neighbours (the kernel's centre at row R / 2,
// column C / 2, not flipped; neighbours outside the image count as nothing). At scale 1.
UIImagePtr applyConvolve(const UIImage& image, const Kernel& kernel);

UIImagePtr greyscale(const UIImage& image);
UIImagePtr sepia(const UIImage& image);
// Each channel down to a multiple of 255 / levels (levels 0 and 1 act as 1).
UIImagePtr posterize(const UIImage& image, int levels);
// Away from (amount > 1) or towards (amount < 1) the pixel's mean.
UIImagePtr saturate(const UIImage& image, double amount);
UIImagePtr brightness(const UIImage& image, double factor);
// Each channel's 0...255 value raised to the power.
UIImagePtr gamma(const UIImage& image, double power);
UIImagePtr opacity(const UIImage& image, double factor);
UIImagePtr contrast(const UIImage& image, double factor);
UIImagePtr bias(const UIImage& image, double bias);
UIImagePtr invert(const UIImage& image);
// Random noise; the amount is taken within 0 and just below 1.
UIImagePtr noise(const UIImage& image, double amount);
// Each channel times (1 + its gain).
UIImagePtr adjust(const UIImage& image, double r, double g, double b);
// Below black 0, black...mid to 0...128, mid...white to 128...256, above white 255.
UIImagePtr levels(const UIImage& image, std::int64_t black, std::int64_t mid, std::int64_t white);
// A tone curve through the points (at least two, x from 0 to 255) on the masked channels.
UIImagePtr applyCurve(const UIImage& image, const std::vector<CGPoint>& points, unsigned toChannel);

// Overlay blend weighted by the other image's alpha.
UIImagePtr overlay(const UIImage& image, const UIImage& other);
// Alpha becomes the other image's red.
UIImagePtr mask(const UIImage& image, const UIImage& other);
// The other image laid over the receiver by its alpha.
UIImagePtr merge(const UIImage& image, const UIImage& other);

UIImagePtr sharpen(const UIImage& image);
UIImagePtr edgeDetect(const UIImage& image);
// An n by n Gaussian kernel of sigma n / 2, summing to 1; below n = 2 (sigma 0) the
// identity kernel.
Kernel makeKernel(int n);
// applyConvolve with makeKernel(2 radius + 1).
UIImagePtr gaussianBlur(const UIImage& image, int radius);
UIImagePtr lomo(const UIImage& image);
// Sharp in the middle, blurred towards the edges.
UIImagePtr vignette(const UIImage& image);
// Darkened towards the edges.
UIImagePtr darkVignette(const UIImage& image);
UIImagePtr polaroidish(const UIImage& image);

// The colour space the image's picture was stored in: a grey PNG answers Monochrome, a
// palette PNG Indexed. The filters' results hold R, G, B, A pixels and answer RGB.
CGColorSpace colorSpace(const UIImage& image);
// Its model number (kCGColorSpaceModelMonochrome and the like) and that model's name.
int colorSpaceModel(const UIImage& image);
std::string colorSpaceString(const UIImage& image);
