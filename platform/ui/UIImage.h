#pragma once

// A picture with a scale (pixels per point) and optional cap insets for stretching. Named
// images come from the bundle's images/ folder; a name with no file gives a visible
// placeholder (and logs the name once) so a missing picture shows on screen, and the name is
// kept for the list of missing images the program prints at exit.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Object.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/CGGeometry.h"

class UIImage;
using UIImagePtr = std::shared_ptr<UIImage>;

enum class UIImageRenderingMode { Automatic, AlwaysOriginal, AlwaysTemplate };

class UIImage : public Object {
public:
    UIImage(Bitmap bitmap, double scale = 1);

    // "<name>.png" (scale 1) or "<name>@2x.png" (scale 2) in images/ of the main bundle: on a
    // screen of scale 2 or more the @2x file first, else the plain one first, either standing
    // in for the other. A name may carry its own ".png". Cached by name and screen scale.
    static UIImagePtr imageNamed(const std::string& name);
    // A picture in any format ImageDecoder reads (TIFF, JPEG, GIF, PNG, ICO/CUR, BMP), upright
    // as its orientation says; nullptr when the file is missing or does not decode. A name
    // with "@2x." has scale 2.
    static UIImagePtr imageWithContentsOfFile(const std::string& path);
    // The same from bytes; nullptr for bytes that do not decode.
    static UIImagePtr imageWithData(const Bytes& data, double scale = 1);
    // A solid colour picture of the size (in points).
    static UIImagePtr imageWithColor(const CGColor& color, CGSize size);
    // Forgets the named-image cache (tests that change the bundle); the missing names stay.
    static void clearCache();

    // Every name asked for that the bundle did not have, sorted, each once: those imageNamed
    // answered with the placeholder and those noted by lookups that fall back on their own.
    static std::vector<std::string> missingImageNames();
    // Adds a name to that list (a themed lookup that fell back to its stand-in master).
    static void noteMissingImage(const std::string& name);

    std::string className() const override { return "UIImage"; }

    CGSize size() const;
    double scale() const { return scale_; }
    const Bitmap& bitmap() const { return bitmap_; }
    // The name it was loaded by, or "".
    const std::string& name() const { return name_; }
    bool isPlaceholder() const { return placeholder_; }

    // Stretching keeps the cap areas as they are and scales the middle (a nine-patch).
    UIImagePtr resizableImageWithCapInsets(UIEdgeInsets capInsets) const;
    UIImagePtr stretchableImageWithLeftCapWidth(double leftCapWidth, double topCapHeight) const;
    const UIEdgeInsets& capInsets() const { return capInsets_; }
    bool isResizable() const { return resizable_; }

    UIImageRenderingMode renderingMode() const { return renderingMode_; }
    UIImagePtr imageWithRenderingMode(UIImageRenderingMode mode) const;

    // Into the current graphics context (UIGraphics); nothing when there is none.
    void drawInRect(CGRect rect) const;
    void drawInRect(CGRect rect, CGBlendMode blendMode, double alpha) const;
    void drawAtPoint(CGPoint point) const;
    // Into a given context.
    void drawInRect(CGContext& context, CGRect rect) const;
    // A template image is drawn as its alpha filled with the colour.
    void drawInRect(CGContext& context, CGRect rect, const CGColor& tint) const;

private:
    Bitmap bitmap_;
    double scale_ = 1;
    UIEdgeInsets capInsets_;
    bool resizable_ = false;
    bool placeholder_ = false;
    std::string name_;
    UIImageRenderingMode renderingMode_ = UIImageRenderingMode::Automatic;
};

std::optional<Bytes> UIImagePNGRepresentation(const UIImagePtr& image);
