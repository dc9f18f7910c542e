#include "platform/graphics/ImageDecoder.h"

#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>

#include "platform/graphics/PremultipliedPixel.h"

namespace {

// The PNG reader's bounds: what an image surface holds a side, and no more than 2^26 pixels, so
// that a header which lies about its size cannot make the loader ask for gigabytes.
constexpr int kLongestDecodedSide = 32767;
constexpr std::int64_t kMostDecodedPixels = std::int64_t(1) << 26;

bool withinBounds(int width, int height) {
    return width > 0 && height > 0 && width <= kLongestDecodedSide && height <= kLongestDecodedSide &&
           std::int64_t(width) * height <= kMostDecodedPixels;
}

bool startsWith(const std::uint8_t* data, std::size_t size, std::string_view magic) {
    return size >= magic.size() && std::memcmp(data, magic.data(), magic.size()) == 0;
}

const char* loaderName(ImageFormat format) {
    switch (format) {
        case ImageFormat::TIFF: return "tiff";
        case ImageFormat::JPEG: return "jpeg";
        case ImageFormat::GIF: return "gif";
        case ImageFormat::PNG: return "png";
        case ImageFormat::ICO: return "ico";
        case ImageFormat::BMP: return "bmp";
    }
    return "";
}

// Announced before the loader allocates the picture: a size past the bounds is turned into a
// zero size, which every loader answers by stopping with an error.
void refuseOversized(GdkPixbufLoader* loader, int width, int height, gpointer refused) {
    if (withinBounds(width, height)) return;
    *static_cast<bool*>(refused) = true;
    gdk_pixbuf_loader_set_size(loader, 0, 0);
}

struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
using LoaderHolder = std::unique_ptr<GdkPixbufLoader, ObjectUnref>;

void setError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

// The loader's error text, taking the error.
std::string takeMessage(GError*& gerror, const char* otherwise) {
    std::string text = gerror && gerror->message ? gerror->message : otherwise;
    g_clear_error(&gerror);
    return text;
}

// The orientation the picture records (EXIF's, 1 to 8); 1 when it records none.
int orientationOf(GdkPixbuf* pixbuf) {
    const char* option = gdk_pixbuf_get_option(pixbuf, "orientation");
    if (!option || option[0] < '1' || option[0] > '8' || option[1]) return 1;
    return option[0] - '0';
}

// Where the stored picture's pixel (x, y) lands in the upright one, as pixels from the start of
// its memory: origin + x * alongRow + y * downColumn. The upright picture of orientations 5 to 8
// is the stored one turned a quarter, so its width is the stored height.
struct Placement {
    std::ptrdiff_t origin, alongRow, downColumn;
};

Placement placementOf(int orientation, std::ptrdiff_t width, std::ptrdiff_t height, std::ptrdiff_t rowPixels) {
    switch (orientation) {
        case 2: return {width - 1, -1, rowPixels};                               // mirrored left to right
        case 3: return {(height - 1) * rowPixels + width - 1, -1, -rowPixels};   // turned half round
        case 4: return {(height - 1) * rowPixels, 1, -rowPixels};                // mirrored top to bottom
        case 5: return {0, rowPixels, 1};                                        // rows become columns
        case 6: return {height - 1, rowPixels, -1};                              // a quarter clockwise
        case 7: return {(width - 1) * rowPixels + height - 1, -rowPixels, -1};   // rows become columns, both ways reversed
        case 8: return {(width - 1) * rowPixels, -rowPixels, 1};                 // a quarter anticlockwise
        default: return {0, 1, rowPixels};
    }
}

// How the loader's pixels are laid out. The TIFF reader hands on the premultiplied alpha it is
// given (the library's RGBA reading always premultiplies) as though it were straight.
struct PixbufLayout {
    int channels;
    bool premultiplied;
};

inline std::uint32_t wordOf(const guint8* pixel, PixbufLayout layout) {
    if (layout.channels == 3) return opaqueWord(pixel);
    return layout.premultiplied ? fromPremultipliedBytes(pixel) : toPremultiplied(pixel);
}

// A picture of four channels that stays the way round it is stored, or is only mirrored or
// turned half round, becomes the bitmap where it lies: its pixels are turned into cairo's
// in place, the surface is made over them and keeps the pixbuf alive. No copy is made.
std::optional<Bitmap> bitmapInPlace(GdkPixbuf* pixbuf, int orientation, PixbufLayout layout) {
    const int width = gdk_pixbuf_get_width(pixbuf), height = gdk_pixbuf_get_height(pixbuf);
    guint length = 0;
    guint8* pixels = gdk_pixbuf_get_pixels_with_length(pixbuf, &length);
    if (!pixels) return std::nullopt;
    static cairo_user_data_key_t pixbufKey;
    cairo_surface_t* surface = cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_ARGB32, width, height, width * 4);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_set_user_data(surface, &pixbufKey, pixbuf, g_object_unref) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return std::nullopt;
    }
    g_object_ref(pixbuf);  // the surface's, given back when it goes
    std::uint32_t* words = reinterpret_cast<std::uint32_t*>(pixels);
    const std::size_t count = std::size_t(width) * height;
    for (std::size_t i = 0; i < count; ++i) words[i] = wordOf(pixels + i * 4, layout);
    if (orientation == 2)
        for (int y = 0; y < height; ++y) std::reverse(words + std::size_t(y) * width, words + std::size_t(y + 1) * width);
    else if (orientation == 3)
        std::reverse(words, words + count);
    else if (orientation == 4)
        for (int y = 0; y < height / 2; ++y)
            std::swap_ranges(words + std::size_t(y) * width, words + std::size_t(y + 1) * width, words + std::size_t(height - 1 - y) * width);
    cairo_surface_mark_dirty(surface);
    Bitmap bitmap(surface);
    cairo_surface_destroy(surface);
    return bitmap;
}

