/*
 * Finds themed icons in the bundle and makes tinted ones at run time, by drawing or by editing
 * pixels. The general lookup tries the name with the theme's suffix, then the plain name, then a
 * master whose dark parts are recoloured through maskImageWithWhite, maskUIImage and drawImages.
 * Drawing goes through one helper that opens and closes an image context. Pixel edits work on a
 * copy of the bitmap's bytes, so the source image stays as it was.
 */
#include "foundation/UIImage+Themed.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>

#include "foundation/Preferences.h"
#include "foundation/QuorAppDelegate.h"
#include "foundation/Theme.h"
#include "foundation/UIColor+Palette.h"
#include "platform/foundation/NSBundle.h"
#include "platform/ui/UIGraphics.h"

namespace {

// Checks the folder first and notes nothing, so callers can probe several names and report a miss
// once, at the end.
UIImagePtr bundleImage(const std::string& name) { return bundleHasImageNamed(name) ? UIImage::imageNamed(name) : nullptr; }

// The bundle image a caller asked for by name; a name the bundle lacks joins the missing list.
UIImagePtr namedOrNoted(const std::string& name) {
    UIImagePtr image = bundleImage(name);
    if (!image) UIImage::noteMissingImage(name);
    return image;
}

// A preference that is not a string adds no suffix, so the themed lookup then asks for the base
// name itself.
std::string preferenceText(const Value& value) { return value.isString() ? value.asString() : std::string(); }

// Falls back to the delegate's own image colour while no theme is set.
UIColor currentImageColor() {
    auto delegate = QuorAppDelegate::ApplicationDelegate();
    if (const auto& theme = delegate->currentStyle()) return theme->imageColor();
    return colorFromComponents(delegate->imageColor());
}

// A picture drawn by `draw` into a fresh image context.
template <class Draw>
UIImagePtr drawn(CGSize size, bool opaque, double scale, Draw draw) {
    UIGraphicsBeginImageContextWithOptions(size, opaque, scale);
    draw(*UIGraphicsGetCurrentContext());
    // The picture has to be taken before the context is closed, since closing it makes the
    // previous context current again.
    UIImagePtr image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

CGRect wholeOf(CGSize size) { return CGRectMake(0, 0, size.width, size.height); }

}  // namespace

bool bundleHasImageNamed(const std::string& name) {
    // Theme names come from the preferences file: never let one reach outside the folder.
    if (name.empty() || name.find('/') != std::string::npos || name.find('\0') != std::string::npos) return false;
    const std::string folder = NSBundle::mainBundle().resourcePath() + "/images/";
    // With an error code the file checks do not throw: a missing folder or unreadable path simply
    // counts as no image.
    std::error_code error;
    return std::filesystem::is_regular_file(folder + name + ".png", error) ||
           std::filesystem::is_regular_file(folder + name + "@2x.png", error);
}

UIImagePtr themedimageNamed(const std::string& name) {
    // With the preference "Blue", "metrodisclosure" is looked up as "metrodisclosureBlue". That
    // picture is used as drawn, without tinting.
    if (auto themed = bundleImage(name + preferenceText(Preferences().imagetheme()))) return themed;
    return themedimageNamed1(name);
}

UIImagePtr barthemedimageNamed(const std::string& name) {
    if (auto themed = bundleImage(name + preferenceText(Preferences().bartheme()))) return themed;
    // Unlike themedimageNamed, this stops at the plain name: no master is tinted for a bar.
    return namedOrNoted(name);
}

UIImagePtr themedimageNamed1(const std::string& name) { return themedimageNamed1(name, currentImageColor()); }

UIImagePtr themedimageNamed1(const std::string& name, const UIColor& color) {
    if (auto plain = bundleImage(name)) return plain;
    for (const std::string& master : {name + "Black", name + "Red", std::string("unknownBlack")}) {
        UIImagePtr picture = bundleImage(master);
        if (!picture) continue;
        // The stand-in master shows the name has no icon of its own.
        if (master == "unknownBlack" && name != "unknown") UIImage::noteMissingImage(name);
        // The master stays underneath, so its white areas survive and the colour covers it by
        // darkness. A pure red pixel has grey 1/3, so an opaque colour covers two thirds of it.
        UIImagePtr darkParts = maskImageWithWhite(master, color);
        return drawImages(picture, maskUIImage(darkParts, color));
    }
    UIImage::noteMissingImage(name);
    return nullptr;
}

UIImagePtr maskImage(const std::string& name, const UIColor& color) {
    UIImagePtr image = namedOrNoted(name);
    return image ? maskUIImage(image, color) : nullptr;
}

UIImagePtr maskUIImage(const UIImagePtr& image, const UIColor& color) {
    if (!image) return nullptr;
    const CGSize size = image->size();
    return drawn(size, false, image->scale(), [&](CGContext& context) {
        image->drawInRect(context, wholeOf(size));
        // Set after the image is drawn, so it affects the fill alone. Source-atop keeps the alpha
        // already in the context, which confines the colour to the image's shape.
        context.setBlendMode(CGBlendMode::SourceAtop);
        color.fill(context, wholeOf(size));
    });
}

UIImagePtr maskImageWithWhite(const std::string& name, const UIColor& color) {
    UIImagePtr image = bundleImage(name);
    if (!image) return nullptr;
    const CGSize size = image->size();
    // The context is opaque and painted white first, so transparent pixels read as white and get
    // no colour.
    UIImagePtr flattened = drawn(size, true, image->scale(), [&](CGContext& context) {
        context.setFillColor({1, 1, 1, 1});
        context.fillRect(wholeOf(size));
        image->drawInRect(context, wholeOf(size));
    });
    // The flattened picture is the mask: its grey level says how much colour passes (black
    // all of it, white none).
    const Bitmap& mask = flattened->bitmap();
    // These are pixel counts, not points: at scale 2 they are twice the size used for drawing.
    const int width = mask.width(), height = mask.height();
    std::vector<std::uint8_t> pixels = mask.rgbaBytes();
    const CGColor fill = color.cgColor();
    for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) {
        const double grey = (pixels[i] + pixels[i + 1] + pixels[i + 2]) / (3.0 * 255.0);
        // A grey of 102 gives 0.4, so an opaque colour gets coverage 0.6 and an alpha byte of 153.
        // The colour bytes are not multiplied by the coverage.
        const double coverage = (1 - grey) * fill.alpha;
        pixels[i] = std::uint8_t(std::lround(fill.red * 255));
        pixels[i + 1] = std::uint8_t(std::lround(fill.green * 255));
        pixels[i + 2] = std::uint8_t(std::lround(fill.blue * 255));
        pixels[i + 3] = std::uint8_t(std::lround(coverage * 255));
    }
    return std::make_shared<UIImage>(Bitmap::fromRGBA(width, height, pixels.data()), flattened->scale());
}

