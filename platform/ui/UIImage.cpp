/*
 * Loads, caches and draws pictures that carry a scale. Lookup by name tries a shared cache under a
 * mutex, then the bundle's files, and ends in a generated placeholder rather than null; loading
 * from a path or from bytes gives null on failure. Variants with caps or another rendering mode
 * are copies, which leaves the cached image as it was. The drawing calls without a context take
 * the thread's current one, and untinted drawing ends in the overload that draws the bitmap whole
 * or in nine pieces.
 */
#include "platform/ui/UIImage.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <set>

#include "platform/foundation/ErrorLog.h"
#include "platform/foundation/NSBundle.h"
#include "platform/graphics/ImageDecoder.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/UIGraphics.h"
#include "platform/ui/UIScreen.h"

namespace {

// Named images are loaded from any thread (image contexts of exports); guards the cache and
// the missing names.
std::mutex cacheMutex;
// Callers hold cacheMutex for as long as they use the returned reference.
std::map<std::string, UIImagePtr>& cache() {
    static std::map<std::string, UIImagePtr> images;
    return images;
}
std::set<std::string>& missingNames() {
    static std::set<std::string> names;
    return names;
}

// Magenta and black checks with a dark frame: nobody mistakes it for a real picture.
Bitmap placeholderBitmap() {
    Bitmap bitmap(32, 32);
    CGContext context(bitmap);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            // Neighbouring cells differ in parity: (0, 0) is magenta, (1, 0) black, (1, 1) magenta
            // again.
            bool magenta = (x + y) % 2 == 0;
            context.setFillColor(magenta ? CGColor{1, 0, 1, 1} : CGColor{0, 0, 0, 1});
            context.fillRect(CGRectMake(x * 8, y * 8, 8, 8));
        }
    }
    context.setStrokeColor({0.2, 0.2, 0.2, 1});
    context.setLineWidth(2);
    context.strokeRect(CGRectMake(1, 1, 30, 30));
    return bitmap;
}

// The file for the name, the screen's own scale first; `scale` is the file's.
std::optional<std::string> findNamed(const std::string& name, bool retina, double* scale) {
    const std::string folder = NSBundle::mainBundle().resourcePath() + "/images/";
    std::string base = name;
    // "icon.png" becomes "icon" so that both suffixes can be tried; a name that is just ".png"
    // stays whole.
    if (base.size() > 4 && base.compare(base.size() - 4, 4, ".png") == 0) base.resize(base.size() - 4);
    const std::pair<const char*, double> order[2][2] = {{{".png", 1}, {"@2x.png", 2}}, {{"@2x.png", 2}, {".png", 1}}};
    for (const auto& [suffix, fileScale] : order[retina]) {
        std::error_code error;
        // With an error_code a failed check returns false instead of throwing, so a folder that
        // cannot be read counts as a missing file.
        if (!std::filesystem::is_regular_file(folder + base + suffix, error)) continue;
        *scale = fileScale;
        return folder + base + suffix;
    }
    return std::nullopt;
}

}  // namespace

// A scale that is zero, negative or NaN fails the test and becomes 1, so size() can divide by it.
UIImage::UIImage(Bitmap bitmap, double scale) : bitmap_(std::move(bitmap)), scale_(scale > 0 ? scale : 1) {}

UIImagePtr UIImage::imageNamed(const std::string& name) {
    const bool retina = UIScreen::mainScreen().scale() >= 2;
    // The two kinds of screen may resolve a name to different files, so each has its own entry.
    // The newline keeps the key apart from a plain name such as "icon@2x".
    const std::string key = retina ? name + "\n@2x" : name;
    {
        // Held for the lookup only: reading and decoding below run unlocked, so a slow load does
        // not block other threads. Two threads may therefore load the same name at once.
        std::lock_guard lock(cacheMutex);
        auto it = cache().find(key);
        if (it != cache().end()) return it->second;
    }
    double scale = 1;
    UIImagePtr image;
    if (auto path = findNamed(name, retina, &scale)) {
        std::string error;
        if (auto bitmap = ImageDecoder::readFile(*path, &error)) image = std::make_shared<UIImage>(std::move(*bitmap), scale);
        else logLine("Stelvane: unreadable image \"" + name + "\": " + error);
    } else {
        logLine("Stelvane: missing image \"" + name + "\"");
    }
    // A missing file and one that does not decode both end here, and both names go on the missing
    // list.
    if (!image) {
        image = std::make_shared<UIImage>(placeholderBitmap(), 1);
        image->placeholder_ = true;
    }
    image->name_ = name;
    std::lock_guard lock(cacheMutex);
    if (image->placeholder_) missingNames().insert(name);
    // emplace keeps an entry that is already there, so threads that raced to load one name all
    // return the image stored first.
    return cache().emplace(key, image).first->second;
}

