/*
 * Copies an image's RGBA bytes and size into a buffer and builds a new image from them.
 */
#include "support/image/PixelBuffer.h"

PixelBuffer::PixelBuffer(const UIImage& image)
    : width_(image.bitmap().width()), height_(image.bitmap().height()), bytes_(image.bitmap().rgbaBytes()) {}

UIImagePtr PixelBuffer::image(double scale) const {
    return std::make_shared<UIImage>(Bitmap::fromRGBA(width_, height_, bytes_.data()), scale);
}
