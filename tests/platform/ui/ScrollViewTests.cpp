#include <gtest/gtest.h>

#include "platform/dispatch/TestClock.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/UIGestureRecognizer.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UIGeometry.h"
#include "platform/ui/UIKeyboard.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/UITextView.h"
#include "tests/support/ui/UIDriver.h"

namespace {

class ScrollRecorder : public UIScrollViewDelegate {
public:
    std::vector<std::string> calls;
    std::optional<CGPoint> reportedTarget;
    std::optional<CGPoint> replaceTarget;
    int scrolls = 0;
    void scrollViewDidScroll(UIScrollView&) override { ++scrolls; }
    void scrollViewWillBeginDragging(UIScrollView&) override { calls.push_back("willBeginDragging"); }
    void scrollViewWillEndDragging(UIScrollView&, CGPoint, CGPoint* target) override {
        calls.push_back("willEndDragging");
        reportedTarget = *target;
        if (replaceTarget) *target = *replaceTarget;
    }
    void scrollViewDidEndDragging(UIScrollView&, bool decelerate) override {
        calls.push_back(decelerate ? "didEndDragging decelerating" : "didEndDragging");
    }
    void scrollViewWillBeginDecelerating(UIScrollView&) override { calls.push_back("willBeginDecelerating"); }
    void scrollViewDidEndDecelerating(UIScrollView&) override { calls.push_back("didEndDecelerating"); }
    void scrollViewDidEndScrollingAnimation(UIScrollView&) override { calls.push_back("didEndScrollingAnimation"); }
};

class ScrollViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = std::make_shared<UIViewController>();
        driver.setRoot(root);
        scroll = std::make_shared<UIScrollView>(CGRectMake(100, 100, 300, 400));
        scroll->setContentSize({300, 2000});
        recorder = std::make_shared<ScrollRecorder>();
        scroll->setDelegate(recorder);
        root->view()->addSubview(scroll);
    }
    TestClock clock;
    UIDriver driver;
    UIViewControllerPtr root;
    std::shared_ptr<UIScrollView> scroll;
    std::shared_ptr<ScrollRecorder> recorder;
};

TEST_F(ScrollViewTest, ASlowDragMovesTheContentWithTheFingerAndStopsWhereItIsLifted) {
    TouchInjector touch(driver.window());
    touch.touchDown({250, 450});
    touch.moveTo({250, 250}, 200);  // a point a frame: too slow to glide
    EXPECT_TRUE(scroll->isDragging());
    EXPECT_EQ(scroll->contentOffset(), (CGPoint{0, 200}));
    touch.hold(0.2);
    touch.touchUp();
    driver.settle();
    EXPECT_EQ(scroll->contentOffset(), (CGPoint{0, 200}));
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"willBeginDragging", "willEndDragging", "didEndDragging"}));
    EXPECT_GT(recorder->scrolls, 10);
    EXPECT_FALSE(scroll->isDragging());
}

TEST_F(ScrollViewTest, AFlickGlidesOnAndComesToRestOnTheTargetTheDelegateSaw) {
    driver.drag({250, 450}, {250, 250}, 5);
    ASSERT_TRUE(recorder->reportedTarget);
    EXPECT_GT(recorder->reportedTarget->y, 250);  // further than the finger took it
    EXPECT_EQ(scroll->contentOffset(), *recorder->reportedTarget);
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"willBeginDragging", "willEndDragging", "didEndDragging decelerating",
                                                         "willBeginDecelerating", "didEndDecelerating"}));

    // The delegate may choose the resting place; a fling past the end stops at the end.
    recorder->calls.clear();
    recorder->replaceTarget = CGPoint{0, 640};
    driver.drag({250, 450}, {250, 300}, 5);
    EXPECT_EQ(scroll->contentOffset(), (CGPoint{0, 640}));
    recorder->replaceTarget.reset();
    driver.drag({250, 480}, {250, 110}, 2);
    driver.drag({250, 480}, {250, 110}, 2);
    driver.drag({250, 480}, {250, 110}, 2);
    EXPECT_EQ(scroll->contentOffset(), (CGPoint{0, 1600}));
}