UIImagePtr UIImage::imageWithContentsOfFile(const std::string& path) {
    auto bitmap = ImageDecoder::readFile(path);
    if (!bitmap) return nullptr;
    double scale = path.find("@2x.") != std::string::npos ? 2 : 1;
    return std::make_shared<UIImage>(std::move(*bitmap), scale);
}

UIImagePtr UIImage::imageWithData(const Bytes& data, double scale) {
    auto bitmap = ImageDecoder::decode(data);
    if (!bitmap) return nullptr;
    return std::make_shared<UIImage>(std::move(*bitmap), scale);
}

UIImagePtr UIImage::imageWithColor(const CGColor& color, CGSize size) {
    // At scale 1 a point is a pixel; rounding up gives a size of 0.5 one pixel instead of none.
    Bitmap bitmap(int(std::ceil(size.width)), int(std::ceil(size.height)));
    CGContext context(bitmap);
    context.setFillColor(color);
    context.fillRect(CGRectMake(0, 0, bitmap.width(), bitmap.height()));
    return std::make_shared<UIImage>(bitmap, 1);
}

void UIImage::clearCache() {
    std::lock_guard lock(cacheMutex);
    cache().clear();
}

std::vector<std::string> UIImage::missingImageNames() {
    std::lock_guard lock(cacheMutex);
    // The result is built while the lock is still held, so the caller gets its own copy.
    return {missingNames().begin(), missingNames().end()};
}

void UIImage::noteMissingImage(const std::string& name) {
    std::lock_guard lock(cacheMutex);
    missingNames().insert(name);
}

CGSize UIImage::size() const { return {bitmap_.width() / scale_, bitmap_.height() / scale_}; }

UIImagePtr UIImage::resizableImageWithCapInsets(UIEdgeInsets capInsets) const {
    auto copy = std::make_shared<UIImage>(*this);
    copy->capInsets_ = capInsets;
    copy->resizable_ = true;
    return copy;
}

UIImagePtr UIImage::stretchableImageWithLeftCapWidth(double leftCapWidth, double topCapHeight) const {
    // The old call: the right and bottom caps are what is left after one middle point.
    CGSize s = size();
    // An image 21 points wide with a left cap of 10 gets a right cap of 21 - 10 - 1 = 10. A cap of
    // 0 makes the opposite one 0 too, so that axis stretches as a whole.
    double right = leftCapWidth > 0 ? std::max(0.0, s.width - leftCapWidth - 1) : 0;
    double bottom = topCapHeight > 0 ? std::max(0.0, s.height - topCapHeight - 1) : 0;
    return resizableImageWithCapInsets({topCapHeight, leftCapWidth, bottom, right});
}

UIImagePtr UIImage::imageWithRenderingMode(UIImageRenderingMode mode) const {
    auto copy = std::make_shared<UIImage>(*this);
    copy->renderingMode_ = mode;
    return copy;
}

void UIImage::drawInRect(CGRect rect) const {
    if (CGContext* context = UIGraphicsGetCurrentContext()) drawInRect(*context, rect);
}

void UIImage::drawInRect(CGRect rect, CGBlendMode blendMode, double alpha) const {
    CGContext* context = UIGraphicsGetCurrentContext();
    if (!context) return;
    context->saveGState();
    context->setBlendMode(blendMode);
    // Multiplies rather than replaces: 0.5 in a context already at 0.5 draws at 0.25.
    context->setAlpha(context->alpha() * alpha);
    drawInRect(*context, rect);
    context->restoreGState();
}