UIImagePtr drawImages(const UIImagePtr& image, const UIImagePtr& image2) {
    // Without a first image the second is returned as it is, at its own size; without a second the
    // first is simply redrawn.
    if (!image) return image2;
    const CGSize size = image->size();
    return drawn(size, false, image->scale(), [&](CGContext& context) {
        image->drawInRect(context, wholeOf(size));
        if (image2) image2->drawInRect(context, wholeOf(size));
    });
}

UIImagePtr maskColor(const UIImagePtr& image, const std::vector<double>& searchColor, const UIColor& color) {
    if (!image) return nullptr;
    const Bitmap& source = image->bitmap();
    std::vector<std::uint8_t> pixels = source.rgbaBytes();
    if (searchColor.size() >= 6) {
        auto within = [&](std::uint8_t value, int channel) {
            // Channel 1, green, reads entries 2 and 3 of searchColor; both bounds are included.
            return value >= searchColor[std::size_t(2 * channel)] && value <= searchColor[std::size_t(2 * channel + 1)];
        };
        for (std::size_t i = 0; i + 3 < pixels.size(); i += 4)
            if (within(pixels[i], 0) && within(pixels[i + 1], 1) && within(pixels[i + 2], 2))
                std::fill_n(pixels.begin() + std::ptrdiff_t(i), 4, std::uint8_t(0));
    }
    // Keeping the image's scale here makes the cut copy the same size in points as the fill below
    // it.
    auto cut = std::make_shared<UIImage>(Bitmap::fromRGBA(source.width(), source.height(), pixels.data()), image->scale());
    const CGSize size = image->size();
    // At scale 1 an image of 40 by 40 pixels at scale 2 comes out as 20 by 20 pixels.
    return drawn(size, false, 1, [&](CGContext& context) {
        color.fill(context, wholeOf(size));
        cut->drawInRect(context, wholeOf(size));
    });
}

