/*
 * Keeps a picture as premultiplied 32-bit words in a shared cairo image surface and converts it to
 * and from straight RGBA bytes and PNG. Both PNG readers open their input and then meet in
 * finishRead, which decodes into a new bitmap's memory. Both writers fill a PNGSink and meet in
 * writeRows, which converts and writes one row at a time. Code that touches the pixel memory
 * directly must flush the surface before reading it and mark it dirty after writing, or cairo and
 * the memory can disagree.
 */
#include "platform/graphics/Bitmap.h"

#include <cairo.h>
#include <png.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/graphics/PremultipliedPixel.h"

namespace {

// Takes over the one reference the caller holds. The surface is destroyed when the last Bitmap
// sharing it goes away.
std::shared_ptr<cairo_surface_t> adopt(cairo_surface_t* surface) {
    return std::shared_ptr<cairo_surface_t>(surface, cairo_surface_destroy);
}

}  // namespace

// Each side is clamped by itself, so 0 by 5 becomes 1 by 5. When cairo cannot allocate, it returns
// an error surface and not a null pointer, so isNull() stays false; finishRead therefore tests the
// data pointer.
Bitmap::Bitmap(int width, int height)
    : surface_(adopt(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(width, 1), std::max(height, 1)))) {}

// adopt() will release one reference, so one is added first and the caller keeps its own.
Bitmap::Bitmap(cairo_surface_t* surface) : surface_(adopt(cairo_surface_reference(surface))) {}

int Bitmap::width() const { return surface_ ? cairo_image_surface_get_width(surface_.get()) : 0; }
int Bitmap::height() const { return surface_ ? cairo_image_surface_get_height(surface_.get()) : 0; }

RGBA8 Bitmap::pixel(int x, int y) const {
    if (!surface_ || x < 0 || y < 0 || x >= width() || y >= height()) return {};
    // Drawing that cairo still holds back has to reach memory before the bytes are read directly.
    cairo_surface_flush(surface_.get());
    const unsigned char* data = cairo_image_surface_get_data(surface_.get());
    int stride = cairo_image_surface_get_stride(surface_.get());
    std::uint32_t word;
    // The stride counts bytes and may exceed width * 4, so rows are found by it alone. memcpy
    // reads the word without alignment or aliasing trouble.
    std::memcpy(&word, data + y * stride + x * 4, 4);
    return fromPremultiplied(word);
}

std::vector<std::uint8_t> Bitmap::rgbaBytes() const {
    std::vector<std::uint8_t> out;
    if (!surface_) return out;
    cairo_surface_flush(surface_.get());
    int w = width(), h = height(), stride = cairo_image_surface_get_stride(surface_.get());
    const unsigned char* data = cairo_image_surface_get_data(surface_.get());
    // Widened before multiplying: 32767 * 32767 * 4 does not fit a 32-bit int.
    out.resize(std::size_t(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint32_t word;
            std::memcpy(&word, data + y * stride + x * 4, 4);
            RGBA8 p = fromPremultiplied(word);
            // The output has no padding between rows, unlike the surface. With w = 10, pixel (3,
            // 2) starts at byte (2 * 10 + 3) * 4 = 92.
            std::uint8_t* o = &out[(std::size_t(y) * w + x) * 4];
            o[0] = p.r; o[1] = p.g; o[2] = p.b; o[3] = p.a;
        }
    }
    return out;
}

// rgba must hold width * height * 4 bytes with no row padding. If either size is below 1 nothing
// is read from it, and the result is the transparent bitmap of clamped size.
Bitmap Bitmap::fromRGBA(int width, int height, const std::uint8_t* rgba) {
    Bitmap bitmap(width, height);
    cairo_surface_t* s = bitmap.surface();
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint32_t word = toPremultiplied(rgba + (std::size_t(y) * width + x) * 4);
            std::memcpy(data + y * stride + x * 4, &word, 4);
        }
    }
    // Tells cairo the pixels changed behind its back, so that it does not go on using anything it
    // cached from them.
    cairo_surface_mark_dirty(s);
    return bitmap;
}

Bitmap Bitmap::copy() const {
    if (!surface_) return {};
    Bitmap out(width(), height());
    cairo_t* cr = cairo_create(out.surface());
    // SOURCE replaces the target's pixels, alpha included, instead of blending onto them.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, surface_.get(), 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    // The new bitmap starts out tagged as RGB, so a grey or indexed tag has to be carried over by
    // hand.
    out.colorSpace_ = colorSpace_;
    return out;
}