TEST_F(ScrollViewTest, PagingComesToRestOnAWholePage) {
    scroll->setContentSize({1500, 400});
    scroll->setPagingEnabled(true);
    struct Case {
        const char* what;
        double from, to;
        int steps;
        double page;  // the page the strip rests on, starting from page 0
    };
    const Case cases[] = {
        {"less than half, slowly: back", 350, 210, 140, 0},
        {"more than half, slowly: on", 350, 190, 160, 1},
        {"a short flick: the next page", 350, 290, 3, 1},
        {"a long flick: one page only", 390, 110, 2, 1},
    };
    for (const Case& c : cases) {
        scroll->setContentOffset(CGPointZero);
        recorder->calls.clear();
        driver.drag({c.from, 300}, {c.to, 300}, c.steps);
        EXPECT_EQ(scroll->contentOffset(), (CGPoint{c.page * 300, 0})) << c.what;
        EXPECT_EQ(recorder->calls.back(), "didEndDecelerating") << c.what;
    }
}

TEST_F(ScrollViewTest, CodeAndTheWheelScrollWithinTheContent) {
    scroll->setContentOffset({0, 300}, true);
    EXPECT_EQ(UIScrollView::scrollingCount(), 1u);
    driver.settle();
    EXPECT_EQ(scroll->contentOffset(), (CGPoint{0, 300}));
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"didEndScrollingAnimation"}));

    scroll->scrollRectToVisible(CGRectMake(0, 900, 10, 50), false);  // just enough to show it
    EXPECT_EQ(scroll->contentOffset(), (CGPoint{0, 550}));
    scroll->scrollRectToVisible(CGRectMake(0, 600, 10, 50), false);  // already shown: no move
    EXPECT_EQ(scroll->contentOffset(), (CGPoint{0, 550}));

    EXPECT_TRUE(driver.scroll({200, 200}, 0, 120));
    EXPECT_EQ(scroll->contentOffset(), (CGPoint{0, 670}));
    EXPECT_TRUE(driver.scroll({200, 200}, 0, 5000));
    EXPECT_EQ(scroll->contentOffset(), (CGPoint{0, 1600}));
    EXPECT_FALSE(driver.scroll({200, 200}, 40, 0));  // nothing wider to show
    EXPECT_FALSE(driver.scroll({700, 600}, 0, 40));  // not over the scroll view

    scroll->setContentInset({50, 0, 30, 0});
    EXPECT_EQ(scroll->maximumContentOffset(), (CGPoint{0, 1630}));
    driver.scroll({200, 200}, 0, -9000);
    EXPECT_EQ(scroll->contentOffset(), (CGPoint{0, -50}));
}

TEST_F(ScrollViewTest, ASidewaysSwipeOnAVerticalListReachesTheRowsRecognizer) {
    auto row = std::make_shared<UIView>(CGRectMake(0, 0, 300, 44));
    int swipes = 0;
    auto swipe = std::make_shared<UISwipeGestureRecognizer>([&](UIGestureRecognizer&) { ++swipes; });
    swipe->setDirection(UISwipeGestureRecognizerDirectionLeft);
    row->addGestureRecognizer(swipe);
    scroll->addSubview(row);
    driver.swipe(row.get(), UISwipeGestureRecognizerDirectionLeft);
    EXPECT_EQ(swipes, 1);
    EXPECT_EQ(scroll->contentOffset(), CGPointZero);
    // Up and down is the list's own: the row's swipe does not fire.
    TouchInjector touch(driver.window());
    touch.touchDown({250, 122});
    touch.moveTo({250, 22}, 10);
    touch.hold(0.2);  // still before lifting: no glide
    touch.touchUp();
    driver.settle();
    EXPECT_EQ(swipes, 1);
    EXPECT_EQ(scroll->contentOffset(), (CGPoint{0, 100}));
    // A swipe the other way is no left swipe.
    scroll->setContentOffset(CGPointZero);
    driver.swipe(row.get(), UISwipeGestureRecognizerDirectionRight);
    EXPECT_EQ(swipes, 1);
}