UIImagePtr replaceColor(const UIColor& color, const UIImagePtr& image, float tolerance) {
    if (!image) return nullptr;
    const Bitmap& source = image->bitmap();
    std::vector<std::uint8_t> pixels = source.rgbaBytes();
    double rgb[3];
    double alpha;
    // getRed answers for grey colours too (red = green = blue); a pattern has no components.
    if (color.getRed(&rgb[0], &rgb[1], &rgb[2], &alpha)) {
        float low[3], high[3];
        for (int c = 0; c < 3; ++c) {
            // The colour's own byte, so a tolerance of 0 matches exactly the bytes it draws as.
            const float byte = float(std::lround(std::clamp(rgb[c], 0.0, 1.0) * 255));
            // A byte of 128 with tolerance 10 accepts 123 to 133; near the ends the range is
            // clipped to 0 and 255.
            low[c] = std::max(byte - tolerance / 2, 0.0f);
            high[c] = std::min(byte + tolerance / 2, 255.0f);
        }
        for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) {
            // Compared as premultiplied bytes, as the bitmap the colour is looked for in holds them.
            const unsigned a = pixels[i + 3];
            bool near = true;
            for (int c = 0; c < 3 && near; ++c) {
                // Adding 127 rounds the division to nearest: 200 at alpha 128 gives 100. Nearly
                // transparent pixels come out close to 0, so a search for black can match them
                // whatever their colour.
                const float premultiplied = float((pixels[i + std::size_t(c)] * a + 127) / 255);
                near = premultiplied >= low[c] && premultiplied <= high[c];
            }
            if (near) std::fill_n(pixels.begin() + std::ptrdiff_t(i), 4, std::uint8_t(0));
        }
    }
    // The pixel count is kept but the scale becomes 1, so a picture at scale 2 doubles its size in
    // points.
    return std::make_shared<UIImage>(Bitmap::fromRGBA(source.width(), source.height(), pixels.data()), 1);
}

UIImagePtr imageWithColor(const UIColor& color, CGSize size) {
    return drawn(size, false, 0, [&](CGContext& context) { color.fill(context, wholeOf(size)); });
}

UIImagePtr resizeImage(const UIImagePtr& image, CGSize size) {
    // The image is stretched to the size without keeping its proportions. A null image gives an
    // empty transparent picture, while resizeImageNamed returns nullptr for a missing name.
    return drawn(size, false, 0, [&](CGContext& context) {
        if (image) image->drawInRect(context, wholeOf(size));
    });
}

UIImagePtr resizeImageNamed(const std::string& name, CGSize size) {
    UIImagePtr image = namedOrNoted(name);
    return image ? resizeImage(image, size) : nullptr;
}

UIImagePtr resizableImageWithCapInsets2(const UIImagePtr& image, UIEdgeInsets capInsets) {
    return image ? image->resizableImageWithCapInsets(capInsets) : nullptr;
}
