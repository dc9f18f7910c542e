/*
 * Checks where an image view places its image for each tested content mode, that it takes its
 * image's size and lets touches through, and that an activity indicator's visibility and the
 * class-wide animating count follow starting and stopping.
 */
#include <gtest/gtest.h>

#include "platform/ui/UIActivityIndicatorView.h"
#include "platform/ui/UIImageView.h"

namespace {

TEST(UIImageView, ContentModesPlaceTheImage) {
    const CGSize image{40, 20};
    const CGRect box = CGRectMake(0, 0, 100, 100);
    struct Case {
        UIViewContentMode mode;
        CGRect expected;
    };
    // Fit takes the smaller ratio, 100 / 40 = 2.5, giving 100x50 centred at y 25. Fill takes the
    // larger, 100 / 20 = 5, giving 200x100, which overhangs by 50 on each side.
    const Case cases[] = {
        {UIViewContentMode::ScaleToFill, box},
        {UIViewContentMode::ScaleAspectFit, CGRectMake(0, 25, 100, 50)},
        {UIViewContentMode::ScaleAspectFill, CGRectMake(-50, 0, 200, 100)},
        {UIViewContentMode::Center, CGRectMake(30, 40, 40, 20)},
        {UIViewContentMode::TopLeft, CGRectMake(0, 0, 40, 20)},
        {UIViewContentMode::BottomRight, CGRectMake(60, 80, 40, 20)},
        {UIViewContentMode::Top, CGRectMake(30, 0, 40, 20)},
    };
    for (const Case& c : cases) EXPECT_EQ(UIImageView::contentRect(image, box, c.mode), c.expected) << int(c.mode);
}

TEST(UIImageView, TakesItsImagesSizeAndNoTouches) {
    auto view = std::make_shared<UIImageView>(UIImage::imageWithColor({1, 0, 0, 1}, {30, 12}));
    EXPECT_EQ(view->frame(), CGRectMake(0, 0, 30, 12));
    EXPECT_FALSE(view->isUserInteractionEnabled());
    // The point is inside the frame; it misses because interaction is off.
    EXPECT_EQ(view->hitTest({5, 5}, nullptr), nullptr);
}

TEST(UIActivityIndicatorView, ShowsOnlyWhileAnimatingUnlessToldOtherwise) {
    UIActivityIndicatorView spinner(UIActivityIndicatorViewStyle::WhiteLarge);
    EXPECT_EQ(spinner.frame().size, (CGSize{37, 37}));
    EXPECT_TRUE(spinner.isHidden());
    // The count covers every spinner in the process, so it is compared with its starting value.
    int before = UIActivityIndicatorView::animatingCount();
    spinner.startAnimating();
    // A repeated start counts once, so a single stop undoes both.
    spinner.startAnimating();
    EXPECT_FALSE(spinner.isHidden());
    EXPECT_EQ(UIActivityIndicatorView::animatingCount(), before + 1);
    spinner.stopAnimating();
    EXPECT_TRUE(spinner.isHidden());
    EXPECT_EQ(UIActivityIndicatorView::animatingCount(), before);
    // Takes effect at once, on a spinner already stopped.
    spinner.setHidesWhenStopped(false);
    EXPECT_FALSE(spinner.isHidden());
    EXPECT_EQ(spinner.color(), UIColor::whiteColor());
    spinner.setColor(UIColor::redColor());
    EXPECT_EQ(spinner.color(), UIColor::redColor());
}

}  // namespace
