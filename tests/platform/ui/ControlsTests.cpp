/*
 * Puts controls in a driven window, works them by touches or calls, and checks both the value kept
 * and the reports sent. A control goes under the fixture's root view before a gesture, because
 * touches are given as window points. A rule that runs through several tests is that a change made
 * by touch is reported and one made by code is not. The date picker test sends the wheel reports
 * itself instead of dragging.
 */
#include <gtest/gtest.h>

#include "platform/dispatch/TestClock.h"
#include "platform/foundation/NSCalendar.h"
#include "platform/ui/UIDatePicker.h"
#include "platform/ui/UIPickerView.h"
#include "platform/ui/UIProgressView.h"
#include "platform/ui/UISegmentedControl.h"
#include "platform/ui/UISlider.h"
#include "tests/support/ui/UIDriver.h"

namespace {

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = std::make_shared<UIViewController>();
        driver.setRoot(root);
    }
    // The rectangle is in the view's own coordinates; a null target converts to window
    // coordinates, which the driver's tapAt and drag take.
    CGPoint centreOf(UIView& view, CGRect rect) {
        return view.convertPointToView({CGRectGetMidX(rect), CGRectGetMidY(rect)}, nullptr);
    }
    TestClock clock;
    UIDriver driver;
    UIViewControllerPtr root;
};

TEST_F(ControlsTest, ASegmentTapSelectsItUnlessThatSegmentIsDisabled) {
    auto control = std::make_shared<UISegmentedControl>(std::vector<std::string>{"Rows", "Tiles", "Map"});
    control->setFrame(CGRectMake(100, 100, 300, 30));
    root->view()->addSubview(control);
    std::vector<std::int64_t> changes;
    control->addTarget([&](UIControl& c) { changes.push_back(static_cast<UISegmentedControl&>(c).selectedSegmentIndex()); },
                       UIControlEventValueChanged);
    control->setEnabled(false, 2);
    driver.tap("Tiles");
    // The disabled segment is tapped by position. With Tiles selected first, a wrongly accepted
    // tap would show as index 2 instead of 1.
    CGPoint map = centreOf(*control, control->rectForSegmentAtIndex(2));
    driver.tapAt(map.x, map.y);
    EXPECT_EQ(control->selectedSegmentIndex(), 1);
    driver.tap("Tiles");  // the selected one again: no change
    EXPECT_EQ(changes, std::vector<std::int64_t>{1});
    control->setSelectedSegmentIndex(0);  // by code: no action
    EXPECT_EQ(changes.size(), 1u);
    EXPECT_FALSE(control->isEnabledForSegmentAtIndex(2));
    EXPECT_TRUE(control->isEnabledForSegmentAtIndex(0));
    // An index outside the segments selects none rather than a segment that is not there.
    control->setSelectedSegmentIndex(7);
    EXPECT_EQ(control->selectedSegmentIndex(), UISegmentedControlNoSegment);
    control->removeSegmentAtIndex(0);
    EXPECT_EQ(control->numberOfSegments(), 2);
    EXPECT_EQ(control->titleForSegmentAtIndex(0), "Tiles");
}

