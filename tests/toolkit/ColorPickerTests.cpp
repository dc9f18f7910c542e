// The colour picker: conversions between colours, RGB and HSV numbers and hexadecimal codes;
// typing that is refused key by key; touches on the map and the bar; the brightness gradient.

#include <gtest/gtest.h>

#include "platform/ui/TouchInjector.h"
#include "platform/ui/UINavigationController.h"
#include "tests/toolkit/ToolkitScreenTest.h"
#include "toolkit/ColorPickerController.h"

namespace {

using Record = ColorPickerController::ColorRecord;

// A record made by rgbColorFromColor keeps red, green and blue in these same three members, so one
// comparison serves both kinds. The fractional members, such as hue, are left out.
std::vector<int> values(const Record& r) { return {r.hueValue, r.saturationValue, r.brightnessValue}; }

// Writes down the picker's messages in order; a save also keeps the code of the colour selected at
// that moment.
class Decisions : public ColorPickerDelegate {
public:
    void colorPickerSaved(ColorPickerController& picker) override { heard.push_back("saved " + ColorPickerController::hexValueFromColor(picker.selectedColor())); }
    void colorPickerCancelled(ColorPickerController&) override { heard.push_back("cancelled"); }
    std::vector<std::string> heard;
};

TEST(ColorConversionTest, ColoursBecomeRGBAndHSVNumbersAndHexadecimalCodes) {
    struct Case {
        UIColor color;
        std::string hex;
        std::vector<int> rgb;
        std::vector<int> hsv;
    };
    // Channels are cut, not rounded: 0.5 * 255 = 127.5 gives 127, or 7F. Full red with half blue
    // lies 30 degrees short of a whole turn, hence hue 330. Greys, black and white have no hue or
    // saturation and read 0 for both.
    const std::vector<Case> cases{
        {UIColor::colorWithRed(1, 0, 0, 1), "FF0000", {255, 0, 0}, {0, 100, 100}},
        {UIColor::colorWithRed(0, 0, 1, 1), "0000FF", {0, 0, 255}, {240, 100, 100}},
        {UIColor::colorWithRed(1, 0, 0.5, 1), "FF007F", {255, 0, 127}, {330, 100, 100}},
        {UIColor::colorWithRed(0.5, 0.5, 0.5, 1), "7F7F7F", {127, 127, 127}, {0, 0, 50}},
        {UIColor::colorWithWhite(0.5, 1), "7F7F7F", {127, 127, 127}, {0, 0, 50}},  // a grey read as RGB
        {UIColor::blackColor(), "000000", {0, 0, 0}, {0, 0, 0}},
        {UIColor::whiteColor(), "FFFFFF", {255, 255, 255}, {0, 0, 100}},
        {UIColor::colorWithRed(0, 1, 0, 1), "00FF00", {0, 255, 0}, {120, 100, 100}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ColorPickerController::hexValueFromColor(c.color), c.hex);
        EXPECT_EQ(values(ColorPickerController::rgbColorFromColor(c.color)), c.rgb) << c.hex;
        const Record hsv = ColorPickerController::hsvColorFromColor(c.color);
        EXPECT_EQ(values(hsv), c.hsv) << c.hex;
        // The hue itself is a fraction of a turn worked out in single precision, for example 240 /
        // 360. The expected value has to be divided as float too: a double division differs from
        // about the eighth digit, more than EXPECT_DOUBLE_EQ allows.
        EXPECT_DOUBLE_EQ(hsv.hue, double(float(c.hsv[0]) / 360.0f)) << c.hex;
    }
}

TEST(ColorConversionTest, OnlySixHexadecimalDigitsMakeAColour) {
    // Surrounding spaces and line breaks are ignored, while lower-case letters, five or seven
    // digits and letters past F are not accepted.
    const std::vector<std::pair<std::string, bool>> valid{
        {"FF8000", true}, {"  FF8000\n", true}, {"ff8000", false}, {"FF800", false}, {"FF80001", false}, {"GG0000", false}, {"", false},
    };
    for (const auto& [text, expected] : valid) EXPECT_EQ(ColorPickerController::isValidHexValue(text), expected) << '"' << text << '"';

    // The last two have six characters like a real code, but a sign or an 0x prefix, which the C
    // number parsers take in base 16, must not count as digits.
    for (const char* bad : {"FF80", "FF80000", "GG0000", "", "-F8000", "0xFF00"})
        EXPECT_FALSE(ColorPickerController::colorFromHexValue(bad)) << '"' << bad << '"';
    auto orange = ColorPickerController::colorFromHexValue("FF8000");
    ASSERT_TRUE(orange);
    double r, g, b, a;
    orange->getRed(&r, &g, &b, &a);
    // 80 in hexadecimal is 128. The channel is compared exactly, so the division by 255 has to be
    // done in float here as well.
    EXPECT_EQ(g, double(128.0f / 255.0f));
    // Empty text passes, since no character in it lies outside the allowed set; one foreign
    // character such as é is enough to fail the rest.
    EXPECT_TRUE(ColorPickerController::stringIsValid("", "0123"));
    EXPECT_FALSE(ColorPickerController::stringIsValid("12é", "0123456789"));
}

TEST(GradientViewTest, OneColourOrTheSameColoursChangeNothing) {
    GradientView view(CGRectMake(0, 0, 100, 10));
    view.setColors({UIColor::redColor()});
    EXPECT_FALSE(view.gradient());
    view.setColors({UIColor::redColor(), UIColor::blackColor()});
    // Comparing pointers shows whether the gradient object was kept or built anew: equal colours
    // must keep it, a changed one must replace it.
    const CGGradientPtr first = view.gradient();
    ASSERT_TRUE(first);
    view.setColors({UIColor::redColor(), UIColor::blackColor()});
    EXPECT_EQ(view.gradient(), first);
    view.setColors({UIColor::blueColor(), UIColor::blackColor()});
    EXPECT_NE(view.gradient(), first);
}

class ColorPickerTest : public ToolkitScreenTest {
protected:
    // Starts from pure blue unless told otherwise, which is why untouched fields read 240, 100,
    // 100 and 0, 0, 255 in the tests below. Settling lets the screen finish appearing before the
    // fields are read.
    void start(const std::string& device, UIColor color = UIColor::colorWithRed(0, 0, 1, 1)) {
        startDriver(device);
        picker = ColorPickerController::initWithColor(color, "Colour");
        picker->setDelegate(decisions);
        driver->setRoot(std::make_shared<UINavigationController>(picker));
        driver->settle();
    }
    // The order is fixed: hue, saturation, brightness, red, green, blue, code. The expected lists
    // in the tests rely on it.
    std::vector<std::string> fields() {
        std::vector<std::string> out;
        for (UITextField* f : {picker->hueField(), picker->saturationField(), picker->brightnessField(), picker->redField(),
                               picker->greenField(), picker->blueField(), picker->hexField()})
            out.push_back(f->text());
        return out;
    }
    // Taps the field, deletes what it shows and types the keys one by one.
    void retype(UITextField* field, const std::string& keys) {
        ASSERT_TRUE(driver->tapView(field));
        TouchInjector touch(driver->window());
        // The length is taken once, before the first backspace, so the count does not shrink along
        // with the text.
        for (std::size_t i = field->text().size(); i > 0; --i) touch.backspace();
        // Each key is a change of its own, so a refused one drops out alone and the others stay:
        // ff8000 leaves 8000.
        for (char key : keys) touch.typeText(std::string(1, key));
    }
    // A null target view stands for the window, whose coordinates the driver's taps and drags use.
    CGPoint inWindow(UIView* view, double x, double y) { return view->convertPointToView({x, y}, nullptr); }

