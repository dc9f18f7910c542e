// The two determinate progress indicators, drawn into a bitmap and probed.

#include <gtest/gtest.h>

#include "platform/foundation/NSException.h"
#include "platform/ui/UIGraphics.h"
#include "toolkit/HUDBarProgressView.h"
#include "toolkit/HUDRoundProgressView.h"

namespace {

// Drawn over black at twice the size, so thin strokes land on whole pixels.
Bitmap drawOnBlack(UIView& view) {
    // At scale 2 a point (x, y) lies at pixel (2x, 2y), which is how the probes below reckon. The
    // context is not opaque, so the black ground is painted first.
    UIGraphicsBeginImageContextWithOptions(view.bounds().size, false, 2);
    CGContext& context = *UIGraphicsGetCurrentContext();
    context.setFillColor({0, 0, 0, 1});
    context.fillRect(view.bounds());
    view.renderInContext(context);
    // Taken before the context is ended, because it reads whichever context is current.
    UIImagePtr image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image->bitmap();
}

// All three channels must be bright, so a faint track does not count: white at alpha 0.1 over
// black gives only about 25.
bool lit(RGBA8 p) { return p.r > 200 && p.g > 200 && p.b > 200; }

TEST(RoundProgressView, ThePieFillsTheSweptQuadrantOnly) {
    auto pie = std::make_shared<HUDRoundProgressView>();
    EXPECT_EQ(pie->bounds().size, (CGSize{37, 37}));
    // A quarter swept clockwise from the top covers just the top right quadrant.
    pie->setProgress(0.25f);
    const Bitmap b = drawOnBlack(*pie);
    // Points 8 from the centre (18.5, 18.5) on the diagonals, in pixels at scale 2.
    auto at = [&](double x, double y) { return b.pixel(int(x * 2), int(y * 2)); };
    EXPECT_TRUE(lit(at(26.5, 10.5))) << "top right is filled";
    EXPECT_FALSE(lit(at(10.5, 10.5))) << "top left is not";
    EXPECT_FALSE(lit(at(26.5, 26.5))) << "bottom right is not";
    EXPECT_FALSE(lit(at(10.5, 26.5))) << "bottom left is not";
    // Probed at the far left, outside the swept quarter, so only the outline can light it.
    EXPECT_TRUE(lit(at(0.9, 18.5))) << "the outline circle goes all round";
}

TEST(RoundProgressView, AtZeroOnlyTheOutlineShowsAndTheRingDrawsAFaintTrack) {
    auto pie = std::make_shared<HUDRoundProgressView>();
    Bitmap empty = drawOnBlack(*pie);
    // Pixel (53, 21) is the point (26.5, 10.5), the spot that is filled at a quarter. An arc whose
    // ends meet could be taken for a whole circle, so zero needs its own check.
    EXPECT_FALSE(lit(empty.pixel(53, 21))) << "no arc of zero length turned into a full circle";
    // The top of the outline, half a point below the upper edge.
    EXPECT_TRUE(lit(empty.pixel(37, 1)));

    auto ring = std::make_shared<HUDRoundProgressView>();
    ring->setAnnular(true);
    ring->setProgress(0.25f);
    const Bitmap b = drawOnBlack(*ring);
    // The ring's radius is 17.5 around (18.5, 18.5): probe the right and the left of it.
    RGBA8 right = b.pixel(int(36 * 2), int(18.5 * 2) - 4);   // inside the swept quarter
    // Pixel (2, 37), at nine o'clock, which a quarter from the top does not reach. The right probe
    // sits 4 pixels above three o'clock, just before the arc ends.
    RGBA8 left = b.pixel(int(1 * 2), int(18.5 * 2));         // only the faint track
    EXPECT_TRUE(lit(right));
    EXPECT_GT(left.r, 0) << "the track is drawn";
    EXPECT_LT(left.r, 80) << "faintly";
}

TEST(RoundProgressView, NilColoursAreRefusedWithTheFixedMessage) {
    auto round = std::make_shared<HUDRoundProgressView>();
    auto bar = std::make_shared<HUDBarProgressView>();
    // Kept as callables so that each setter runs inside its own try; one that throws does not keep
    // the others from being checked.
    const std::vector<std::function<void()>> setters{
        [&] { round->setProgressTintColor(std::nullopt); },
        [&] { round->setBackgroundTintColor(std::nullopt); },
        [&] { bar->setProgressColor(std::nullopt); },
        [&] { bar->setProgressRemainingColor(std::nullopt); },
    };
    for (const auto& set : setters) {
        try {
            set();
            // Reached only if the setter returned normally.
            ADD_FAILURE() << "accepted nil";
        } catch (const NSException& e) {
            EXPECT_EQ(e.reason(), "The color should not be nil.");
        }
    }
    // Unlike the four setters above, the line colour takes nil and keeps it.
    bar->setLineColor(std::nullopt);  // allowed: no outline
    EXPECT_FALSE(bar->lineColor().has_value());
}

TEST(BarProgressView, FillsFromTheLeftAndReachesTheRightEndAtOne) {
    struct Case {
        float progress;
        double litUpTo;    // x (points) that must be filled along the middle line
        double darkFrom;   // x from which the middle line stays unfilled
    };
    // At 0.5 the fill should end near 60 of 120 points, so the stretch from 55 to 66 is left
    // unjudged. A litUpTo of -1 skips the first loop, and a darkFrom of 200 lies past the second
    // loop's end at 116.
    const std::vector<Case> cases{{0, -1, 10}, {0.5f, 55, 66}, {1, 114, 200}};
    for (const Case& c : cases) {
        auto bar = std::make_shared<HUDBarProgressView>(CGRectMake(0, 0, 120, 20));
        bar->setLineColor(UIColor::clearColor());  // only the fill shows
        bar->setProgress(c.progress);
        const Bitmap b = drawOnBlack(*bar);
        if (c.litUpTo > 0) {
            // Starts at 8 to stay clear of the left end. Row 20 is y = 10 in points, the middle of
            // the 20-point bar.
            for (double x = 8; x <= c.litUpTo; x += 7)
                EXPECT_TRUE(lit(b.pixel(int(x * 2), 20))) << "progress " << c.progress << " at x " << x;
        }
        for (double x = c.darkFrom; x < 116; x += 7)
            EXPECT_FALSE(lit(b.pixel(int(x * 2), 20))) << "progress " << c.progress << " at x " << x;
    }
}

TEST(BarProgressView, SizesAndDefaults) {
    auto bar = std::make_shared<HUDBarProgressView>();
    EXPECT_EQ(bar->bounds().size, (CGSize{120, 20}));
    // The bar asks a layout for half the height that it is created with.
    EXPECT_EQ(bar->intrinsicContentSize(), (CGSize{120, 10}));
    EXPECT_FALSE(bar->isOpaque());
    EXPECT_EQ(bar->progressRemainingColor(), UIColor::clearColor());
    auto round = std::make_shared<HUDRoundProgressView>(CGRectMake(0, 0, 80, 80));
    // The intrinsic size stays 37 by 37 even for a view made 80 by 80.
    EXPECT_EQ(round->intrinsicContentSize(), (CGSize{37, 37}));
    EXPECT_EQ(round->backgroundTintColor(), UIColor::colorWithWhite(1, 0.1));
}

}  // namespace
