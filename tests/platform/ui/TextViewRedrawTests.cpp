// What a text view shows after an edit is what a view given the edited text afresh shows, pixel
// for pixel: no line drawn twice, none left where it was.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dispatch/TestClock.h"
#include "platform/foundation/UTF16.h"
#include "platform/graphics/Bitmap.h"
#include "platform/ui/UITextView.h"
#include "tests/support/LongWords.h"
#include "tests/support/ui/UIDriver.h"

namespace {

// Paragraphs long enough to be laid out a few lines at a time, of tabs, accented letters, a
// combining accent, wide characters and an emoji, each ending in CR LF.
std::string mixedParagraphs() {
    const std::string phrase = "caf\xC3\xA9\tna\xC3\xAFve e\xCC\x81t\xC3\xA9 \xE6\xBC\xA2\xE5\xAD\x97 \xF0\x9F\x98\x80 code; ";
    std::string text;
    for (int paragraph = 0; paragraph < 4; ++paragraph) {
        for (int i = 0; i < 40; ++i) text += phrase;
        text += "\r\n";
    }
    return text;
}

class TextViewRedrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = std::make_shared<UIViewController>();
        driver.setRoot(root);
    }

    // With `coloured`, every fifth UTF-16 unit of the text from the third on is blue.
    std::shared_ptr<UITextView> showing(const std::string& text, bool coloured = false) {
        auto view = std::make_shared<UITextView>(CGRectMake(100, 100, 400, 300));
        root->view()->addSubview(view);
        if (coloured) {
            NSAttributedString attributed(text);
            NSTextAttributes blue;
            blue.foregroundColor = UIColor::blueColor();
            std::vector<NSRange> ranges;
            for (std::size_t at = 2; at < utf16Length(text); at += 5) ranges.push_back({at, 1});
            attributed.addAttributes(blue, ranges);
            view->setAttributedText(attributed);
        } else {
            view->setText(text);
        }
        driver.settle();
        return view;
    }

    // The view alone, from its bounds' origin.
    static Bitmap picture(UITextView& view) {
        Bitmap bitmap(int(view.bounds().size.width), int(view.bounds().size.height));
        CGContext context(bitmap);
        view.renderInContext(context);
        return bitmap;
    }

    // The edited view shows what a view given its text afresh shows, with the same caret at the
    // same scroll.
    void expectShownAsAFreshView(UITextView& edited, bool coloured) {
        driver.settle();
        const Bitmap shown = picture(edited);
        auto fresh = showing(edited.text());
        if (coloured) fresh->setAttributedText(edited.attributedText());
        fresh->becomeFirstResponder();
        fresh->setSelectedRange(edited.selectedRange());
        fresh->setContentOffset(edited.contentOffset());
        driver.settle();
        EXPECT_EQ(fresh->contentOffset(), edited.contentOffset());
        EXPECT_TRUE(shown.rgbaBytes() == picture(*fresh).rgbaBytes()) << "drawn otherwise than afresh";
        fresh->removeFromSuperview();
        edited.becomeFirstResponder();
        driver.settle();
    }

    TestClock clock;
    UIDriver driver;
    UIViewControllerPtr root;
};

// The edits go in the middle of the second line, where a tap puts the caret; what they move
// is drawn at once from the layouts the edit made.
TEST_F(TextViewRedrawTest, AfterAnEditItShowsWhatAFreshViewOfTheTextShows) {
    struct Case {
        const char* name;
        std::string text;
        bool coloured = false;
    };
    const std::vector<Case> cases = {
        {"words", fiveLetterWords(32 << 10)},
        {"one long word", oneWord(32 << 10)},
        {"CR LF paragraphs of tabs, accents, wide characters and an emoji", mixedParagraphs()},
        {"coloured words", fiveLetterWords(32 << 10), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto edited = showing(c.text, c.coloured);
        const double line = edited->font().lineHeight(), top = edited->textContainerInset().top;
        const CGPoint second = edited->convertPointToView({200, top + 1.5 * line}, nullptr);
        ASSERT_TRUE(driver.tapAt(second.x, second.y));
        ASSERT_TRUE(driver.type("Q"));
        {
            SCOPED_TRACE("a letter typed");
            expectShownAsAFreshView(*edited, c.coloured);
        }
        edited->deleteBackward();
        edited->deleteBackward();
        {
            SCOPED_TRACE("two letters taken");
            expectShownAsAFreshView(*edited, c.coloured);
        }
        ASSERT_TRUE(driver.pressReturn());
        {
            SCOPED_TRACE("a return typed");
            expectShownAsAFreshView(*edited, c.coloured);
        }
        edited->removeFromSuperview();
    }
}

}  // namespace
