#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/CGContext.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

Bitmap sample() {
    // Opaque red, half-transparent green, transparent, a grey with alpha 1/255.
    const std::uint8_t rgba[] = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 0, 0, 200, 100, 50, 1};
    return Bitmap::fromRGBA(2, 2, rgba);
}

TEST(Bitmap, PNGRoundTripKeepsStraightAlphaPixels) {
    TemporaryDirectory dir;
    std::string path = (dir.path() / "a.png").string();
    ASSERT_TRUE(sample().writePNG(path));
    std::string error;
    auto back = Bitmap::readPNG(path, &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->width(), 2);
    EXPECT_EQ(back->height(), 2);
    EXPECT_EQ(back->pixel(0, 0), (RGBA8{255, 0, 0, 255}));
    RGBA8 green = back->pixel(1, 0);
    EXPECT_EQ(green.a, 128);
    EXPECT_NEAR(green.g, 255, 1);
    EXPECT_EQ(back->pixel(0, 1), (RGBA8{0, 0, 0, 0}));
    EXPECT_EQ(back->pixel(5, 5), (RGBA8{0, 0, 0, 0}));  // outside

    auto encoded = sample().encodePNG();
    ASSERT_TRUE(encoded);
    auto decoded = Bitmap::decodePNG(encoded->data(), encoded->size());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->rgbaBytes(), back->rgbaBytes());
}

TEST(Bitmap, BadPNGInputIsAnErrorNotACrash) {
    TemporaryDirectory dir;
    std::string error;
    EXPECT_FALSE(Bitmap::readPNG((dir.path() / "missing.png").string(), &error));
    EXPECT_FALSE(error.empty());

    auto good = sample().encodePNG();
    ASSERT_TRUE(good);
    const std::vector<Bytes> cases = {
        Bytes{},
        Bytes{'n', 'o', 't', ' ', 'p', 'n', 'g'},
        Bytes(good->begin(), good->begin() + 20),                 // cut inside the header
        Bytes(good->begin(), good->begin() + good->size() - 16),  // cut inside the data
    };
    for (const Bytes& bytes : cases) {
        error.clear();
        EXPECT_FALSE(Bitmap::decodePNG(bytes.data(), bytes.size(), &error)) << bytes.size();
    }
}

TEST(Bitmap, CopyIsIndependentOfTheOriginal) {
    Bitmap a = sample();
    Bitmap b = a.copy();
    CGContext context(b);
    context.setFillColor({0, 0, 1, 1});
    context.fillRect(CGRectMake(0, 0, 2, 2));
    EXPECT_EQ(a.pixel(0, 0), (RGBA8{255, 0, 0, 255}));
    EXPECT_EQ(b.pixel(0, 0), (RGBA8{0, 0, 255, 255}));
}

}  // namespace