// The upright bitmap of the loader's picture: each pixel written once, straight to where the
// orientation puts it, in blocks so that a quarter turn's columns stay within a few pages.
// The peak is the pixbuf and the bitmap, never a turned copy of either.
std::optional<Bitmap> uprightBitmap(GdkPixbuf* pixbuf, ImageFormat format, std::string* error) {
    const int width = gdk_pixbuf_get_width(pixbuf), height = gdk_pixbuf_get_height(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf), rowstride = gdk_pixbuf_get_rowstride(pixbuf);
    if (gdk_pixbuf_get_colorspace(pixbuf) != GDK_COLORSPACE_RGB || gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 ||
        (channels != 3 && channels != 4) || !withinBounds(width, height)) {
        setError(error, "unsupported picture layout");
        return std::nullopt;
    }
    const int orientation = orientationOf(pixbuf);
    const PixbufLayout layout{channels, format == ImageFormat::TIFF};
    if (channels == 4 && orientation <= 4 && rowstride == cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width))
        if (auto bitmap = bitmapInPlace(pixbuf, orientation, layout)) return bitmap;

    const bool quarter = orientation >= 5;
    Bitmap bitmap(quarter ? height : width, quarter ? width : height);
    cairo_surface_t* surface = bitmap.surface();
    unsigned char* data = cairo_image_surface_get_data(surface);
    guint length = 0;
    const guint8* pixels = gdk_pixbuf_get_pixels_with_length(pixbuf, &length);
    if (!data || !pixels) {
        setError(error, "out of memory");
        return std::nullopt;
    }
    const Placement placement = placementOf(orientation, width, height, cairo_image_surface_get_stride(surface) / 4);
    std::uint32_t* target = reinterpret_cast<std::uint32_t*>(data) + placement.origin;
    constexpr int block = 64;
    for (int top = 0; top < height; top += block) {
        const int bottom = std::min(height, top + block);
        for (int left = 0; left < width; left += block) {
            const int right = std::min(width, left + block);
            for (int y = top; y < bottom; ++y) {
                const guint8* source = pixels + std::ptrdiff_t(y) * rowstride + std::ptrdiff_t(left) * channels;
                std::uint32_t* row = target + y * placement.downColumn;
                for (int x = left; x < right; ++x, source += channels) row[x * placement.alongRow] = wordOf(source, layout);
            }
        }
    }
    cairo_surface_mark_dirty(surface);
    return bitmap;
}

std::uint32_t littleEndian(const std::uint8_t* at, int bytes) {
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = value << 8 | at[i];
    return value;
}

// Icons made since 2007 keep their large pictures as whole PNG files, which the library's icon
// reader refuses. The directory says where each picture lies: the largest one (0 in a size
// field is 256), when it is a PNG, is the picture. Nothing when the directory does not hold
// together or its largest picture is not a PNG.
std::optional<std::pair<std::size_t, std::size_t>> largestPNGOfIcon(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t header = 6, entry = 16;
    if (size < header) return std::nullopt;
    const std::size_t count = littleEndian(data + 4, 2);
    if (count == 0 || size < header + count * entry) return std::nullopt;
    std::size_t bestArea = 0, bestOffset = 0, bestLength = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* at = data + header + i * entry;
        const std::size_t width = at[0] ? at[0] : 256, height = at[1] ? at[1] : 256;
        const std::size_t length = littleEndian(at + 8, 4), offset = littleEndian(at + 12, 4);
        if (offset > size || length > size - offset) return std::nullopt;
        if (width * height > bestArea) bestArea = width * height, bestOffset = offset, bestLength = length;
    }
    using namespace std::string_view_literals;
    if (!startsWith(data + bestOffset, bestLength, "\x89PNG\r\n\x1a\n"sv)) return std::nullopt;
    return std::pair{bestOffset, bestLength};
}