// A view scrolled to the end of its content that grows (turned to a taller screen) shows the
// content's end, not empty room past it, however it grew; an offset a caller put past the end,
// and one a finger holds, stay.
TEST_F(ScrollViewTest, AViewThatChangesSizeKeepsAnOffsetWithinTheContentWithinIt) {
    enum class Grown { ByFrame, ByBounds, WithItsHolder };
    struct Case {
        const char* what;
        double offset;
        double height;
        Grown how;
        double expected;
    };
    const Case cases[] = {
        {"at the end, taller by its frame", 1600, 1000, Grown::ByFrame, 1000},
        {"at the end, taller by its bounds", 1600, 1000, Grown::ByBounds, 1000},
        {"at the end, taller with its holder", 1600, 1000, Grown::WithItsHolder, 1000},
        {"in the middle, taller", 500, 1000, Grown::ByFrame, 500},
        {"at the end, shorter", 1600, 200, Grown::ByFrame, 1600},
        {"at the end, taller than the content", 1600, 2500, Grown::WithItsHolder, 0},
        {"put past the end by a caller", 1800, 1000, Grown::ByFrame, 1800},
    };
    for (const Case& c : cases) {
        auto holder = std::make_shared<UIView>(CGRectMake(0, 0, 300, 400));
        auto view = std::make_shared<UIScrollView>(holder->bounds());
        view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        view->setContentSize({300, 2000});
        holder->addSubview(view);
        view->setContentOffset({0, c.offset});
        auto heard = std::make_shared<ScrollRecorder>();
        view->setDelegate(heard);
        switch (c.how) {
        case Grown::ByFrame: view->setFrame(CGRectMake(0, 0, 300, c.height)); break;
        case Grown::ByBounds: view->setBounds({view->bounds().origin, {300, c.height}}); break;
        case Grown::WithItsHolder: holder->setFrame(CGRectMake(0, 0, 300, c.height)); break;
        }
        EXPECT_EQ(view->bounds().size.height, c.height) << c.what;
        EXPECT_EQ(view->contentOffset(), (CGPoint{0, c.expected})) << c.what;
        EXPECT_EQ(heard->scrolls, c.expected == c.offset ? 0 : 1) << c.what << ": the delegate hears of a move once";
    }

    // A finger on the content holds the offset, whatever the size does meanwhile.
    scroll->setContentOffset({0, 1600});
    TouchInjector touch(driver.window());
    touch.touchDown({250, 300});
    touch.moveTo({250, 350}, 5);
    ASSERT_TRUE(scroll->isDragging());
    const CGPoint held = scroll->contentOffset();
    scroll->setFrame(CGRectMake(100, 100, 300, 1000));
    EXPECT_EQ(scroll->contentOffset(), held);
    touch.touchUp();
    driver.settle();
}

