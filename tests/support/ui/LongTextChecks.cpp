#include "tests/support/ui/LongTextChecks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "platform/graphics/ParagraphStretches.h"
#include "platform/ui/UIKeyboard.h"
#include "tests/support/LongWords.h"

namespace {

// Lines sampled through the text, besides its first.
constexpr std::size_t kSampledLines = 64;

// Wholly inside, to half a point.
bool holds(CGRect outer, CGRect inner) {
    return inner.origin.x >= outer.origin.x - 0.5 && inner.origin.y >= outer.origin.y - 0.5 &&
           CGRectGetMaxX(inner) <= CGRectGetMaxX(outer) + 0.5 && CGRectGetMaxY(inner) <= CGRectGetMaxY(outer) + 0.5;
}

double lineTop(const UITextView& view, std::size_t offset) { return view.caretRectForPosition(offset).origin.y; }

// The first offset after `from` on a lower line than `from`'s; the end when there is none.
std::size_t nextLineStart(const UITextView& view, std::size_t from, std::size_t end) {
    const double top = lineTop(view, from);
    std::size_t low = from, step = 1, high = std::min(end, from + step);
    while (high < end && lineTop(view, high) == top) {
        low = high;
        step *= 2;
        high = std::min(end, from + step);
    }
    if (lineTop(view, high) == top) return end;
    // lineTop(low) is top, lineTop(high) is lower.
    while (high - low > 1) {
        const std::size_t middle = low + (high - low) / 2;
        (lineTop(view, middle) == top ? low : high) = middle;
    }
    return high;
}

}  // namespace

std::string oneLongWord(std::size_t bytes) { return oneWord(bytes, 7); }

void expectWrappedAtTheEdgeToTheEnd(UIDriver& driver, UITextView& view, const std::string& snap) {
    const std::string text = view.text();
    ASSERT_FALSE(text.empty());
    // Lines are checked in the text's ASCII start, where a byte is a character and a UTF-16
    // unit; a shown text may end in an ellipsis.
    const std::size_t ascii =
        std::size_t(std::find_if(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }) - text.begin());
    ASSERT_GT(ascii, 0u);
    const std::size_t length = utf16Length(text);
    const UIEdgeInsets inset = view.textContainerInset();
    const double width = view.bounds().size.width - inset.left - inset.right;
    const double lineHeight = view.font().lineHeight();

    // Each letter's width, from where the caret stands before and after it on one line: the
    // widest seen, as it stands at the end of a line, where no kerning with the next draws it in.
    std::map<char, double> widths;
    for (std::size_t i = 0; i + 1 < std::min<std::size_t>(ascii, 4000); ++i) {
        const CGRect before = view.caretRectForPosition(i), after = view.caretRectForPosition(i + 1);
        if (before.origin.y == after.origin.y) widths[text[i]] = std::max(widths[text[i]], after.origin.x - before.origin.x);
    }

    std::vector<std::size_t> samples{0};
    for (std::size_t k = 1; k <= kSampledLines; ++k) samples.push_back(k * (length - 1) / kSampledLines);
    std::size_t checked = 0;
    for (std::size_t from : samples) {
        const std::size_t next = nextLineStart(view, from, length);
        if (next == length) {
            // The last line: it ends before the edge.
            EXPECT_LE(view.caretRectForPosition(length).origin.x, inset.left + width + 0.5);
            continue;
        }
        EXPECT_NEAR(lineTop(view, next) - lineTop(view, from), lineHeight, 0.5) << "the line after offset " << from;
        if (next >= ascii) continue;
        const auto last = widths.find(text[next - 1]), following = widths.find(text[next]);
        if (last == widths.end() || following == widths.end()) continue;
        const double right = view.caretRectForPosition(next - 1).origin.x - inset.left + last->second;
        EXPECT_LE(right, width + 0.5) << "the line ending at offset " << next << " runs past the edge";
        // The line before a stretch of a long paragraph ends where the stretch starts.
        if (!startsStretch(text, next)) {
            EXPECT_GT(right + following->second, width - 0.5) << "the line ending at offset " << next << " ends short of the edge";
        }
        ++checked;
    }
    EXPECT_GT(checked, kSampledLines / 2) << "too few lines checked";

    // The end, brought into view as the caret brings it.
    view.scrollRangeToVisible({length, 0});
    driver.settle();
    const CGRect end = view.caretRectForPosition(length);
    EXPECT_TRUE(holds(view.bounds(), end)) << "the end is not in view";
    EXPECT_NEAR(CGRectGetMaxY(end) + inset.bottom, view.contentSize().height, 1) << "the text goes on below its end";

    if (view.isEditable()) {
        // A tap just right of the last character, on its line.
        const CGPoint tap = view.convertPointToView(CGPointMake(std::min(end.origin.x + 3, view.bounds().size.width - 2),
                                                                CGRectGetMidY(end)),
                                                    nullptr);
        ASSERT_TRUE(driver.tapAt(tap.x, tap.y));
        EXPECT_TRUE(view.isFirstResponder());
        EXPECT_EQ(view.selectedRange(), (NSRange{length, 0}));
        ASSERT_TRUE(driver.type("Z"));
        EXPECT_EQ(view.text(), text + "Z");
        // The caret after it is where the person sees it: in the view and above the keys.
        const CGRect caret = view.caretRectForPosition(length + 1);
        EXPECT_TRUE(holds(view.bounds(), caret)) << "the caret is not in view";
        const CGRect shown = view.convertRectToView(caret, nullptr);
        EXPECT_TRUE(holds(driver.window().bounds(), shown));
        if (driver.window().keyboard().isVisible()) {
            EXPECT_LE(CGRectGetMaxY(shown), CGRectGetMinY(driver.window().keyboard().frame()) + 0.5) << "the caret is under the keys";
        }
    }
    driver.snap(snap);
}