void UIImage::drawAtPoint(CGPoint point) const {
    CGSize s = size();
    drawInRect(CGRectMake(point.x, point.y, s.width, s.height));
}

void UIImage::drawInRect(CGContext& context, CGRect rect) const {
    if (!resizable_ || capInsets_ == UIEdgeInsetsZero) {
        context.drawBitmap(bitmap_, rect);
        return;
    }
    // Nine pieces: corners as they are, edges stretched along one axis, the middle along two.
    // Caps wider than the image itself (a bar background 8 points wide with caps of 10) shrink
    // in proportion, leaving a pixel of middle to stretch, so no piece reaches past the image's
    // pixels; caps wider than the target shrink in proportion too.
    rect = CGRectStandardize(rect);
    CGSize s = size();
    UIEdgeInsets c = capInsets_;
    // One pixel in points, 0.5 at scale 2.
    const double pixel = 1 / std::max(scale_, 1e-9);
    if (c.left + c.right > s.width - pixel) {
        // For an image 8 points wide at scale 1 with caps of 10 and 10, k is 7 / 20, so each cap
        // becomes 3.5 and 1 point of middle remains.
        const double k = std::max(0.0, s.width - pixel) / (c.left + c.right);
        c.left *= k, c.right *= k;
    }
    if (c.top + c.bottom > s.height - pixel) {
        const double k = std::max(0.0, s.height - pixel) / (c.top + c.bottom);
        c.top *= k, c.bottom *= k;
    }
    // The floor of 1e-9 avoids a division by zero when both caps are 0. A target 15 wide with caps
    // of 10 and 10 gives 0.75: each cap is drawn 7.5 wide and the middle vanishes.
    double sx = std::min(1.0, rect.size.width / std::max(c.left + c.right, 1e-9));
    double sy = std::min(1.0, rect.size.height / std::max(c.top + c.bottom, 1e-9));
    double dl = c.left * sx, dr = c.right * sx, dt = c.top * sy, db = c.bottom * sy;
    // Four cut lines bound three bands on each axis. Source lines are in image points and turn
    // into pixels through scale_ in the loop; target lines are in the context's units.
    double srcX[4] = {0, c.left, s.width - c.right, s.width};
    double srcY[4] = {0, c.top, s.height - c.bottom, s.height};
    double dstX[4] = {rect.origin.x, rect.origin.x + dl, CGRectGetMaxX(rect) - dr, CGRectGetMaxX(rect)};
    double dstY[4] = {rect.origin.y, rect.origin.y + dt, CGRectGetMaxY(rect) - db, CGRectGetMaxY(rect)};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            CGRect source = CGRectMake(srcX[column] * scale_, srcY[row] * scale_, (srcX[column + 1] - srcX[column]) * scale_,
                                       (srcY[row + 1] - srcY[row]) * scale_);
            CGRect target = CGRectMake(dstX[column], dstY[row], dstX[column + 1] - dstX[column], dstY[row + 1] - dstY[row]);
            // A zero cap, or a target no larger than its caps, leaves bands without area.
            if (source.size.width <= 0 || source.size.height <= 0 || target.size.width <= 0 || target.size.height <= 0) continue;
            context.drawBitmap(bitmap_, source, target);
        }
    }
}

void UIImage::drawInRect(CGContext& context, CGRect rect, const CGColor& tint) const {
    if (renderingMode_ != UIImageRenderingMode::AlwaysTemplate) {
        drawInRect(context, rect);
        return;
    }
    context.saveGState();
    // The mask is opened inside the saved state and closed before that state is restored, so the
    // two nest.
    context.clipToMask(rect, bitmap_);
    context.setFillColor(tint);
    context.fillRect(rect);
    context.endClipToMask();
    context.restoreGState();
}

std::optional<Bytes> UIImagePNGRepresentation(const UIImagePtr& image) {
    // Null is accepted, so the result of a failed load can be passed straight in.
    if (!image) return std::nullopt;
    return image->bitmap().encodePNG();
}
