// Pictures reach Bitmap::decodePNG from outside: the images of web pages and reports, and
// the files a preview shows. A picture that cannot be read ends in an error text; one that
// can is written out again and reads back pixel for pixel.

#include <cstdint>
#include <string>

#include "platform/graphics/Bitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    const std::optional<Bitmap> bitmap = Bitmap::decodePNG(data, size, &error);
    if (!bitmap) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    const std::optional<Bytes> written = bitmap->encodePNG();
    if (!written) __builtin_trap();
    const std::optional<Bitmap> again = Bitmap::decodePNG(written->data(), written->size());
    if (!again || again->width() != bitmap->width() || again->height() != bitmap->height() ||
        again->rgbaBytes() != bitmap->rgbaBytes())
        __builtin_trap();
    return 0;
}