namespace {

// An image surface holds at most 32767 pixels a side. Past 2^26 pixels (256 MiB of pixels) a
// picture is refused before its header, which may lie, costs the memory.
constexpr png_uint_32 kLongestSide = 32767;
// 8192 by 8192 is exactly this many and still passes; 32767 by 32767 fits the side limit but is
// refused here.
constexpr std::uint64_t kMostPixels = std::uint64_t(1) << 26;

// The colour space of the stored picture, from the format the reader found before it is told
// to give the bitmap's own byte order.
CGColorSpace storedColorSpace(png_uint_32 format) {
    // The palette flag is tested first, because PNG's palette colour type also counts as colour
    // and would otherwise be reported as RGB.
    if (format & PNG_FORMAT_FLAG_COLORMAP) return CGColorSpace::indexed();
    return format & PNG_FORMAT_FLAG_COLOR ? CGColorSpace::deviceRGB() : CGColorSpace::deviceGray();
}

// Straight into the bitmap's own pixels, in cairo's byte order (B, G, R, A in memory on a
// little-endian machine), then premultiplied where they lie: no second copy of the picture.
std::optional<Bitmap> finishRead(png_image& image, std::string* error) {
    // Must be taken before the next line overwrites the format that libpng found.
    const CGColorSpace stored = storedColorSpace(image.format);
    image.format = std::endian::native == std::endian::little ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
    if (image.width == 0 || image.height == 0 || image.width > kLongestSide || image.height > kLongestSide ||
        std::uint64_t(image.width) * image.height > kMostPixels) {
        // A successful begin leaves libpng's reading state allocated, so a path that never reaches
        // the finishing call has to free it.
        png_image_free(&image);
        if (error) *error = "unsupported PNG size";
        return std::nullopt;
    }
    Bitmap bitmap(int(image.width), int(image.height));
    cairo_surface_t* surface = bitmap.surface();
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // A failed surface allocation shows up as null pixel data.
    if (!data) {
        png_image_free(&image);
        if (error) *error = "out of memory";
        return std::nullopt;
    }
    // The row step is cairo's stride, which fits because each component is one byte; being
    // positive, it puts the top row first. No background or colour map is passed, since the
    // requested format keeps alpha and has no palette.
    if (!png_image_finish_read(&image, nullptr, data, stride, nullptr)) {
        if (error) *error = image.message;
        png_image_free(&image);
        return std::nullopt;
    }
    for (std::uint32_t y = 0; y < image.height; ++y) {
        unsigned char* row = data + std::ptrdiff_t(y) * stride;
        for (std::uint32_t x = 0; x < image.width; ++x) {
            std::uint32_t word;
            std::memcpy(&word, row + x * 4, 4);
            word = premultipliedWord(word);
            std::memcpy(row + x * 4, &word, 4);
        }
    }
    cairo_surface_mark_dirty(surface);
    bitmap.setColorSpace(stored);
    return bitmap;
}

}  // namespace

std::optional<Bitmap> Bitmap::readPNG(const std::string& path, std::string* error) {
    png_image image;
    // Zeroing leaves libpng's internal pointer null, so png_image_free is harmless even if reading
    // never began. libpng also checks the version field set next.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        if (error) *error = path + ": " + image.message;
        png_image_free(&image);
        return std::nullopt;
    }
    return finishRead(image, error);
}

std::optional<Bitmap> Bitmap::decodePNG(const std::uint8_t* data, std::size_t size, std::string* error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    // Null or empty input is caught before libpng is called.
    if (!data || size == 0 || !png_image_begin_read_from_memory(&image, data, size)) {
        if (error) *error = size ? image.message : "no PNG data";
        png_image_free(&image);
        return std::nullopt;
    }
    return finishRead(image, error);
}

namespace {

// Where a PNG goes: a file, or the end of a byte vector.
struct PNGSink {
    // Set either file or bytes: writeRows uses file when it is set and otherwise appends to bytes.
    std::FILE* file = nullptr;
    Bytes* bytes = nullptr;
    // Filled by failWrite or writeRows on failure, and by writePNG when closing the file fails.
    std::string message;
};

// libpng calls this repeatedly with pieces of the output; the sink comes back through the pointer
// given to png_set_write_fn.
void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    Bytes& bytes = *static_cast<PNGSink*>(png_get_io_ptr(png))->bytes;
    bytes.insert(bytes.end(), data, data + length);
}

// Given a null flush function, libpng would fall back on its own, which takes the I/O pointer for
// a FILE.
void flushNothing(png_structp) {}

// libpng requires that an error handler never return. The text is saved in the sink first, then
// the jump lands at the setjmp in writeRows.
[[noreturn]] void failWrite(png_structp png, png_const_charp message) {
    static_cast<PNGSink*>(png_get_error_ptr(png))->message = message;
    png_longjmp(png, 1);
}

void ignoreWarning(png_structp, png_const_charp) {}