// The components of a JPEG's frame: 1 grey, 3 colour, 4 CMYK; 0 when no frame header is found
// before the picture data starts.
int jpegComponents(const std::uint8_t* data, std::size_t size) {
    std::size_t at = 2;
    while (at + 4 <= size) {
        if (data[at] != 0xff) return 0;
        const std::uint8_t marker = data[at + 1];
        if (marker == 0xff) {  // fill byte
            ++at;
            continue;
        }
        const std::size_t length = std::size_t(data[at + 2]) << 8 | data[at + 3];
        const bool frame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (frame) return at + 9 < size ? data[at + 9] : 0;
        if (marker == 0xda || length < 2) return 0;
        at += 2 + length;
    }
    return 0;
}

CGColorSpace storedColorSpace(ImageFormat format, const std::uint8_t* data, std::size_t size) {
    if (format == ImageFormat::GIF) return CGColorSpace::indexed();
    if (format == ImageFormat::JPEG) {
        const int components = jpegComponents(data, size);
        if (components == 1) return CGColorSpace::deviceGray();
        if (components == 4) return CGColorSpace::deviceCMYK();
    }
    return CGColorSpace::deviceRGB();
}

}  // namespace

std::optional<ImageFormat> ImageDecoder::formatOfData(const std::uint8_t* data, std::size_t size) {
    if (!data) return std::nullopt;
    using namespace std::string_view_literals;
    if (startsWith(data, size, "\x89PNG\r\n\x1a\n"sv)) return ImageFormat::PNG;
    if (startsWith(data, size, "\xff\xd8\xff"sv)) return ImageFormat::JPEG;
    if (startsWith(data, size, "GIF8"sv)) return ImageFormat::GIF;
    if (startsWith(data, size, "II*\0"sv) || startsWith(data, size, "MM\0*"sv)) return ImageFormat::TIFF;
    // An icon directory: reserved 0, then type 1 (icon) or 2 (cursor).
    if (startsWith(data, size, "\0\0\1\0"sv) || startsWith(data, size, "\0\0\2\0"sv)) return ImageFormat::ICO;
    if (startsWith(data, size, "BM"sv)) return ImageFormat::BMP;
    return std::nullopt;
}

std::optional<Bitmap> ImageDecoder::decode(const std::uint8_t* data, std::size_t size, std::string* error) {
    const std::optional<ImageFormat> format = formatOfData(data, size);
    if (!format) {
        setError(error, size ? "not a picture of a known format" : "no picture data");
        return std::nullopt;
    }
    if (*format == ImageFormat::PNG) return Bitmap::decodePNG(data, size, error);
    if (*format == ImageFormat::ICO)
        if (const auto png = largestPNGOfIcon(data, size)) return Bitmap::decodePNG(data + png->first, png->second, error);

    // The loader is named, not guessed: bytes that merely resemble another of the library's
    // formats (vector drawings, animated cursors) never reach that format's reader.
    GError* gerror = nullptr;
    LoaderHolder loader(gdk_pixbuf_loader_new_with_type(loaderName(*format), &gerror));
    if (!loader) {
        setError(error, std::string("no reader for ") + loaderName(*format) + ": " + takeMessage(gerror, "unknown"));
        return std::nullopt;
    }
    bool refused = false;
    g_signal_connect(loader.get(), "size-prepared", G_CALLBACK(refuseOversized), &refused);
    const bool written = gdk_pixbuf_loader_write(loader.get(), data, size, &gerror);
    // Closing ends the reading either way; a failed write has closed it already.
    const bool closed = gdk_pixbuf_loader_close(loader.get(), written ? &gerror : nullptr);
    if (refused) {
        g_clear_error(&gerror);
        setError(error, "unsupported picture size");
        return std::nullopt;
    }
    if (!written || !closed) {
        setError(error, takeMessage(gerror, "the picture does not decode"));
        return std::nullopt;
    }
    GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());  // owned by the loader
    if (!pixbuf) {
        setError(error, "the picture holds no image");
        return std::nullopt;
    }
    std::optional<Bitmap> bitmap = uprightBitmap(pixbuf, *format, error);
    if (bitmap) bitmap->setColorSpace(storedColorSpace(*format, data, size));
    return bitmap;
}

std::optional<Bitmap> ImageDecoder::readFile(const std::string& path, std::string* error) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) {
        setError(error, path + ": cannot be opened");
        return std::nullopt;
    }
    Bytes data(std::size_t(std::max<std::streamoff>(0, file.tellg())));
    file.seekg(0);
    if (!file.read(reinterpret_cast<char*>(data.data()), std::streamsize(data.size()))) {
        setError(error, path + ": cannot be read");
        return std::nullopt;
    }
    std::string reason;
    auto bitmap = decode(data, &reason);
    if (!bitmap) setError(error, path + ": " + reason);
    return bitmap;
}
