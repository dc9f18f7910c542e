// Widgets that style themselves from the current look when they are made, and keep that
// style when the look changes later.

#include <gtest/gtest.h>

#include "platform/ui/UIGraphics.h"
#include "tests/toolkit/DrawTesting.h"
#include "tests/foundation/ui/ScreenHome.h"
#include "toolkit/BLabel.h"
#include "toolkit/CheckMarkLabel.h"
#include "toolkit/DisclosureView.h"
#include "toolkit/MetroImageView.h"
#include "toolkit/MetroLabel.h"
#include "toolkit/MetroSubLabel.h"
#include "toolkit/RowHeaderLabel.h"
#include "toolkit/RowLabel.h"
#include "toolkit/SelectiveBordersLayer.h"
#include "toolkit/Theme+Controls.h"
#include "toolkit/ThemedButton.h"
#include "toolkit/UIView+SelectiveBorders.h"

namespace {

// Pixels clearly of one primary colour.
int count(const Bitmap& b, int channel) {
    int n = 0;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) {
            RGBA8 p = b.pixel(x, y);
            const int c[3] = {p.r, p.g, p.b};
            // A pixel counts when its own channel is above 150 and the other two are at most 90.
            // Pure red (255, 0, 0) counts for channel 0, but white does not, nor do the pale mixed
            // pixels at the edge of red text on white.
            bool strong = c[channel] > 150;
            for (int i = 0; i < 3; ++i)
                if (i != channel && c[i] > 90) strong = false;
            n += strong;
        }
    return n;
}

class ThemedWidgetTest : public ScreenHome {
protected:
    // The base goes first, because it sets up the fresh home and application delegate in which the
    // theme is then installed.
    void SetUp() override {
        ScreenHome::SetUp();
        theme = installTheme();
    }
    // The installed theme itself, not a copy: the tests change it through this pointer and then
    // make widgets that read it.
    ThemePtr theme;
};

TEST_F(ThemedWidgetTest, AThemedButtonKeepsTheColoursItWasMadeWith) {
    theme->setButtonTitleColor(UIColor::redColor());
    theme->setButtonTitleFont(UIFont::boldSystemFontOfSize(20));
    ThemedButtonPtr button = ThemedButton::initWithTitle("Apply");
    // Measured with the same font the theme was given. The button adds 10 points to the width of
    // the title and is 27 high, so an empty title leaves a width of 10, as the last check shows.
    const double width = UIFont::boldSystemFontOfSize(20).sizeOfString("Apply").width;
    EXPECT_EQ(button->frame(), CGRectMake(0, 0, width + 10, 27));
    EXPECT_EQ(button->titleColorForState(UIControlStateNormal), UIColor::redColor());
    EXPECT_EQ(button->tintColor(), UIColor::redColor());
    EXPECT_EQ(button->backgroundColor(), UIColor::clearColor());
    EXPECT_EQ(button->backgroundImageForState(UIControlStateNormal), nullptr) << "no border image";
    button->layoutIfNeeded();
    EXPECT_GT(count(draw(*button), 0), 10) << "the title is drawn in red";

    theme->setButtonTitleColor(UIColor::blueColor());
    // Asks for a new drawing, so that the picture is not simply the one made before the theme
    // changed.
    button->setNeedsDisplay();
    const Bitmap later = draw(*button);
    EXPECT_GT(count(later, 0), 10) << "a later change of the look does not restyle it";
    // Not one blue pixel may appear. Together with the red count this shows that the title kept
    // its old colour.
    EXPECT_EQ(count(later, 2), 0);
    EXPECT_EQ(ThemedButton::initWithTitle("")->frame(), CGRectMake(0, 0, 10, 27));
}

TEST_F(ThemedWidgetTest, TheLooksFactoriesWireTheirActions) {
    int taps = 0, changes = 0;
    UIBarButtonItemPtr item = createBarButtonItemWithTitle(*theme, "Save", [&](UIControl&) { ++taps; });
    // A borrowed pointer into the bar item's custom view, valid only while the item lives.
    auto* button = dynamic_cast<ThemedButton*>(item->customView().get());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->currentTitle(), "Save");
    button->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(taps, 1);
    // The callback is tied to the value-changed event, while the button's is tied to a touch
    // released inside it. Each is fired directly here, with no touch on a screen.
    auto segments = createSegmentedControlWithItems(*theme, {"A", "B"}, [&](UIControl&) { ++changes; });
    EXPECT_TRUE(segments->isMomentary());
    EXPECT_EQ(segments->tintColor(), theme->buttonTitleColor());
    segments->sendActionsForControlEvents(UIControlEventValueChanged);
    EXPECT_EQ(changes, 1);
}

