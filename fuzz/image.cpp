// Any bytes a server sends as a picture reach ImageDecoder: every format it reads, through the
// picture library and libpng. Bytes that do not decode end in a reason; a picture that does is
// of a size an image surface holds, and every one of its pixels can be read. The same bytes as
// the start of a file in the picture picker's list reach ImageHeader, whose size is never
// below one pixel a side.

#include <cstdint>
#include <string>

#include "platform/graphics/ImageDecoder.h"
#include "platform/graphics/ImageHeader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (const auto header = ImageHeader::sizeOfData(data, size); header && (header->width < 1 || header->height < 1)) __builtin_trap();
    std::string error;
    const std::optional<Bitmap> bitmap = ImageDecoder::decode(data, size, &error);
    if (!bitmap) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    if (!ImageDecoder::formatOfData(data, size) || bitmap->width() < 1 || bitmap->height() < 1 || bitmap->width() > 32767 ||
        bitmap->height() > 32767)
        __builtin_trap();
    if (bitmap->rgbaBytes().size() != std::size_t(bitmap->width()) * bitmap->height() * 4) __builtin_trap();
    return 0;
}