// A picture segment is drawn in the colour a title would have there (white on the selected
// segment), unless the picture asks to be drawn as it is; it holds no title meanwhile.
TEST_F(ControlsTest, APictureSegmentShowsItsPictureInTheColourOfItsPlace) {
    const UIColor tint = UIColor::colorWithRed(0, 0, 1, 1);
    // The square is black, so blue or white read at its middle can only have come from the
    // control's colouring.
    auto square = UIImage::imageWithColor({0, 0, 0, 1}, {12, 12});
    auto red = UIImage::imageWithColor({1, 0, 0, 1}, {12, 12})->imageWithRenderingMode(UIImageRenderingMode::AlwaysOriginal);
    auto control = UISegmentedControl::initWithItems({Value(square), Value("Tiles"), Value(red), Value(std::int64_t(42))});
    control->setFrame(CGRectMake(100, 100, 400, 30));
    control->setTintColor(tint);
    root->view()->addSubview(control);
    EXPECT_EQ(control->imageForSegmentAtIndex(0), square);
    EXPECT_EQ(control->titleForSegmentAtIndex(0), std::nullopt);
    EXPECT_EQ(control->titleForSegmentAtIndex(1), "Tiles");
    EXPECT_EQ(control->imageForSegmentAtIndex(1), nullptr);
    EXPECT_EQ(control->titleForSegmentAtIndex(3), "42");
    EXPECT_EQ(control->segmentedControlStyle(), UISegmentedControlStyle::Plain);
    control->setSegmentedControlStyle(UISegmentedControlStyle::Bar);
    EXPECT_EQ(control->segmentedControlStyle(), UISegmentedControlStyle::Bar);

    auto colourAtMiddleOf = [&](std::int64_t segment) {
        driver.settle();
        CGPoint middle = centreOf(*control, control->rectForSegmentAtIndex(segment));
        return driver.pixelAt(middle.x, middle.y);
    };
    const RGBA8 blue{0, 0, 255, 255}, white{255, 255, 255, 255}, redPixel{255, 0, 0, 255};
    EXPECT_EQ(colourAtMiddleOf(0), blue);
    EXPECT_EQ(colourAtMiddleOf(2), redPixel);
    // The line between two segments is in the tint too.
    const CGPoint line = control->convertPointToView({control->rectForSegmentAtIndex(2).origin.x, 15}, nullptr);
    const RGBA8 between = driver.pixelAt(line.x, line.y);
    // Asks for blue well above red rather than an exact colour, which leaves room for a thin line
    // blended with its surroundings: half blue over white is about 128, 128, 255, a difference of
    // 127.
    EXPECT_GT(between.b - between.r, 60) << int(between.r) << "," << int(between.g) << "," << int(between.b);
    // Tapped, the picture segment is selected: a white picture on the tint.
    CGPoint first = centreOf(*control, control->rectForSegmentAtIndex(0));
    driver.tapAt(first.x, first.y);
    EXPECT_EQ(control->selectedSegmentIndex(), 0);
    EXPECT_EQ(colourAtMiddleOf(0), white);
    EXPECT_EQ(colourAtMiddleOf(2), redPixel);

    // A title takes the picture's place and a picture the title's; insertions keep the choice.
    control->setTitle("Rows", 0);
    EXPECT_EQ(control->imageForSegmentAtIndex(0), nullptr);
    control->setImage(square, 1);
    EXPECT_EQ(control->titleForSegmentAtIndex(1), std::nullopt);
    control->insertSegmentWithImage(square, 0);
    // The selected segment was index 0 and the new one went in before it, so the same choice is
    // now 1.
    EXPECT_EQ(control->selectedSegmentIndex(), 1);
    EXPECT_EQ(control->imageForSegmentAtIndex(0), square);
}

TEST_F(ControlsTest, TheSliderFollowsTheFingerWithinItsRangeAndProgressIsClamped) {
    auto slider = std::make_shared<UISlider>(CGRectMake(100, 200, 400, 30));
    slider->setMinimumValue(10);
    slider->setMaximumValue(20);
    root->view()->addSubview(slider);
    std::vector<double> values;
    slider->addTarget([&](UIControl& c) { values.push_back(static_cast<UISlider&>(c).value()); }, UIControlEventValueChanged);
    // The thumb's place comes from the slider's own geometry, track first and then the thumb for
    // the current value, so the drag starts on it.
    CGRect thumb = slider->thumbRectForBounds(slider->bounds(), slider->trackRectForBounds(slider->bounds()), slider->value());
    CGPoint from = centreOf(*slider, thumb);
    driver.drag(from, {700, from.y});  // far past the end
    EXPECT_EQ(slider->value(), 20);
    ASSERT_FALSE(values.empty());
    EXPECT_EQ(values.back(), 20);
    for (double v : values) EXPECT_TRUE(v >= 10 && v <= 20) << v;
    slider->setValue(-5);
    EXPECT_EQ(slider->value(), 10);

    UIProgressView progress(CGRectMake(0, 0, 200, 2));
    for (auto [given, kept] : std::vector<std::pair<double, double>>{{0.5, 0.5}, {-1, 0}, {3, 1}}) {
        progress.setProgress(given);
        EXPECT_EQ(progress.progress(), kept) << given;
    }
}

// Data source and delegate in one object. Each entry of rows is one wheel and its value is that
// wheel's row count, so a test reshapes the picker by assigning rows and then reloading. Reported
// selections are kept in picked as "component:row", for example "0:5".
class Wheels : public UIPickerViewDataSource, public UIPickerViewDelegate {
public:
    // Braces make a list of two entries, a wheel of 12 rows and one of 3, not 12 entries of 3.
    std::vector<std::int64_t> rows{12, 3};
    std::vector<std::string> picked;
    std::int64_t numberOfComponentsInPickerView(UIPickerView&) override { return std::int64_t(rows.size()); }
    std::int64_t numberOfRowsInComponent(UIPickerView&, std::int64_t c) override { return rows[std::size_t(c)]; }
    std::optional<std::string> titleForRow(UIPickerView&, std::int64_t row, std::int64_t c) override {
        return (c == 0 ? "Month " : "Part ") + std::to_string(row + 1);
    }
    void didSelectRow(UIPickerView&, std::int64_t row, std::int64_t c) override {
        picked.push_back(std::to_string(c) + ":" + std::to_string(row));
    }
};

