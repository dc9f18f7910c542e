/*
 * Decodes pictures written by Pillow and compares size and pixels with what was drawn, then checks
 * that ImageHeader tells the same size from the file's bytes alone. The tests take their data from
 * pictures(), which runs one Python script on first use and keeps the files in memory by name;
 * picture() looks one up and near() allows for JPEG loss. Broken input is made by cutting or
 * patching those same bytes. One test runs in a process of its own, since it depends on which
 * libraries are loaded.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <latch>
#include <map>
#include <thread>

#include "platform/graphics/ImageDecoder.h"
#include "platform/graphics/ImageHeader.h"
#include "tests/support/Python.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

// Pictures written by an independent writer (Pillow): 16x8, the left half red and the right
// half blue, in each format; the JPEGs also carry an EXIF orientation. Made once.
const std::map<std::string, Bytes>& pictures() {
    // A function-local static: the first caller runs the script, and later ones get the same map,
    // whose bytes no longer depend on the folder.
    static const std::map<std::string, Bytes> made = [] {
        TemporaryDirectory folder;
        // Quality 100 without chroma subsampling keeps the JPEG colours within reach of near().
        // The two icons differ in how their picture is stored, as a bitmap or as a PNG. Tag 274 is
        // 0x0112, the orientation tag, which TIFF holds among its own tags and JPEG in its EXIF
        // data.
        const PythonRun run = runPython({"-c", R"(
import io, os, sys
from PIL import Image
folder = sys.argv[1]
picture = Image.new('RGB', (16, 8), (255, 0, 0))
picture.paste((0, 0, 255), (8, 0, 16, 8))
def save(name, image, **options):
    image.save(os.path.join(folder, name), **options)
save('tiff', picture, format='TIFF')
save('jpeg', picture, format='JPEG', quality=100, subsampling=0)
save('gif', picture, format='GIF')
save('png', picture, format='PNG')
save('bmp', picture, format='BMP')
save('ico', picture.convert('RGBA'), format='ICO', sizes=[(16, 8)], bitmap_format='bmp')
save('png-ico', picture.convert('RGBA'), format='ICO', sizes=[(16, 8)])
# A cursor is an icon directory of type 2 whose two entry fields hold the hot spot.
cursor = bytearray(open(os.path.join(folder, 'ico'), 'rb').read())
cursor[2] = 2
cursor[10:14] = bytes([3, 0, 4, 0])
open(os.path.join(folder, 'cur'), 'wb').write(cursor)
transparent = picture.convert('RGBA')
transparent.paste((0, 0, 0, 0), (8, 0, 16, 8))
save('transparent.tiff', transparent, format='TIFF')
for orientation in (3, 6, 8):
    exif = Image.Exif()
    exif[0x0112] = orientation
    save('jpeg-%d' % orientation, picture, format='JPEG', quality=100, subsampling=0, exif=exif)
save('tiff-6', picture, format='TIFF', tiffinfo={274: 6})
half = picture.convert('RGBA')
half.paste((0, 0, 255, 128), (8, 0, 16, 8))
save('half.tiff', half, format='TIFF')
# Six blocks of 8x8 in three columns and two rows, each its own colour, recorded with every
# orientation; Pillow's own turn of each is what the picture looks like upright.
from PIL import ImageOps
blocks = Image.new('RGB', (24, 16))
for i, colour in enumerate([(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0), (255, 0, 255), (0, 255, 255)]):
    blocks.paste(colour, (i % 3 * 8, i // 3 * 8, i % 3 * 8 + 8, i // 3 * 8 + 8))
for orientation in range(1, 9):
    exif = Image.Exif()
    exif[0x0112] = orientation
    save('blocks.jpeg-%d' % orientation, blocks, format='JPEG', quality=100, subsampling=0, exif=exif)
    save('blocks.tiff-%d' % orientation, blocks, format='TIFF', tiffinfo={274: orientation})
    upright = ImageOps.exif_transpose(Image.open(os.path.join(folder, 'blocks.jpeg-%d' % orientation)))
    save('blocks.upright-%d' % orientation, upright, format='PNG')
)",
                                          folder.string()});
        // Not an ASSERT, which needs a function returning void. If the script stops early, the
        // files written so far are still collected and picture() reports the ones that are absent.
        EXPECT_EQ(run.status, 0) << run.errors;
        std::map<std::string, Bytes> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
            std::ifstream in(entry.path(), std::ios::binary);
            files[entry.path().filename().string()] = Bytes((std::istreambuf_iterator<char>(in)), {});
        }
        return files;
    }();
    return made;
}

// An unknown name fails the test but still gives a valid reference: the empty Bytes is static, so
// it outlives the call.
const Bytes& picture(const std::string& name) {
    static const Bytes none;
    const auto found = pictures().find(name);
    EXPECT_NE(found, pictures().end()) << name;
    return found == pictures().end() ? none : found->second;
}

// Within a few levels (a JPEG is lossy).
bool near(RGBA8 actual, RGBA8 expected) {
    // Alpha is compared as well, so a transparent pixel never passes for an opaque one of the same
    // colour.
    return std::abs(actual.r - expected.r) <= 8 && std::abs(actual.g - expected.g) <= 8 && std::abs(actual.b - expected.b) <= 8 &&
           std::abs(actual.a - expected.a) <= 8;
}

// A place in the decoded, upright picture where a colour is expected.
struct Spot {
    int x, y;
};

constexpr RGBA8 red{255, 0, 0, 255}, blue{0, 0, 255, 255}, clear{0, 0, 0, 0};

TEST(ImageDecoder, EveryAcceptedFormatDecodesToItsPixels) {
    // The right half is opaque blue unless a case says otherwise. The half-transparent one expects
    // 255 of blue at alpha 128: pixel() gives straight colour, where a premultiplied one would
    // read about 128.
    const struct {
        const char* name;
        ImageFormat format;
        RGBA8 right = blue;
    } cases[] = {
        {"tiff", ImageFormat::TIFF}, {"jpeg", ImageFormat::JPEG}, {"gif", ImageFormat::GIF},
        {"png", ImageFormat::PNG},   {"bmp", ImageFormat::BMP},   {"ico", ImageFormat::ICO},
        {"cur", ImageFormat::ICO},   {"png-ico", ImageFormat::ICO},
        {"transparent.tiff", ImageFormat::TIFF, clear},
        {"half.tiff", ImageFormat::TIFF, {0, 0, 255, 128}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes& data = picture(c.name);
        // The format is told from the bytes alone; a cursor counts as an icon.
        EXPECT_EQ(ImageDecoder::formatOfData(data.data(), data.size()), c.format);
        std::string error;
        const auto bitmap = ImageDecoder::decode(data, &error);
        ASSERT_TRUE(bitmap) << error;
        EXPECT_EQ(bitmap->width(), 16);
        EXPECT_EQ(bitmap->height(), 8);
        // The colours meet between x = 7 and x = 8, so (7, 7) and (8, 0) would catch a shift of a
        // single column.
        for (const auto& [x, y, expected] : {std::tuple{0, 0, red}, {7, 7, red}, {3, 4, red}, {8, 0, c.right}, {15, 7, c.right}, {12, 4, c.right}})
            EXPECT_TRUE(near(bitmap->pixel(x, y), expected)) << x << "," << y;
    }
}

TEST(ImageDecoder, APictureComesUprightAsItsOrientationSays) {
    // The red half is where the picture's left edge is shown.
    const struct {
        // Quarter turns swap the sides, so the stored 16x8 becomes 8x16. In this struct red and
        // blue are places, while the plain names below are the colours.
        const char* name;
        int width, height;
        Spot red, blue;
    } cases[] = {
        {"jpeg-3", 16, 8, {12, 4}, {4, 4}},  // turned half round: red on the right
        {"jpeg-6", 8, 16, {4, 4}, {4, 12}},  // turned a quarter clockwise: red on top
        {"jpeg-8", 8, 16, {4, 12}, {4, 4}},  // a quarter anticlockwise: red below
        {"tiff-6", 8, 16, {4, 4}, {4, 12}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const auto bitmap = ImageDecoder::decode(picture(c.name), &error);
        ASSERT_TRUE(bitmap) << error;
        EXPECT_EQ(bitmap->width(), c.width);
        EXPECT_EQ(bitmap->height(), c.height);
        EXPECT_TRUE(near(bitmap->pixel(c.red.x, c.red.y), red));
        EXPECT_TRUE(near(bitmap->pixel(c.blue.x, c.blue.y), blue));
    }
}

// Stored the same way round in every file, recorded with each of the eight orientations: the
// decoded picture is the one Pillow turns upright, in both the reader of three channels (JPEG)
// and that of four (TIFF, the half turns and mirrors made where the pixels lie).
TEST(ImageDecoder, EveryOrientationTurnsThePictureAsAnIndependentReaderDoes) {
    for (int orientation = 1; orientation <= 8; ++orientation) {
        const std::string number = std::to_string(orientation);
        const auto upright = ImageDecoder::decode(picture("blocks.upright-" + number));
        ASSERT_TRUE(upright);
        // Checks the reference itself: orientations 5 to 8 swap the sides, so the 24x16 picture
        // becomes 16x24. Without this, a reference left unturned could match a decoder that turns
        // nothing.
        EXPECT_EQ(upright->width(), orientation >= 5 ? 16 : 24);
        for (const std::string kind : {"jpeg", "tiff"}) {
            SCOPED_TRACE(kind + " " + number);
            std::string error;
            const auto bitmap = ImageDecoder::decode(picture("blocks." + kind + "-" + number), &error);
            ASSERT_TRUE(bitmap) << error;
            // Stops here on a mismatch, as the loop below reads both pictures by the size of the
            // upright one.
            ASSERT_EQ(bitmap->width(), upright->width());
            ASSERT_EQ(bitmap->height(), upright->height());
            // One sample in the middle of each 8x8 block, away from edges: six in all, each a
            // different colour, so no two orientations give the same set in the same places.
            for (int y = 4; y < upright->height(); y += 8)
                for (int x = 4; x < upright->width(); x += 8) EXPECT_TRUE(near(bitmap->pixel(x, y), upright->pixel(x, y))) << x << "," << y;
        }
    }
}

TEST(ImageDecoder, BytesThatDoNotDecodeGiveAReasonAndNoBitmap) {
    // A size past the end is held to the data's length, so the iterator stays in range.
    auto cut = [](const Bytes& data, std::size_t size) { return Bytes(data.begin(), data.begin() + std::min(size, data.size())); };
    // A BMP header asking for 30000x30000 pixels: refused before the memory is taken.
    Bytes huge = picture("bmp");
    // A BMP header keeps its width at byte 18 and its height at 22, four bytes each, lowest first:
    // 0x30 0x75 0 0 is 0x7530, or 30000. At four bytes a pixel that would take 3.6 GB.
    for (int field : {18, 22}) {
        huge[field] = 0x30;
        huge[field + 1] = 0x75;
        huge[field + 2] = huge[field + 3] = 0;
    }
    const struct {
        const char* what;
        Bytes data;
    } cases[] = {
        {"nothing", {}},
        {"text", Bytes{'<', 's', 'v', 'g', '/', '>'}},
        {"a magic number alone", Bytes{'B', 'M'}},
        {"a JPEG cut in its header", cut(picture("jpeg"), 40)},
        {"a TIFF cut in its header", cut(picture("tiff"), 12)},
        {"a GIF cut in its header", cut(picture("gif"), 12)},
        {"an icon cut in its directory", cut(picture("ico"), 10)},
        {"a BMP of 30000x30000 pixels", huge},
        {"an icon whose picture lies past its end", cut(picture("png-ico"), 40)},
    };
    // Both halves matter to a caller: no bitmap, and a reason that is not empty.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(ImageDecoder::decode(c.data, &error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(ImageDecoder, APictureCutOffShowsWhatArrivedAndNothingElse) {
    // A BMP keeps its rows bottom up: the top rows are the ones lost. What the file never
    // reached is black (the picture has no alpha), not whatever the memory held.
    const Bytes& whole = picture("bmp");
    // Three rows of 16 pixels at 3 bytes each, 144 bytes in all. A row is 48 bytes, already a
    // multiple of four, so there is no padding to count.
    const Bytes cut(whole.begin(), whole.end() - 16 * 3 * 3);
    std::string error;
    const auto bitmap = ImageDecoder::decode(cut, &error);
    ASSERT_TRUE(bitmap) << error;
    for (int x : {0, 7, 8, 15}) {
        for (int y = 0; y < 3; ++y) EXPECT_EQ(bitmap->pixel(x, y), (RGBA8{0, 0, 0, 255})) << x << "," << y;
        // The bottom row is stored first and so survives the cut.
        EXPECT_TRUE(near(bitmap->pixel(x, 7), x < 8 ? red : blue)) << x;
    }
}

TEST(ImageDecoder, AFileIsReadInAnyAcceptedFormat) {
    TemporaryDirectory folder;
    const std::string path = (folder.path() / "photo.jpg").string();
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before it is read.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(picture("jpeg-6").data()), picture("jpeg-6").size());
    std::string error;
    const auto bitmap = ImageDecoder::readFile(path, &error);
    ASSERT_TRUE(bitmap) << error;
    // 16 is the upright height of a picture stored 8 high: reading from a file applies the
    // orientation too.
    EXPECT_EQ(bitmap->height(), 16);
    EXPECT_FALSE(ImageDecoder::readFile((folder.path() / "missing.jpg").string(), &error));
    // The reason has to name the file that could not be read.
    EXPECT_NE(error.find("missing.jpg"), std::string::npos) << error;
}

// Linux lists the files mapped into the process here, so looking does not itself load the library.
// If the list cannot be opened, the answer is false.
bool pictureLibraryMapped() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("libgdk_pixbuf") != std::string::npos) return true;
    return false;
}

// A program that only ever shows PNG pictures (the bundle's) never loads the picture library
// nor the libraries it brings; the first picture of another format loads it, whichever of the
// threads decoding at that moment comes first, and every one of them gets its picture.
TEST(ImageDecoder, ThePictureLibraryComesInWithTheFirstPictureThatNeedsIt) {
    // In a program of its own: in this one an earlier test may have loaded the library.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child process runs the test again from its start, so it makes its own pictures before
    // the checked block begins. Both of these are PNG data, the second inside an icon, and must
    // decode without the library.
    const Bytes png = picture("png"), iconOfPNG = picture("png-ico");
    const std::vector<Bytes> others = {picture("jpeg-6"), picture("gif"), picture("bmp"), picture("tiff")};
    // The exit code tells which step failed: 2 a PNG did not decode, 3 the library was there too
    // early, 4 a thread got no picture, 5 the library never came in. _Exit leaves at once, running
    // no destructors or exit handlers.
    EXPECT_EXIT(
        {
            if (!ImageDecoder::decode(png) || !ImageDecoder::decode(iconOfPNG)) std::_Exit(2);
            if (pictureLibraryMapped()) std::_Exit(3);
            constexpr int count = 8;
            std::latch start(count);
            std::atomic<int> decoded{0};
            std::vector<std::thread> threads;
            for (int i = 0; i < count; ++i)
                threads.emplace_back([&, i] {
                    // Holds the threads until all eight have arrived, so that they ask for the
                    // library at nearly the same moment.
                    start.arrive_and_wait();
                    const auto bitmap = ImageDecoder::decode(others[i % others.size()]);
                    // Compares the area, not the sides, because jpeg-6 comes out as 8x16 and the
                    // others as 16x8.
                    if (bitmap && bitmap->width() * bitmap->height() == 16 * 8) ++decoded;
                });
            for (std::thread& thread : threads) thread.join();
            if (decoded != count) std::_Exit(4);
            std::_Exit(pictureLibraryMapped() ? 0 : 5);
        },
        ::testing::ExitedWithCode(0), "");
}

// Sizes are given after turning: orientations 5 to 8 swap the sides, so blocks.jpeg-5 is 16x24,
// while a mirror such as blocks.tiff-2 keeps 24x16.
TEST(ImageHeader, TellsTheUprightSizeFromTheStartOfTheFile) {
    const PixelSize wide{16, 8}, tall{8, 16};
    const struct {
        const char* name;
        std::optional<PixelSize> size;
    } cases[] = {
        {"png", wide},          {"jpeg", wide},           {"gif", wide},           {"bmp", wide},
        {"tiff", wide},         {"ico", wide},            {"cur", wide},           {"png-ico", wide},
        {"jpeg-3", wide},       {"jpeg-6", tall},         {"jpeg-8", tall},        {"tiff-6", tall},
        {"blocks.jpeg-5", PixelSize{16, 24}}, {"blocks.tiff-7", PixelSize{16, 24}}, {"blocks.tiff-2", PixelSize{24, 16}},
    };
    for (const auto& c : cases) {
        const Bytes& data = picture(c.name);
        EXPECT_EQ(ImageHeader::sizeOfData(data.data(), data.size()), c.size) << c.name;
    }
    // A start that does not reach the size says nothing.
    for (const auto& [name, length] : {std::pair{"png", 20}, {"jpeg-6", 40}, {"gif", 8}, {"bmp", 20}, {"tiff", 12}, {"ico", 10}}) {
        // Some cuts fall inside the size itself: a PNG has its width at bytes 16 to 19 and its
        // height at 20 to 23, so 20 bytes give only the width, as 8 bytes do for a GIF. The icon's
        // cut falls inside its directory entry.
        const Bytes& data = picture(name);
        EXPECT_EQ(ImageHeader::sizeOfData(data.data(), std::size_t(length)), std::nullopt) << name << " cut to " << length;
    }
    // Text that happens to begin with a BMP's two magic letters: these alone must not be taken for
    // a picture.
    const Bytes text{'B', 'M', 'W', ' ', 'n', 'o', 't', 'e', 's'};
    EXPECT_EQ(ImageHeader::sizeOfData(text.data(), text.size()), std::nullopt);

    TemporaryDirectory folder;
    const std::string path = (folder.path() / "photo.jpg").string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(picture("jpeg-6").data()), picture("jpeg-6").size());
    EXPECT_EQ(ImageHeader::sizeOfFile(path), tall);
    // A file that cannot be read gives no size, just as unreadable bytes do.
    EXPECT_EQ(ImageHeader::sizeOfFile((folder.path() / "missing.jpg").string()), std::nullopt);
}

}  // namespace