// Whether every pixel is opaque: a screen's picture always is.
bool isOpaque(cairo_surface_t* surface) {
    const int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    for (int y = 0; y < height; ++y) {
        const unsigned char* in = data + std::ptrdiff_t(y) * stride;
        // ANDs a whole row together, so one alpha below 255 clears a top bit: 0xff, 0xff and 0x80
        // leave 0x80. The test after each row ends the scan at the first row that is not opaque.
        std::uint32_t all = 0xff000000u;
        for (int x = 0; x < width; ++x) {
            std::uint32_t word;
            std::memcpy(&word, in + x * 4, 4);
            all &= word;
        }
        if ((all & 0xff000000u) != 0xff000000u) return false;
    }
    return true;
}

// Straight RGBA, 8 bits a channel, with the sRGB chunk, as libpng's simplified writer puts it;
// each row converted from cairo's premultiplied pixels just before it is written, so that no
// copy of the whole picture is made (at a screen's size, its memory and the faults of its pages
// were a good part of a headless start). With withoutAlpha (an opaque picture) RGB: the same
// pixels, a quarter less to filter and compress. Only plain data lives in this frame, which an
// error's long jump leaves.
bool writeRows(cairo_surface_t* surface, PNGSink& sink, std::uint8_t* row, bool withoutAlpha = false) {
    const int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, failWrite, ignoreWarning);
    if (!png) {
        sink.message = "out of memory";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    // A libpng error in any later call returns here with a nonzero value. If info is null, setjmp
    // is not reached and the same cleanup runs.
    if (!info || setjmp(png_jmpbuf(png))) {
        // Keeps libpng's own text when failWrite stored one.
        if (sink.message.empty()) sink.message = "out of memory";
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    if (sink.file) png_init_io(png, sink.file);
    else png_set_write_fn(png, &sink, appendBytes, flushNothing);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8,
                 withoutAlpha ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
    // Writes everything that precedes the pixels, so the header and the sRGB chunk must be set by
    // now.
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        const unsigned char* in = data + std::ptrdiff_t(y) * stride;
        if (withoutAlpha) {
            for (int x = 0; x < width; ++x) {
                std::uint32_t word;
                std::memcpy(&word, in + x * 4, 4);
                std::uint8_t* out = row + std::ptrdiff_t(x) * 3;
                // At alpha 255 premultiplied and straight values are equal, so the bytes go out
                // unconverted: 0xff102030 gives 0x10, 0x20, 0x30.
                out[0] = std::uint8_t(word >> 16);
                out[1] = std::uint8_t(word >> 8);
                out[2] = std::uint8_t(word);
            }
            png_write_row(png, row);
            continue;
        }
        for (int x = 0; x < width; ++x) {
            std::uint32_t word;
            std::memcpy(&word, in + x * 4, 4);
            const RGBA8 p = fromPremultiplied(word);
            std::uint8_t* out = row + std::ptrdiff_t(x) * 4;
            out[0] = p.r;
            out[1] = p.g;
            out[2] = p.b;
            out[3] = p.a;
        }
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool Bitmap::writePNG(const std::string& path, std::string* error) const {
    if (!surface_) {
        if (error) *error = "empty bitmap";
        return false;
    }
    cairo_surface_flush(surface_.get());
    PNGSink sink;
    sink.file = std::fopen(path.c_str(), "wb");
    if (!sink.file) {
        if (error) *error = path + ": " + std::strerror(errno);
        return false;
    }
    // Four bytes a pixel serve both RGB and RGBA rows. The buffer lives here because a long jump
    // out of writeRows would skip its destructor.
    std::vector<std::uint8_t> row(std::size_t(width()) * 4);
    bool written = writeRows(surface_.get(), sink, row.data(), isOpaque(surface_.get()));
    // The file is closed whether or not writing worked. Buffered data may reach the disk only now,
    // so a full disk can first show here; an earlier error keeps its own message.
    if (std::fclose(sink.file) != 0 && written) {
        written = false;
        sink.message = std::strerror(errno);
    }
    if (!written) {
        // No half-written picture is left behind.
        std::remove(path.c_str());
        if (error) *error = path + ": " + sink.message;
    }
    return written;
}

std::optional<Bytes> Bitmap::encodePNG(std::string* error) const {
    if (!surface_) {
        if (error) *error = "empty bitmap";
        return std::nullopt;
    }
    cairo_surface_flush(surface_.get());
    Bytes out;
    PNGSink sink;
    sink.bytes = &out;
    std::vector<std::uint8_t> row(std::size_t(width()) * 4);
    // On failure the bytes gathered so far are dropped with the local vector.
    if (!writeRows(surface_.get(), sink, row.data())) {
        if (error) *error = sink.message;
        return std::nullopt;
    }
    return out;
}
