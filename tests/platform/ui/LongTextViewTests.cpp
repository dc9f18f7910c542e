// A text view over a long text, laid out only where it is shown: what it shows stays where it is
// on screen while the text above it is laid out and comes out taller or shorter than estimated,
// and a letter typed goes where the caret showed it.

#include <gtest/gtest.h>

#include <string>

#include "platform/dispatch/TestClock.h"
#include "platform/foundation/UTF16.h"
#include "platform/ui/UITextView.h"
#include "tests/support/LongWords.h"
#include "tests/support/ui/UIDriver.h"

namespace {

// Paragraphs whose heights an estimate from their lengths gets wrong: words, which leave room
// at the ends of their lines, long words, which fill them, and short lines.
std::string unevenParagraphs(std::size_t bytes) {
    std::string text;
    for (unsigned i = 0; text.size() < bytes; ++i) {
        if (i % 5 == 0) text += fiveLetterWords(700, i);
        else if (i % 3 == 0) text += oneWord(400, i);
        else text += "line " + std::to_string(i);
        text += '\n';
    }
    return text;
}

class LongTextViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = std::make_shared<UIViewController>();
        driver.setRoot(root);
        view = std::make_shared<UITextView>(CGRectMake(100, 100, 400, 300));
        root->view()->addSubview(view);
        view->setText(unevenParagraphs(20000));
        driver.settle();
    }

    // Scrolled to the end as a person drags there: again while what came into view moved it.
    void scrollToTheEnd() {
        do {
            view->setContentOffset(view->maximumContentOffset());
            driver.settle();
        } while (view->contentOffset() != view->maximumContentOffset());
    }

    // Taps the view at a point of its own; answers where the caret went (UTF-16 units).
    std::size_t tapAt(CGPoint point) {
        const CGPoint at = view->convertPointToView(point, nullptr);
        EXPECT_TRUE(driver.tapAt(at.x, at.y));
        return view->selectedRange().location;
    }

    // Where the caret before the offset shows on screen, in the view's frame.
    CGPoint shownAt(std::size_t offset) const {
        const CGRect caret = view->caretRectForPosition(offset);
        return {caret.origin.x, caret.origin.y - view->contentOffset().y};
    }

    TestClock clock;
    UIDriver driver;
    UIViewControllerPtr root;
    std::shared_ptr<UITextView> view;
};

// Scrolled up from the end half a view at a time, the text in the middle of the view moves down
// by half a view each time, however tall the text laid out above it came out; at the top the
// first line is where it always is, and the content is as tall as the text laid out whole.
TEST_F(LongTextViewTest, WhatItShowsStaysInPlaceWhileTheTextAboveItIsLaidOut) {
    view->setEditable(false);
    scrollToTheEnd();
    const double half = view->bounds().size.height / 2;
    int steps = 0;
    while (view->contentOffset().y > 0) {
        const std::size_t shown = tapAt({200, view->contentOffset().y + half});
        const CGPoint before = shownAt(shown);
        const double scroll = std::min(half, view->contentOffset().y);
        view->setContentOffset({0, view->contentOffset().y - scroll});
        driver.settle();
        // At the top, text above that came out shorter than estimated leaves none to scroll to.
        if (view->contentOffset().y > 0) {
            EXPECT_EQ(shownAt(shown).y, before.y + scroll) << "step " << steps;
        }
        ASSERT_LT(++steps, 200);
    }
    EXPECT_GT(steps, 10);
    EXPECT_EQ(view->caretRectForPosition(0).origin.y, view->textContainerInset().top);
    EXPECT_EQ(view->contentSize().height, view->sizeThatFits(view->bounds().size).height);
}

// Scrolled to its end in one move, it shows the end once the text there is laid out, however
// much taller than estimated that text came out: a long paragraph, and lines of some lengths.
TEST_F(LongTextViewTest, ScrolledToItsEndItShowsTheEndOnceTheTextThereIsLaidOut) {
    for (const std::string& text : {oneWord(300 << 10), unevenParagraphs(300 << 10)}) {
        view->setText(text);
        view->setContentOffset(view->maximumContentOffset());
        driver.settle();
        EXPECT_EQ(view->contentOffset(), view->maximumContentOffset());
        const CGRect end = view->caretRectForPosition(utf16Length(text));
        EXPECT_NEAR(CGRectGetMaxY(end) + view->textContainerInset().bottom - view->contentOffset().y, view->bounds().size.height, 1);
    }
}

// Asked the size that fits it, it answers as its content is measured: a long text laid out as
// far as a view of that size shows it from the top and estimated below, a short one exactly.
TEST_F(LongTextViewTest, TheSizeThatFitsALongTextIsMeasuredAsFarAsAViewOfThatSizeShowsIt) {
    const double fits = view->sizeThatFits(view->bounds().size).height;
    EXPECT_EQ(fits, view->contentSize().height);
    auto narrow = std::make_shared<UITextView>(CGRectMake(550, 100, 250, 300));
    root->view()->addSubview(narrow);
    narrow->setText(view->text());
    driver.settle();
    EXPECT_EQ(view->sizeThatFits(narrow->bounds().size).height, narrow->contentSize().height);
    // Laid out whole, the text measures otherwise than estimated.
    scrollToTheEnd();
    EXPECT_NE(view->contentSize().height, fits);

    view->setText("two lines\nof text");
    const UIEdgeInsets inset = view->textContainerInset();
    EXPECT_NEAR(view->sizeThatFits({200, 0}).height, std::ceil(2 * view->font().lineHeight()) + inset.top + inset.bottom, 1);
}

// In the middle of the text, never laid out before the view was scrolled there, at its end and
// at its start: each letter typed lands where the tap put the caret, and the text it is typed
// into stays where it was on screen.
TEST_F(LongTextViewTest, LettersTypedIntoALongTextGoWhereTheCaretShowedThem) {
    std::string expected = view->text();
    const auto typeHere = [&](CGPoint tap) {
        const std::size_t at = tapAt(tap);
        const CGPoint caret = shownAt(at);
        EXPECT_NEAR(caret.y + view->contentOffset().y, tap.y, view->font().lineHeight());
        ASSERT_TRUE(driver.type("Q"));
        expected.insert(at, "Q");
        EXPECT_EQ(shownAt(at).y, caret.y) << "the line typed on moved";
    };
    view->setContentOffset({0, view->contentSize().height / 2});
    driver.settle();
    typeHere({150, view->contentOffset().y + 100});
    scrollToTheEnd();
    const CGRect end = view->caretRectForPosition(expected.size());
    typeHere({CGRectGetMaxX(end) + 20, CGRectGetMidY(end)});
    view->setContentOffset({0, 0});
    driver.settle();
    typeHere({40, 20});
    EXPECT_EQ(view->text(), expected);
}

}  // namespace
