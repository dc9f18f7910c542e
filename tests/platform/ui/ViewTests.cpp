/*
 * Checks the base view class: its geometry, autoresizing, subview tree, coordinate conversion, hit
 * testing, tint, layout passes and drawing. Most tests build small trees of bare views and ask
 * them directly, with no window or driver; only the drawing test renders a whole screen and reads
 * pixels back. Expected numbers are worked out by hand from the frames given, so changing a frame
 * means working out the numbers that follow from it. Within a test the steps build on each other,
 * each starting from the state the last one left.
 */
#include <gtest/gtest.h>

#include "tests/platform/ui/CountingView.h"

#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIView.h"
#include "platform/ui/UIWindow.h"
#include "tests/support/ui/UIDriver.h"

namespace {

// Shared pointers, because subviews() is compared with them, while superview(), hitTest() and
// viewWithTag() are compared with the raw pointer inside.
UIViewPtr view(double x, double y, double w, double h) { return std::make_shared<UIView>(CGRectMake(x, y, w, h)); }

TEST(UIView, FrameBoundsCenterAndTransformStayConsistent) {
    auto v = view(10, 20, 100, 50);
    // Half the size added to the origin: 10 + 100/2 and 20 + 50/2.
    EXPECT_EQ(v->center(), (CGPoint{60, 45}));
    EXPECT_EQ(v->bounds(), CGRectMake(0, 0, 100, 50));
    v->setCenter({100, 100});
    // Moving the centre keeps the size, so the origin is 100 - 50 and 100 - 25.
    EXPECT_EQ(v->frame(), CGRectMake(50, 75, 100, 50));
    v->setTransform(CGAffineTransformMakeScale(2, 2));
    // The scale works about the centre (100, 100): the box doubles to 200 by 100, which puts its
    // origin at 100 - 100 and 100 - 50. The bounds stay in the view's own units and do not grow.
    EXPECT_EQ(v->frame(), CGRectMake(0, 50, 200, 100));
    EXPECT_EQ(v->bounds().size, (CGSize{100, 50}));
    v->setBounds(CGRectMake(5, 5, 10, 10));  // the origin scrolls the content, not the frame
    EXPECT_EQ(v->center(), (CGPoint{100, 100}));
}

TEST(UIView, AutoresizingSharesTheChangeAmongFlexibleParts) {
    struct Case {
        unsigned mask;
        CGRect expected;  // child (10, 20, 80, 60) in a 100x100 parent grown to 200x150
    };
    // The parent grows by 100 across and 50 down. Across, the child has 10 before it, 80 of width
    // and 10 after; down, 20, 60 and 20. A single flexible part takes the whole growth, as in 80 +
    // 100 = 180; several split it by their old sizes, so equal margins give 10 + 50 = 60 and 20 +
    // 25 = 45. An axis with no flexible part keeps its origin and size.
    const Case cases[] = {
        {UIViewAutoresizingNone, CGRectMake(10, 20, 80, 60)},
        {UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight, CGRectMake(10, 20, 180, 110)},
        {UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleTopMargin, CGRectMake(110, 70, 80, 60)},
        {UIViewAutoresizingFlexibleRightMargin | UIViewAutoresizingFlexibleBottomMargin, CGRectMake(10, 20, 80, 60)},
        // Both margins flexible: shared in proportion to 10 and 10 (x), 20 and 20 (y).
        {UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin |
             UIViewAutoresizingFlexibleTopMargin | UIViewAutoresizingFlexibleBottomMargin,
         CGRectMake(60, 45, 80, 60)},
        // Width and right margin: 80 and 10 share 100.
        {UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleRightMargin,
         CGRectMake(10, 20, 80 + 100.0 * 80 / 90, 60)},
    };
    for (const Case& c : cases) {
        auto parent = view(0, 0, 100, 100);
        auto child = view(10, 20, 80, 60);
        child->setAutoresizingMask(c.mask);
        parent->addSubview(child);
        // The child must already be in the tree with its mask set, since this resize is what
        // shares out the change.
        parent->setFrame(CGRectMake(0, 0, 200, 150));
        CGRect f = child->frame();
        // A tolerance, since 100 * 80 / 90 has no exact binary value.
        EXPECT_NEAR(f.origin.x, c.expected.origin.x, 1e-9) << c.mask;
        EXPECT_NEAR(f.origin.y, c.expected.origin.y, 1e-9) << c.mask;
        EXPECT_NEAR(f.size.width, c.expected.size.width, 1e-9) << c.mask;
        EXPECT_NEAR(f.size.height, c.expected.size.height, 1e-9) << c.mask;
    }
}

TEST(UIView, TreeOperationsKeepOneParentAndOrder) {
    auto a = view(0, 0, 10, 10), b = view(0, 0, 10, 10), c = view(0, 0, 10, 10), other = view(0, 0, 10, 10);
    a->addSubview(b);
    a->addSubview(c);
    other->addSubview(b);  // moves
    EXPECT_EQ(a->subviews().size(), 1u);
    EXPECT_EQ(b->superview(), other.get());
    // This also takes b back from its other parent, so a now holds b, c. Bringing b to the front
    // makes that c, b, and sending it back restores b, c.
    a->insertSubview(b, 0);
    EXPECT_EQ(a->subviews().front(), b);
    a->bringSubviewToFront(b.get());
    EXPECT_EQ(a->subviews().back(), b);
    a->sendSubviewToBack(b.get());
    EXPECT_EQ(a->subviews().front(), b);
    b->addSubview(a);  // a cycle is refused
    EXPECT_EQ(a->superview(), nullptr);
    c->removeFromSuperview();
    EXPECT_EQ(c->superview(), nullptr);
    // Only b is left, which also shows that the refused call did not detach it from a.
    EXPECT_EQ(a->subviews().size(), 1u);
}

TEST(UIView, ViewWithTagSearchesDepthFirstSelfFirst) {
    auto root = view(0, 0, 10, 10), first = view(0, 0, 1, 1), deep = view(0, 0, 1, 1), second = view(0, 0, 1, 1);
    root->setTag(7);
    first->addSubview(deep);
    root->addSubview(first);
    root->addSubview(second);
    deep->setTag(5);
    second->setTag(5);
    EXPECT_EQ(root->viewWithTag(7), root.get());
    // The view tagged 5 directly under the root comes later and is not returned, though it lies
    // less deep.
    EXPECT_EQ(root->viewWithTag(5), deep.get());  // depth first: inside the first subview
    EXPECT_EQ(root->viewWithTag(99), nullptr);
}

TEST(UIView, ConvertsRectsThroughOffsetsScrollingAndTransforms) {
    auto root = view(0, 0, 500, 500), a = view(100, 50, 200, 200), b = view(10, 10, 50, 50);
    root->addSubview(a);
    a->addSubview(b);
    // The offsets add up: 100 + 10 across and 50 + 10 down.
    EXPECT_EQ(b->convertRectToView(CGRectMake(0, 0, 5, 5), root.get()), CGRectMake(110, 60, 5, 5));
    EXPECT_EQ(root->convertRectToView(CGRectMake(110, 60, 5, 5), b.get()), CGRectMake(0, 0, 5, 5));
    a->setBounds(CGRectMake(0, 20, 200, 200));  // scrolled down by 20
    // The bounds origin is subtracted on the way out: 50 + 10 - 20 = 40.
    EXPECT_EQ(b->convertPointToView({0, 0}, root.get()), (CGPoint{110, 40}));
    a->setBounds(CGRectMake(0, 0, 200, 200));
    a->setTransform(CGAffineTransformMakeScale(2, 2));  // about a's centre (200, 150)
    CGPoint p = b->convertPointToView({0, 0}, root.get());
    // The origin of b lies 90 left of and above the middle of a, (100, 100) in its own
    // coordinates. Doubled, that is 180 from (200, 150), giving (20, -30).
    EXPECT_NEAR(p.x, 200 + (10 - 100) * 2, 1e-9);
    EXPECT_NEAR(p.y, 150 + (10 - 100) * 2, 1e-9);
    CGPoint back = b->convertPointFromView(p, root.get());
    EXPECT_NEAR(back.x, 0, 1e-9);
    EXPECT_NEAR(back.y, 0, 1e-9);
}

TEST(UIView, HitTestingSkipsHiddenTransparentAndInertViewsAndPrefersTheFront) {
    auto root = view(0, 0, 100, 100), back = view(0, 0, 100, 100), front = view(0, 0, 50, 50);
    root->addSubview(back);
    root->addSubview(front);
    EXPECT_EQ(root->hitTest({10, 10}, nullptr), front.get());
    EXPECT_EQ(root->hitTest({70, 70}, nullptr), back.get());
    EXPECT_EQ(root->hitTest({150, 10}, nullptr), nullptr);

    // Each blocker is put on a view added last, hence in front at (10, 10); the hit must pass
    // through it to the view beneath. An alpha of 0.005 counts as transparent though it is not
    // zero.
    const std::function<void(UIView&)> blockers[] = {
        [](UIView& v) { v.setHidden(true); },
        [](UIView& v) { v.setAlpha(0.005); },
        [](UIView& v) { v.setUserInteractionEnabled(false); },
    };
    for (const auto& block : blockers) {
        auto f = view(0, 0, 50, 50);
        root->addSubview(f);
        block(*f);
        EXPECT_EQ(root->hitTest({10, 10}, nullptr), front.get());
        f->removeFromSuperview();
    }
    // A subview outside its parent's bounds is not hit through the parent.
    auto outside = view(60, 60, 20, 20);
    front->addSubview(outside);
    EXPECT_EQ(root->hitTest({120, 120}, nullptr), nullptr);
}

TEST(UIView, ASystemButtonsTitleFollowsTheTintItInheritsAsItMoves) {
    const UIColor white = UIColor::whiteColor(), red = UIColor::redColor();
    auto bar = view(0, 0, 400, 44), panel = view(0, 100, 400, 200), inner = view(0, 0, 100, 100);
    bar->setTintColor(white);
    panel->setTintColor(red);
    panel->addSubview(inner);
    // Built alone, as bar items are, before it joins anything.
    auto button = UIButton::buttonWithType(UIButtonType::System);
    button->setTitle("Add", UIControlStateNormal);
    // Read while the button has neither a parent nor a tint of its own, as the baseline for the
    // last check.
    const UIColor systemBlue = button->titleLabel()->textColor();

    bar->addSubview(button);
    EXPECT_EQ(button->titleLabel()->textColor(), white) << "joined a white-tinted bar";
    inner->addSubview(button);
    // The direct parent has no tint set, so the colour comes from the panel above it.
    EXPECT_EQ(button->titleLabel()->textColor(), red) << "moved under a red-tinted ancestor";
    button->setTintColor(white);
    bar->addSubview(button);
    button->setTintColor(std::nullopt);
    EXPECT_EQ(button->titleLabel()->textColor(), white) << "its own tint cleared, the bar's shows";
    button->removeFromSuperview();
    EXPECT_EQ(button->titleLabel()->textColor(), systemBlue) << "alone again";
}

TEST(UIView, LayoutRunsOnceWhenNeededAndAfterResizing) {
    auto v = std::make_shared<CountingView>(CGRectMake(0, 0, 10, 10));
    v->layoutIfNeeded();
    v->layoutIfNeeded();
    // A new view needs layout without being told; the second call finds nothing to do.
    EXPECT_EQ(v->layouts, 1);
    v->setFrame(CGRectMake(0, 0, 20, 10));
    v->setNeedsLayout();
    v->layoutIfNeeded();
    // The resize and the explicit request are met by one pass.
    EXPECT_EQ(v->layouts, 2);
    v->setCenter({50, 50});  // moving is not resizing
    v->layoutIfNeeded();
    EXPECT_EQ(v->layouts, 2);
}

TEST(UIView, DrawsBackgroundCornersBordersAndChildrenInOrder) {
    UIDriver driver;
    auto root = std::make_shared<UIViewController>();
    driver.setRoot(root);
    auto box = view(100, 100, 100, 100);
    box->setBackgroundColor(UIColor::redColor());
    box->layer()->setCornerRadius(30);
    box->layer()->setBorderColor(UIColor::blueColor());
    box->layer()->setBorderWidth(4);
    auto child = view(40, 40, 20, 20);
    child->setBackgroundColor(UIColor::greenColor());
    box->addSubview(child);
    auto faded = view(300, 100, 50, 50);
    faded->setBackgroundColor(UIColor::blackColor());
    faded->setAlpha(0.5);
    auto layered = view(400, 100, 100, 100);
    layered->setBackgroundColor(UIColor::whiteColor());
    layered->layer()->setShadowColor(UIColor::blackColor());
    layered->layer()->setShadowOpacity(1);
    layered->layer()->setShadowOffset({0, 10});
    layered->layer()->setShadowRadius(4);
    auto stripe = std::make_shared<CALayer>();
    stripe->setFrame(CGRectMake(0, 90, 100, 10));
    stripe->setBackgroundColor(UIColor::blueColor());
    // Half of 100 about the middle, 50, leaves 25 on each side. On screen that is x 425 to 475, y
    // 190 to 200.
    stripe->setAffineTransform(CGAffineTransformMakeScale(0.5, 1));  // about its centre: x 25...75
    layered->layer()->addSublayer(stripe);
    root->view()->addSubview(box);
    root->view()->addSubview(faded);
    root->view()->addSubview(layered);
    Bitmap shot = driver.render();
    EXPECT_EQ(shot.pixel(450, 195), (RGBA8{0, 0, 255, 255}));      // the sublayer
    EXPECT_EQ(shot.pixel(410, 195), (RGBA8{255, 255, 255, 255}));  // outside the scaled stripe
    // The view ends at y 200 and its shadow is shifted down by 10, so y 205 is under the shadow
    // alone.
    EXPECT_LT(shot.pixel(450, 205).r, 128);                       // the shadow below the view
    EXPECT_EQ(shot.pixel(150, 120), (RGBA8{255, 0, 0, 255}));  // background
    EXPECT_EQ(shot.pixel(150, 150), (RGBA8{0, 255, 0, 255}));  // child on top
    EXPECT_EQ(shot.pixel(150, 101), (RGBA8{0, 0, 255, 255}));  // border
    // The corner's arc is centred on (130, 130); this pixel is about 39 away, beyond the radius of
    // 30.
    EXPECT_EQ(shot.pixel(102, 102), (RGBA8{255, 255, 255, 255}));  // rounded corner: white behind
    RGBA8 grey = shot.pixel(320, 120);
    // Black at half alpha over white is about 127.5, so the tolerance allows for rounding.
    EXPECT_NEAR(grey.r, 128, 2);
    EXPECT_EQ(grey.a, 255);
}

}  // namespace