// Keys standing over the lower part of the view: its bottom inset takes the part they cover
// while its content reaches under them, a rect asked for shows above them, and once they go
// the offset left in their room comes back so that a drag reaches the content's start.
TEST_F(ScrollViewTest, TheKeysRoomIsTheirsWhileTheyAreUpAndGivenBackWholeWhenTheyGo) {
    struct Case {
        const char* what;
        double contentHeight;
        double keysTop;  // in the window; the view stands from 100 to 500
        double covered;
    };
    const Case cases[] = {
        {"content reaching under the keys", 2000, 400, 100},
        {"content ending above the keys", 250, 400, 0},
        {"keys below the view", 2000, 600, 0},
        {"keys over the whole view", 2000, 50, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scroll->setContentOffset(CGPointZero);
        scroll->setContentSize({300, c.contentHeight});
        scroll->setKeysFrame(CGRectMake(0, c.keysTop, 1024, 768 - c.keysTop));
        driver.settle();
        EXPECT_EQ(scroll->contentInset().bottom, c.covered);
        EXPECT_EQ(scroll->scrollIndicatorInsets().bottom, c.covered);
        EXPECT_EQ(scroll->maximumContentOffset().y, std::max(0.0, c.contentHeight + c.covered - 400));
        // Shown where the keys leave room for it.
        scroll->scrollRectToVisible(CGRectMake(0, 200, 300, 30), false);
        if (c.covered < 400 && c.contentHeight >= 230) {
            EXPECT_LE(scroll->convertRectToView(CGRectMake(0, 200, 300, 30), nullptr).origin.y + 30, std::min(c.keysTop, 500.0));
        }
        scroll->setContentOffset(scroll->maximumContentOffset());
        scroll->setKeysFrame(std::nullopt);
        driver.settle();
        EXPECT_EQ(scroll->contentInset().bottom, 0);
        EXPECT_EQ(scroll->contentOffset().y, std::max(0.0, c.contentHeight - 400)) << "scrolled into the keys' room";
        for (int drag = 0; drag < 20 && scroll->contentOffset().y > 0; ++drag) driver.drag({250, 150}, {250, 450});
        EXPECT_EQ(scroll->contentOffset().y, 0) << "the content's start is out of reach";
    }
}

// A field typed in far down the content: the view shows it above the keys when they come, and
// again when it takes another size, but leaves a drag of the person's own where it ends.
TEST_F(ScrollViewTest, WhatIsTypedInTheViewIsKeptAboveTheKeysWhenTheyMoveOrTheViewIsResized) {
    auto field = std::make_shared<UITextField>(CGRectMake(10, 900, 200, 30));
    scroll->addSubview(field);
    scroll->setContentOffset({0, 700});
    ASSERT_TRUE(field->becomeFirstResponder());
    const auto fieldInWindow = [&] { return field->convertRectToView(field->bounds(), nullptr); };
    const auto keysTop = [&] { return CGRectGetMinY(driver.window().keyboard().frame()); };
    scroll->setKeysFrame(driver.window().keyboard().frame());
    driver.settle();
    EXPECT_GE(fieldInWindow().origin.y, 100);
    EXPECT_LE(CGRectGetMaxY(fieldInWindow()), keysTop());

    // The person's own drag stays.
    TouchInjector touch(driver.window());
    touch.touchDown({250, 150});
    touch.moveTo({250, 250}, 50);
    touch.hold(0.2);
    touch.touchUp();
    driver.settle();
    const CGPoint dragged = scroll->contentOffset();
    driver.settle();
    EXPECT_EQ(scroll->contentOffset(), dragged);

    // Shorter, its top moved down: the field shows again, whole.
    scroll->setFrame(CGRectMake(100, 300, 300, 300));
    driver.settle();
    EXPECT_GE(fieldInWindow().origin.y, 300);
    EXPECT_LE(CGRectGetMaxY(fieldInWindow()), keysTop());
    field->resignFirstResponder();
    scroll->setKeysFrame(std::nullopt);
    driver.settle();
}

// A box typed in, grouped with its caption in a view of the scroll view: the keys leave room for
// the caption and the box together where both fit, else for the box whole, else for the line
// of its caret.
TEST_F(ScrollViewTest, ABoxTypedInShowsWithItsCaptionWhereBothFitAboveTheKeys) {
    enum class Shown { CaptionAndBox, Box, CaretLine };
    struct Case {
        const char* name;
        double boxHeight;  // the room above the keys is 316 points
        Shown shown;
    };
    const Case cases[] = {
        {"both fit", 110, Shown::CaptionAndBox},
        {"the box alone fits", 300, Shown::Box},
        {"the box is taller than the room", 600, Shown::CaretLine},
    };
    for (const Case& c : cases) {
        // Scrolled to it from above and from below.
        for (const double from : {0.0, 1600.0}) {
            SCOPED_TRACE(std::string(c.name) + (from ? ", from below" : ", from above"));
            scroll->setContentOffset({0, from});
            auto group = std::make_shared<UIView>(CGRectMake(0, 900, 300, 30 + c.boxHeight));
            auto caption = std::make_shared<UIView>(CGRectMake(0, 0, 300, 30));
            auto box = std::make_shared<UITextView>(CGRectMake(10, 30, 280, c.boxHeight));
            box->setText("Fixes the port check");
            group->addSubview(caption);
            group->addSubview(box);
            scroll->addSubview(group);
            ASSERT_TRUE(box->becomeFirstResponder());
            const CGRect keys = driver.window().keyboard().frame();
            ASSERT_EQ(CGRectGetMinY(keys) - 100, 316);
            scroll->setKeysFrame(keys);
            driver.settle();

            const CGRect shown = c.shown == Shown::CaptionAndBox ? group->convertRectToView(group->bounds(), nullptr)
                                 : c.shown == Shown::Box         ? box->convertRectToView(box->bounds(), nullptr)
                                                                 : box->convertRectToView(*box->typingLineRect(), nullptr);
            EXPECT_GE(shown.origin.y, 100 - 0.5) << NSStringFromCGRect(shown);
            EXPECT_LE(CGRectGetMaxY(shown), CGRectGetMinY(keys) + 0.5) << NSStringFromCGRect(shown);
            box->resignFirstResponder();
            scroll->setKeysFrame(std::nullopt);
            group->removeFromSuperview();
            driver.settle();
        }
    }
}

}  // namespace