// Each widget is made after the theme, and its properties are compared with the theme's present
// values, so the test holds for whatever values the theme starts with.
TEST_F(ThemedWidgetTest, LabelsTakeTheirRowStyleAndTags) {
    auto metro = std::make_shared<MetroLabel>();
    EXPECT_EQ(metro->tag(), 3000);
    EXPECT_EQ(metro->textColor(), theme->MetroRowLabelForeColor());
    EXPECT_EQ(metro->font(), theme->MetroRowLabelFont());
    EXPECT_EQ(metro->backgroundColor(), theme->MetroRowLabelBackColor());
    EXPECT_EQ(metro->textAlignment(), NSTextAlignment::Left);
    EXPECT_EQ(std::make_shared<MetroSubLabel>()->textColor(), theme->MetroRowSubLabelColor());
    EXPECT_EQ(std::make_shared<RowLabel>()->font(), theme->RowLabelFont());
    EXPECT_EQ(std::make_shared<BLabel>()->textColor(), theme->labelColor());
    EXPECT_EQ(std::make_shared<DisclosureView>()->tag(), 2000);
    EXPECT_EQ(std::make_shared<MetroImageView>()->tag(), 4000);
}

TEST_F(ThemedWidgetTest, TheAutofitPreferenceDecidesWhetherTileCaptionsShrink) {
    auto preferences = std::make_shared<Preferences>();
    // Set on the delegate before the labels are made, as they take the preference at creation.
    // That is why each pass of the loop makes new labels.
    delegate()->setCurrentPreferences(preferences);
    for (bool autofit : {false, true}) {
        preferences->setAutofitfont(autofit);
        auto metro = std::make_shared<MetroLabel>();
        auto sub = std::make_shared<MetroSubLabel>();
        EXPECT_EQ(metro->adjustsFontSizeToFitWidth(), autofit);
        EXPECT_EQ(sub->adjustsFontSizeToFitWidth(), autofit);
        // The scale factor is the smallest size divided by the font size, so the product gives
        // back 10 points whatever the font: at 20 points the factor would be 0.5. The sub label
        // may go down to 9. The tolerance covers the division.
        EXPECT_NEAR(metro->minimumScaleFactor() * metro->font().pointSize(), 10, 1e-9);
        EXPECT_NEAR(sub->minimumScaleFactor() * sub->font().pointSize(), 9, 1e-9);
    }
}

TEST_F(ThemedWidgetTest, ACheckMarkShowsNothingUntilSetThenItsMark) {
    auto check = std::make_shared<CheckMarkLabel>();
    EXPECT_EQ(check->tag(), 5000);
    // A new label is empty, which differs from an unchecked one: that shows an empty box once
    // setChecked(false) has been called.
    EXPECT_EQ(check->text(), "");
    check->setChecked(true);
    EXPECT_EQ(check->text(), "✅");
    check->setChecked(false);
    EXPECT_EQ(check->text(), "⬜");
    EXPECT_FALSE(check->checked());
}

TEST_F(ThemedWidgetTest, AColumnHeaderDrawsOnlyItsBottomBorderInTheRowBorderColour) {
    theme->setRowBorderColor(UIColor::redColor());
    theme->setRowBorderWidth(2);
    theme->setRowLabelHeaderBackColor(UIColor::whiteColor());
    auto header = std::make_shared<RowHeaderLabel>(CGRectMake(0, 0, 80, 24));
    EXPECT_NE(dynamic_cast<SelectiveBordersLayer*>(header->layer()), nullptr);
    EXPECT_EQ(selectiveBorderFlag(*header), 8u);
    const Bitmap b = draw(*header);
    // The header is 24 points high and the border 2 wide, so the border covers rows 22 and 23.
    // Samples from the top row and the left column must still show the white background.
    EXPECT_EQ(b.pixel(40, 23), (RGBA8{255, 0, 0, 255}));
    EXPECT_EQ(b.pixel(40, 22), (RGBA8{255, 0, 0, 255}));
    EXPECT_EQ(b.pixel(40, 0), (RGBA8{255, 255, 255, 255}));
    EXPECT_EQ(b.pixel(0, 12), (RGBA8{255, 255, 255, 255}));
}

}  // namespace