TEST_F(ControlsTest, APickerKeepsARowPerComponentWithinTheRowsThereAre) {
    // The picker's delegate pointer is weak, so this local keeps the object alive for the length
    // of the test.
    auto wheels = std::make_shared<Wheels>();
    auto picker = std::make_shared<UIPickerView>(CGRectMake(100, 300, 320, 216));
    picker->setDataSource(wheels);
    picker->setDelegate(wheels);
    root->view()->addSubview(picker);
    EXPECT_EQ(picker->numberOfComponents(), 2);
    picker->selectRow(5, 0);
    picker->selectRow(99, 1);  // clamped to the last row
    EXPECT_EQ(picker->selectedRowInComponent(0), 5);
    EXPECT_EQ(picker->selectedRowInComponent(1), 2);
    EXPECT_EQ(picker->titleForRow(5, 0), "Month 6");
    EXPECT_TRUE(wheels->picked.empty());  // code does not tell the delegate

    // Fewer rows after a reload: the selection stays where a row still exists.
    wheels->rows = {4, 0};
    // The counts changed without the picker knowing, so it has to be told to ask again. Row 5 does
    // not exist among 4 rows and falls back to 3, the last; a wheel with no rows answers -1.
    picker->reloadAllComponents();
    EXPECT_EQ(picker->selectedRowInComponent(0), 3);
    EXPECT_EQ(picker->selectedRowInComponent(1), -1);

    // A drag on the wheel turns it and the delegate hears where it stopped.
    wheels->rows = {12, 3};
    picker->reloadAllComponents();
    picker->selectRow(0, 0);
    // Half way down the 216-point picker and in its left half, on the first wheel. Dragging up by
    // 90 brings later rows to the middle.
    CGPoint middle = picker->convertPointToView({80, 108}, nullptr);
    driver.drag(middle, {middle.x, middle.y - 90}, 15);
    EXPECT_GT(picker->selectedRowInComponent(0), 0);
    ASSERT_FALSE(wheels->picked.empty());
    // The row reached is left open; what counts is that the last report names the row the picker
    // now holds.
    EXPECT_EQ(wheels->picked.back(), "0:" + std::to_string(picker->selectedRowInComponent(0)));
}

}  // namespace

namespace {

// A person turning one wheel of a date picker: the row, then the picker's report.
void turn(UIDatePicker& picker, std::int64_t component, std::int64_t row) {
    UIPickerView& wheels = *picker.pickerView();
    wheels.selectRow(row, component);
    // selectRow() does not tell the delegate, so the report is made by hand, after the row is set
    // so that both agree. The picker must have a live delegate here.
    wheels.delegate().lock()->didSelectRow(wheels, row, component);
}

Date utc(int y, int mo, int d, int h, int mi) {
    // GMT keeps the dates free of the machine's own time zone; the picker under test is set to GMT
    // to match.
    NSCalendar cal(NSTimeZone::GMT());
    NSDateComponents c;
    c.year = y;
    c.month = mo;
    c.day = d;
    c.hour = h;
    c.minute = mi;
    c.second = 0;
    return *cal.dateFromComponents(c);
}

TEST_F(ControlsTest, ADatePickerKeepsRealDaysAndItsLimitsWhateverTheWheelsSay) {
    auto picker = std::make_shared<UIDatePicker>(CGRectMake(100, 100, 320, 216));
    picker->setTimeZone(NSTimeZone::GMT());
    picker->setDatePickerMode(UIDatePickerMode::Date);
    root->view()->addSubview(picker);
    int changes = 0;
    picker->addTarget([&](UIControl&) { ++changes; }, UIControlEventValueChanged);
    picker->setDate(utc(2024, 1, 31, 12, 0));
    EXPECT_EQ(changes, 0);  // code sends nothing

    // Row 1 is chosen while the day is still 31. 2024 is a leap year, so the day becomes 29, and
    // the time of 12:00 is kept.
    turn(*picker, 0, 1);  // February has no 31st: its last day instead
    EXPECT_EQ(picker->date(), utc(2024, 2, 29, 12, 0));
    EXPECT_EQ(changes, 1);

    // A minimum later than the current date moves the date up to it, time included: 29 February
    // 12:00 becomes 10 March 0:00.
    picker->setMinimumDate(utc(2024, 3, 10, 0, 0));
    EXPECT_EQ(picker->date(), utc(2024, 3, 10, 0, 0));
    picker->setMaximumDate(utc(2024, 6, 1, 0, 0));
    turn(*picker, 0, 11);  // December, past the maximum
    EXPECT_EQ(picker->date(), utc(2024, 6, 1, 0, 0));

    picker->setDatePickerMode(UIDatePickerMode::CountDownTimer);
    picker->setMinuteInterval(5);
    // With steps of 5 minutes, row 3 of the minute wheel is 15 minutes, and the duration is in
    // seconds: 900.
    turn(*picker, 1, 3);
    EXPECT_EQ(picker->countDownDuration(), 15 * 60);
}

}  // namespace