    ColorPickerControllerPtr picker;
    std::shared_ptr<Decisions> decisions = std::make_shared<Decisions>();
};

TEST_F(ColorPickerTest, AHexadecimalCodeTypedFillsTheRGBAndHSVFields) {
    start("ipad");
    EXPECT_EQ(fields(), (std::vector<std::string>{"240", "100", "100", "0", "0", "255", "0000FF"}));
    // Full red with green at 128 of 255 gives a hue of 60 * 128 / 255 = 30.1, shown as 30.
    retype(picker->hexField(), "FF8000");
    ASSERT_TRUE(driver->pressReturn());
    EXPECT_EQ(fields(), (std::vector<std::string>{"30", "100", "100", "255", "128", "0", "FF8000"}));
    // Return ends the editing as well as taking the code, so no field is the entry field any more.
    EXPECT_EQ(picker->entryField(), nullptr);
    EXPECT_EQ(picker->colorView()->backgroundColor(), picker->selectedColor());
    driver->snap("colour-picker-ipad.png");

    // Lower-case letters are refused key by key: only the digits get in, and an incomplete
    // code brings the colour back.
    retype(picker->hexField(), "ff8000");
    EXPECT_EQ(picker->hexField()->text(), "8000");
    ASSERT_TRUE(driver->pressReturn());
    EXPECT_EQ(picker->hexField()->text(), "FF8000");
}

TEST_F(ColorPickerTest, NumbersBeyondTheirRangeAreRefusedAtTheKeyThatWouldExceedIt) {
    start("iphone");
    struct Case {
        UITextField* field;
        std::string keys;
        std::string shown;
    };
    // The range is checked on the text as it would be after the key: 36 passes, 361 is above 360,
    // so the 1 is dropped. With 3601 the first three keys make 360, which is still in range.
    const std::vector<Case> cases{
        {picker->hueField(), "361", "36"},        {picker->hueField(), "3601", "360"},  // 360 is accepted, a fourth digit never
        {picker->saturationField(), "101", "10"}, {picker->greenField(), "256", "25"},
        {picker->blueField(), "7a", "7"},
    };
    for (const Case& c : cases) {
        retype(c.field, c.keys);
        EXPECT_EQ(c.field->text(), c.shown) << c.keys;
        // Emptied and left, the field shows the colour again: nothing typed here was taken.
        retype(c.field, "");
        ASSERT_TRUE(driver->pressReturn());
        EXPECT_EQ(fields(), (std::vector<std::string>{"240", "100", "100", "0", "0", "255", "0000FF"})) << c.keys;
    }

    // HSV typed: hue 330 at full saturation and brightness is (255, 0, 127).
    retype(picker->hueField(), "330");
    ASSERT_TRUE(driver->pressReturn());
    EXPECT_EQ(fields(), (std::vector<std::string>{"330", "100", "100", "255", "0", "127", "FF007F"}));
    // RGB typed: moving on to the next field takes the first one's value.
    retype(picker->redField(), "0");
    retype(picker->greenField(), "255");
    ASSERT_TRUE(driver->pressReturn());
    EXPECT_EQ(fields(), (std::vector<std::string>{"150", "100", "100", "0", "255", "127", "00FF7F"}));
    driver->snap("colour-picker-iphone.png");
}

TEST_F(ColorPickerTest, TouchesOnTheBarSetTheBrightnessAndOnTheMapHueAndSaturation) {
    start("iphone", UIColor::colorWithRed(1, 0, 0, 1));
    GradientView* bar = picker->brightnessView();
    const CGRect b = bar->bounds();
    // Half a point inside the end keeps the tap within the bar, since a point at the full width
    // already lies outside its bounds.
    ASSERT_TRUE(driver->tapAt(inWindow(bar, b.size.width - 0.5, 18).x, inWindow(bar, 0, 18).y));
    EXPECT_EQ(picker->hsvColor().brightnessValue, 0) << "the right end is black";
    EXPECT_EQ(picker->brightnessField()->text(), "0");
    // At brightness 0 the map is fully transparent.
    EXPECT_EQ(picker->hueSaturationView()->alpha(), 0);
    // Full brightness is restored here, and the map checks below count on it: their third number
    // stays 100.
    ASSERT_TRUE(driver->tapAt(inWindow(bar, 0.5, 18).x, inWindow(bar, 0, 18).y));
    EXPECT_EQ(picker->hsvColor().brightnessValue, 100);
    // The marker snaps to the bar's edge, not to the touch half a point further in.
    EXPECT_NEAR(picker->horizontalSelector()->center().x, bar->frame().origin.x, 1e-9);

    // Half way across the map and a quarter down: hue 180, saturation 75.
    UIView* map = picker->hueSaturationView();
    const CGSize size = map->bounds().size;
    // Hue grows from left to right, 0.5 * 360 = 180, and saturation falls from top to bottom, (1 -
    // 0.25) * 100 = 75.
    ASSERT_TRUE(driver->tapAt(inWindow(map, size.width / 2, size.height / 4).x, inWindow(map, size.width / 2, size.height / 4).y));
    EXPECT_EQ(values(picker->hsvColor()), (std::vector<int>{180, 75, 100}));
    EXPECT_NEAR(picker->crosshairSelector()->center().x, size.width / 2, 1e-9);
    EXPECT_NEAR(picker->crosshairSelector()->center().y, size.height / 4, 1e-9);

    // A drag carries the crosshair; a touch beside both changes nothing.
    ASSERT_TRUE(driver->drag(inWindow(map, 10, 10), inWindow(map, size.width + 50, size.height + 50)));
    // The finger ends 50 points past the far corner. Saturation is 0 at the bottom edge, and the
    // right edge reads hue 0, not 360.
    EXPECT_EQ(values(picker->hsvColor()), (std::vector<int>{0, 0, 100})) << "held at the edges";
    const std::string before = ColorPickerController::hexValueFromColor(picker->selectedColor());
    // This point of the picker's own view lies on neither the map nor the bar.
    const CGPoint beside = inWindow(picker->view(), 20, 120);
    ASSERT_TRUE(driver->tapAt(beside.x, beside.y));
    EXPECT_EQ(ColorPickerController::hexValueFromColor(picker->selectedColor()), before);
}

TEST_F(ColorPickerTest, CancelAndSaveOnlyTellTheDelegate) {
    start("ipad", UIColor::colorWithRed(1, 0.5, 0, 1));
    // Cancel can still be tapped after Save because the picker stays on screen. Green at 0.5 is
    // cut to 7F in the saved code.
    ASSERT_TRUE(driver->tap("Save"));
    ASSERT_TRUE(driver->tap("Cancel"));
    EXPECT_EQ(decisions->heard, (std::vector<std::string>{"saved FF7F00", "cancelled"}));
    EXPECT_EQ(driver->navigationStack().size(), 1u) << "the picker does not close itself";
}

}  // namespace
