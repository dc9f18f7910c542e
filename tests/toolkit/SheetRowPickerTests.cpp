// The pickers of rows: strings, a caller's own wheels, a distance in two units digit by digit,
// and a time zone by continent and city.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/foundation/NSException.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIPickerView.h"
#include "tests/toolkit/SheetPickerTesting.h"
#include "toolkit/SheetCustomPicker.h"
#include "toolkit/SheetDistancePicker.h"
#include "toolkit/SheetLocalePicker.h"
#include "toolkit/SheetStringPicker.h"

namespace {

// Runs the action and hands back the reason of the NSException it raises. Another kind of
// exception is not caught here and goes on to the test framework. When the action returns normally
// the result is "nothing raised", so a comparison with the expected reason fails with a readable
// message.
std::string reasonRaisedBy(const std::function<void()>& action) {
    try {
        action();
    } catch (const NSException& e) {
        return e.reason();
    }
    return "nothing raised";
}

// The picker must already have its picker view, as the pointer is dereferenced unchecked. A view
// of another type makes the reference cast throw std::bad_cast, which fails the test. The tests
// call this again after showing a picker a second time and do not keep the earlier reference.
UIPickerView& wheelOf(const AbstractSheetPicker& picker) { return dynamic_cast<UIPickerView&>(*picker.pickerView()); }

// Gives one entry for each component, in component order, so that a whole wheel state can be
// compared with a single vector. Index 2 of the result is the selected row of component 2.
std::vector<std::int64_t> selectedRows(UIPickerView& wheel) {
    std::vector<std::int64_t> rows;
    for (std::int64_t c = 0; c < wheel.numberOfComponents(); ++c) rows.push_back(wheel.selectedRowInComponent(c));
    return rows;
}

// Two wheels of three rows each, recording what it is told.
class Sizes : public SheetCustomPickerDelegate {
public:
    std::int64_t numberOfComponentsInPickerView(UIPickerView&) override { return 2; }
    // With three rows in each wheel the valid presets are 0 to 2. The mismatch test below relies
    // on this when it passes row 3.
    std::int64_t numberOfRowsInComponent(UIPickerView&, std::int64_t) override { return 3; }
    // The letter tells the wheels apart: row 1 is "W1" in component 0 and "H1" in component 1.
    std::optional<std::string> titleForRow(UIPickerView&, std::int64_t row, std::int64_t component) override {
        return (component == 0 ? "W" : "H") + std::to_string(row);
    }
    void sheetPickerConfigurePickerView(SheetCustomPicker&, UIPickerView& wheel) override {
        // Records the second wheel's row at the moment of the call. With the presets {2, 1} this
        // gives "configure 1", which shows that the presets are on the wheels before the delegate
        // is asked to configure them.
        heard.push_back("configure " + std::to_string(wheel.selectedRowInComponent(1)));
    }
    void sheetPickerDidSucceed(SheetCustomPicker& picker, const Value&) override {
        // Reads the wheel from inside the callback, so the picker must still hold its view while
        // it reports success. With the first preset at 2 the entry is "done 2".
        heard.push_back("done " + std::to_string(wheelOf(picker).selectedRowInComponent(0)));
    }
    void sheetPickerDidCancel(SheetCustomPicker&, const Value&) override { heard.push_back("cancel"); }
    std::vector<std::string> heard;
};

// Answers "distance:" with (big, small, origin).
class DistanceCaller : public Object {
public:
    // The table is built once, on first use, and extends the one of Object. It ties the text
    // "distance:" to the member function, because the picker is given its action as a string and
    // not as a pointer.
    static const ActionTable& classActions() {
        static const ActionTable table =
            ActionTable::declare<DistanceCaller>(Object::classActions()).action("distance:", &DistanceCaller::distance);
        return table;
    }
    // Lookups through a base reference need this override to reach the table that holds
    // "distance:".
    const ActionTable& actions() const override { return classActions(); }
    // Keeps the first two entries of the argument and passes over the origin. Each call appends a
    // pair, so a test can see both how often Done reported and in what order.
    void distance(const Value& argument) { values.push_back({argument[0].intValue(), argument[1].intValue()}); }
    std::vector<std::pair<std::int64_t, std::int64_t>> values;
};

// Adds nothing to the shared fixture, which supplies start, driver, caller, screen and
// originValue. The separate type gives these tests a suite name of their own.
class SheetRowPickerTest : public SheetPickerFixture {};

TEST_F(SheetRowPickerTest, AStringPickerReportsTheRowItsWheelShows) {
    start("iphone");
    std::vector<std::string> heard;
    // Holds a reference to the list above, so the list has to outlive the pickers that call this
    // block. The same block serves three pickers in turn.
    auto record = [&](SheetStringPicker&, std::int64_t index, const Value& row) {
        // The nil check comes first because a picker with no rows still reports its index, and
        // that report is written as "4 nil" below.
        heard.push_back(std::to_string(index) + " " + (row.isNil() ? "nil" : row.description()));
    };
    // The rows mix numbers and a string on purpose: titles and reports both have to come from the
    // description of the object. The empty braces stand for no cancel block.
    auto picker = SheetStringPicker::showPickerWithTitle("Port", Array{Value(80), Value("https"), Value(8080)}, 0, record, {},
                                                         originValue());
    driver->settle();
    UIPickerView& wheel = wheelOf(*picker);
    EXPECT_EQ(wheel.titleForRow(0, 0), "80") << "a number shows its description";
    EXPECT_EQ(wheel.rowSizeForComponent(0).width, 375 - 30);
    // A tap below the middle turns the wheel by two rows.
    const CGRect frame = wheel.convertRectToView(wheel.bounds(), nullptr);
    // The point lies 64 points under the middle, on the row two below the selected one. From the
    // preset 0 the wheel goes to row 2, whose object is 8080.
    ASSERT_TRUE(driver->tapAt(CGRectGetMidX(frame) - 20, CGRectGetMidY(frame) + 64));
    ASSERT_TRUE(driver->tap("Done"));

    // No rows: a wheel that cannot turn, and Done gives the preset with no row.
    auto empty = SheetStringPicker::showPickerWithTitle("Port", Array{}, 4, record, {}, originValue());
    driver->settle();
    EXPECT_FALSE(wheelOf(*empty).showsSelectionIndicator());
    EXPECT_FALSE(wheelOf(*empty).isUserInteractionEnabled());
    ASSERT_TRUE(driver->tap("Done"));
    // Both pickers have reported by now, in the order they were shown: the turned wheel with its
    // object, then the empty one with the preset 4 as it was passed in.
    EXPECT_EQ(heard, (std::vector<std::string>{"2 8080", "4 nil"}));

    // A preset beyond the rows: Done reports the row the wheel shows, with its object.
    heard.clear();
    auto beyond = SheetStringPicker::showPickerWithTitle("Port", Array{"a", "b", "c"}, 7, record, {}, originValue());
    driver->settle();
    // Row and title are read from the wheel before Done is tapped. The expectation is built from
    // them, so the test does not fix which row a preset of 7 among three rows leads to, only that
    // the report agrees with the display.
    const std::int64_t shown = wheelOf(*beyond).selectedRowInComponent(0);
    const std::string shownTitle = wheelOf(*beyond).titleForRow(shown, 0);
    ASSERT_TRUE(driver->tap("Done"));
    EXPECT_EQ(heard, (std::vector<std::string>{std::to_string(shown) + " " + shownTitle}));

    // Neither block nor answering target: logged, nothing else.
    testing::internal::CaptureStderr();
    // The caller has no action named "gone:", and the cancel action is empty. Capture of the error
    // output begins before the picker is made, so messages from showing it are caught as well.
    auto lost = SheetStringPicker::showPickerWithTitle("Port", Array{"a"}, 0, caller, "gone:", "", originValue());
    driver->settle();
    ASSERT_TRUE(driver->tap("Done"));
    // Fetching the captured text also ends the capture, so it is done once. The message has to
    // name both the class of the target and the action.
    EXPECT_NE(testing::internal::GetCapturedStderr().find(
                  "Invalid target/action ( PickerCaller / gone: ) combination used for SheetPicker"),
              std::string::npos);
    EXPECT_TRUE(caller->calls.empty());
}

TEST_F(SheetRowPickerTest, ACustomPickerLetsItsDelegateServeAndReadTheWheels) {
    start("ipad");
    auto sizes = std::make_shared<Sizes>();
    // The flag false leaves out the Cancel button, and the last argument holds one starting row
    // per wheel: 2 for the first and 1 for the second.
    auto picker = SheetCustomPicker::showPickerWithTitle("Size", sizes, false, originValue(), std::vector<std::int64_t>{2, 1});
    driver->settle();
    EXPECT_EQ(selectedRows(wheelOf(*picker)), (std::vector<std::int64_t>{2, 1}));
    EXPECT_EQ(picker->toolbar()->items().front()->title(), "") << "no Cancel button";
    EXPECT_FALSE(driver->viewWithText("Cancel"));
    ASSERT_TRUE(driver->tap("Done"));
    // The list is compared whole, so it also proves that the delegate was configured once, heard
    // Done once and was never told of a cancel.
    EXPECT_EQ(sizes->heard, (std::vector<std::string>{"configure 1", "done 2"}));

    // A missing delegate is refused as soon as the picker is made, whereas wrong presets are
    // refused only when it is shown, as the loop below checks.
    EXPECT_EQ(reasonRaisedBy([&] { SheetCustomPicker::initWithTitle("Size", nullptr, true, originValue()); }), "Delegate can't be nil");
    // The two lists fail for different reasons: {1} has one entry for two wheels, and {0, 3} has
    // the right count but names row 3, beyond the last row 2. Both give the same message.
    for (const std::vector<std::int64_t>& bad : {std::vector<std::int64_t>{1}, std::vector<std::int64_t>{0, 3}}) {
        auto wrong = SheetCustomPicker::initWithTitle("Size", sizes, true, originValue(), bad);
        EXPECT_EQ(reasonRaisedBy([&] { wrong->showSheetPicker(); }), "Number of sections not match");
        // The show was cut short by the exception, so the picker is dismissed by hand before the
        // next case.
        wrong->dismissPicker();
    }
}

TEST_F(SheetRowPickerTest, ADistancePickerSpreadsItsPresetsOverDigitWheelsAndReadsThemBack) {
    start("iphone");
    auto receiver = std::make_shared<DistanceCaller>();
    // The maxima decide how many digit wheels there are: 250 needs three and 99 needs two. With
    // one wheel for each unit name that makes 3 + 1 + 2 + 1 = 7 components.
    auto picker = SheetDistancePicker::showPickerWithTitle("Distance", "m", 250, 123, "cm", 99, 45, receiver, "distance:",
                                                           originValue());
    picker->addCustomButtonWithTitle("Zero", Value(0));
    driver->settle();
    UIPickerView& wheel = wheelOf(*picker);
    ASSERT_EQ(wheel.numberOfComponents(), 7);
    std::vector<std::int64_t> rows;
    for (std::int64_t c = 0; c < 7; ++c) rows.push_back(wheel.numberOfRowsInComponent(c));
    // The leading wheel of the big number stops at the first digit of its maximum: 250 gives the
    // rows 0, 1 and 2. The other digit wheels have ten rows, and a unit name has a single row.
    EXPECT_EQ(rows, (std::vector<std::int64_t>{3, 10, 10, 1, 10, 10, 1}));
    // The preset 123 falls on rows 1, 2, 3 and the preset 45 on rows 4, 5. The zeros between and
    // after them are the unit wheels, which have no other row.
    EXPECT_EQ(selectedRows(wheel), (std::vector<std::int64_t>{1, 2, 3, 0, 4, 5, 0}));
    EXPECT_EQ(wheel.titleForRow(0, 3), "m");
    EXPECT_EQ(wheel.titleForRow(0, 6), "cm");
    // Rows are labels of the column's width: unit names bold, digits regular.
    for (auto [component, bold] : {std::pair{std::int64_t(3), true}, {6, true}, {0, false}, {4, false}}) {
        auto row = std::dynamic_pointer_cast<UILabel>(wheel.viewForRow(0, component));
        // Stops the test before the null pointer is used when a row is not a label.
        ASSERT_TRUE(row) << component;
        EXPECT_EQ(row->font().description().bold, bold) << component;
        EXPECT_EQ(row->font().pointSize(), 20);
        EXPECT_EQ(row->textAlignment(), NSTextAlignment::Center);
        EXPECT_DOUBLE_EQ(row->bounds().size.width, wheel.rowSizeForComponent(component).width);
    }
    driver->snap("picker-distance-iphone.png");

    // The first report, made from the untouched presets, is 123 and 45.
    ASSERT_TRUE(driver->tap("Done"));
    // Custom buttons only log; the panel stays.
    picker->showSheetPicker();
    // The entry goes straight into the list of buttons, and the press is then made by hand. Its
    // type is SetValue with 0, yet the wheels must not move: the digits 1, 2 and the 45 still
    // stand in the second report below.
    picker->customButtons().push_back({"Zero", AbstractSheetPicker::SetValue, Value(0), {}, {}, {}});
    driver->settle();
    testing::internal::CaptureStderr();
    UIBarButtonItem zero;
    picker->customButtonPressed(zero);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Not implemented. If you get around to it, please contribute back to the project :)"),
              std::string::npos);
    // An action sheet that still exists means that the press did not close the panel.
    EXPECT_TRUE(picker->actionSheet());
    // Turn the last big digit down one row: 124.
    wheelOf(*picker).selectRow(4, 2);
    ASSERT_TRUE(driver->tap("Done"));
    // Selecting row 4 in component 2 changes only the last big digit, so the wheels 1, 2, 4 read
    // back as 124 while the small number stays 45.
    EXPECT_EQ(receiver->values, (std::vector<std::pair<std::int64_t, std::int64_t>>{{123, 45}, {124, 45}}));

    // The shared caller does not answer "distance:". Unlike the string picker, which logs this,
    // the distance picker raises an exception.
    auto deaf = SheetDistancePicker::showPickerWithTitle("Distance", "m", 9, 1, "cm", 9, 1, caller, "distance:", originValue());
    driver->settle();
    // Done is called directly and not tapped, so the exception reaches the helper without passing
    // through the driver's event handling.
    EXPECT_EQ(reasonRaisedBy([&] { deaf->actionPickerDone(); }), "Invalid target/action ( PickerCaller / distance: ) combination used for SheetPicker");
    // Done raised before it could finish, so the panel is closed explicitly.
    deaf->dismissPicker();
    driver->settle();
}

TEST_F(SheetRowPickerTest, ADistancePickerShowsBothUnitNamesWholeInOneSizeAndHoldsPresetsWithinItsMaxima) {
    struct Case {
        const char* device;
        const char* big;
        const char* small;
        std::int64_t bigPreset, smallPreset;
        // The expected row of each of the seven wheels: three big digits, the big unit, two small
        // digits, the small unit.
        std::vector<std::int64_t> rows;
        std::pair<std::int64_t, std::int64_t> reported;
        bool fullSize;  // the names in 20 points; else both smaller alike
    };
    // The maxima are 999 and 99 throughout. Presets above them are held at the maximum, so 5000
    // and 150 become 999 and 99. Negative presets become 0. Shorter numbers are padded with
    // leading zeros: 42 gives the rows 0, 4, 2 and 7 gives 0, 7.
    const std::vector<Case> cases{
        {"iphone", "kilometres", "metres", 5000, 150, {9, 9, 9, 0, 9, 9, 0}, {999, 99}, true},
        {"ipad", "kilometres", "metres", 5000, 150, {9, 9, 9, 0, 9, 9, 0}, {999, 99}, true},
        {"iphone", "kilometres", "metres", -5, -1, {0, 0, 0, 0, 0, 0, 0}, {0, 0}, true},
        {"ipad", "kilometres", "metres", 42, 7, {0, 4, 2, 0, 0, 7, 0}, {42, 7}, true},
        // Names too long for a phone's width together: both shrink to the same size.
        {"iphone", "nautical miles", "centimetres", 12, 34, {0, 1, 2, 0, 3, 4, 0}, {12, 34}, false},
    };
    for (const Case& c : cases) {
        // Put into each failure message, since the loop would otherwise not tell which device and
        // presets failed.
        const std::string name = std::string(c.device) + " " + c.big + " " + std::to_string(c.bigPreset) + "/" + std::to_string(c.smallPreset);
        start(c.device);
        auto receiver = std::make_shared<DistanceCaller>();
        auto picker = SheetDistancePicker::showPickerWithTitle("Distance", c.big, 999, c.bigPreset, c.small, 99, c.smallPreset,
                                                               receiver, "distance:", originValue());
        driver->settle();
        UIPickerView& wheel = wheelOf(*picker);
        EXPECT_EQ(selectedRows(wheel), c.rows) << name;
        // Every column inside the wheel; each name whole, both in one size.
        const CGRect area = wheel.columnsArea();
        for (std::int64_t component = 0; component < wheel.numberOfComponents(); ++component) {
            const CGRect column = wheel.componentRect(component);
            EXPECT_GE(CGRectGetMinX(column), CGRectGetMinX(area)) << name << " column " << component;
            // The half point allows for rounding where column edges are added up. A column that
            // really overflows goes past it.
            EXPECT_LE(CGRectGetMaxX(column), CGRectGetMaxX(area) + 0.5) << name << " column " << component;
        }
        auto big = std::dynamic_pointer_cast<UILabel>(wheel.viewForRow(0, 3));
        auto small = std::dynamic_pointer_cast<UILabel>(wheel.viewForRow(0, 6));
        ASSERT_TRUE(big && small) << name;
        // Each name alone might fit at a different size. Equal fonts show that the smaller size
        // was applied to both.
        EXPECT_EQ(big->font(), small->font()) << name;
        EXPECT_TRUE(big->font().description().bold) << name;
        if (c.fullSize) EXPECT_EQ(big->font().pointSize(), 20) << name;
        else EXPECT_LT(big->font().pointSize(), 20) << name;
        // The lower bound keeps the shrunken names readable: a name may lose size to fit, but not
        // below 12 points.
        EXPECT_GE(big->font().pointSize(), 12) << name;
        for (const auto& label : {big, small}) {
            TextStyle style;
            style.font = label->font().description();
            // Measures the text in the label's own font. A wider result than the label would mean
            // that the name is cut off or squeezed.
            EXPECT_LE(TextLayout::size(label->text(), style).width, label->bounds().size.width) << name << ": " << label->text();
            // A label may shrink its text only when drawing. Equal sizes show that this did not
            // happen, so the font compared above is the one seen.
            EXPECT_DOUBLE_EQ(label->drawnFontSize(), label->font().pointSize()) << name << ": " << label->text();
        }
        // Takes pictures only of the two cases with the clamped 5000 and of the one with long
        // names, each under its own file name.
        if (c.bigPreset == 5000 || !c.fullSize)
            driver->snap(std::string("picker-distance-units-") + c.device + (c.fullSize ? "" : "-long") + ".png");
        ASSERT_TRUE(driver->tap("Done")) << name;
        // The receiver is new for each case, so exactly one pair is expected.
        EXPECT_EQ(receiver->values, (std::vector<std::pair<std::int64_t, std::int64_t>>{c.reported})) << name;
    }
}

TEST_F(SheetRowPickerTest, FixedLabelsLieOverTheirColumnsSizedByTheirLongestText) {
    start("iphone");
    // The local variable keeps the data source and delegate alive for the whole test, as a picker
    // view holds its delegate weakly.
    auto sizes = std::make_shared<Sizes>();
    auto wheel = std::make_shared<DistancePickerView>(CGRectMake(0, 300, 375, 216));
    wheel->setDataSource(sizes);
    wheel->setDelegate(sizes);
    // The third argument is the longest text the label will have to show. The label reserves that
    // width at once, so that changing "m" for a longer unit later needs no new layout. The second
    // label has no such text and is sized by "cm".
    wheel->addLabel("m", 0, "metres");
    wheel->addLabel("cm", 1);
    screen->view()->addSubview(wheel);
    // A label's tag is its component plus one, so component 0 is found under tag 1. The wheel owns
    // the labels, and the pointers are only borrowed.
    auto first = dynamic_cast<UILabel*>(wheel->viewWithTag(1));
    auto second = dynamic_cast<UILabel*>(wheel->viewWithTag(2));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->text(), "m");
    EXPECT_GT(first->frame().size.width, second->frame().size.width) << "sized by \"metres\"";
    // Each label ends just left of its column's right edge: 7 points, the last one 5.
    const double column = wheel->rowSizeForComponent(0).width;
    // Two columns are centred in the 375 points of the wheel, so half of what they leave free lies
    // to their left.
    const double start = (375 - 2 * column) / 2;
    EXPECT_DOUBLE_EQ(CGRectGetMaxX(first->frame()), start + column - 7);
    EXPECT_DOUBLE_EQ(CGRectGetMaxX(second->frame()), start + 2 * column - 5);

    wheel->updateLabel("km", 0);
    driver->settle();
    EXPECT_EQ(first->text(), "km");
    // The update may leave the label partly faded until it is done, so the opacity is read after
    // settling.
    EXPECT_EQ(first->alpha(), 1);
    EXPECT_EQ(wheel->labels().at(0), "km");
}

TEST_F(SheetRowPickerTest, ALocalePickerFindsItsPresetByContinentAndCity) {
    start("ipad");
    std::vector<std::string> zones;
    auto record = [&](SheetLocalePicker&, const NSTimeZone& zone) { zones.push_back(zone.name()); };
    auto picker = SheetLocalePicker::showPickerWithTitle("Zone", NSTimeZone::timeZoneWithName("America/Argentina/Buenos_Aires"),
                                                         record, {}, originValue());
    driver->settle();
    driver->snap("picker-locale-ipad.png");
    UIPickerView& wheel = wheelOf(*picker);
    EXPECT_EQ(picker->selectedContinent(), "America");
    // The zone name is split at its first slash only: the city keeps the slash in
    // "Argentina/Buenos_Aires".
    EXPECT_EQ(picker->selectedCity(), "Argentina/Buenos_Aires");
    EXPECT_EQ(wheel.titleForRow(wheel.selectedRowInComponent(0), 0), "America");
    // rfind with position 0 tests how the title begins. The part in brackets after the city is
    // left open.
    EXPECT_EQ(wheel.titleForRow(wheel.selectedRowInComponent(1), 1).rfind("Argentina/Buenos_Aires (", 0), 0u);
    // The columns share the wheel; no row's text is made smaller to fit.
    const auto& names = picker->continents();
    const std::int64_t antarctica = std::find(names.begin(), names.end(), "Antarctica") - names.begin();
    // A name that is not found gives an index equal to the size, which would be no valid row.
    ASSERT_LT(antarctica, std::int64_t(names.size()));
    EXPECT_LE(CGRectGetMaxX(wheel.componentRect(1)), CGRectGetMaxX(wheel.columnsArea()));
    for (auto [row, component] : {std::pair{antarctica, std::int64_t(0)}, {wheel.selectedRowInComponent(1), 1}}) {
        auto label = std::dynamic_pointer_cast<UILabel>(wheel.viewForRow(row, component));
        ASSERT_TRUE(label) << component;
        EXPECT_FALSE(label->adjustsFontSizeToFitWidth());
        EXPECT_EQ(label->drawnFontSize(), 20) << label->text();
    }
    ASSERT_TRUE(driver->tap("Done"));

    // Turning the continent wheel alone changes the city reported.
    picker->showSheetPicker();
    driver->settle();
    const auto& continents = picker->continents();
    const std::int64_t europe = std::find(continents.begin(), continents.end(), "Europe") - continents.begin();
    ASSERT_LT(europe, std::int64_t(continents.size()));
    UIPickerView& turned = wheelOf(*picker);
    turned.selectRow(europe, 0);
    // Selecting a row from code does not tell the delegate, as in UIKit, so the test makes the
    // call that a user's turn would cause. That call is what refills the city wheel.
    turned.delegate().lock()->didSelectRow(turned, europe, 0);
    EXPECT_EQ(turned.numberOfRowsInComponent(1), std::int64_t(picker->getCitiesByContinent("Europe").size()));
    ASSERT_TRUE(driver->tap("Done"));
    ASSERT_EQ(zones.size(), 2u);
    EXPECT_EQ(zones[0], "America/Argentina/Buenos_Aires");
    // Only the continent is fixed. Which European city the wheel lands on is not part of the
    // expectation.
    EXPECT_EQ(zones[1].rfind("Europe/", 0), 0u);

    // A preset named by its offset: the first continent and city, shown and reported.
    auto offset = SheetLocalePicker::showPickerWithTitle("Zone", NSTimeZone::timeZoneForSecondsFromGMT(7200), record, {}, originValue());
    driver->settle();
    EXPECT_EQ(selectedRows(wheelOf(*offset)), (std::vector<std::int64_t>{0, 0}));
    ASSERT_TRUE(driver->tap("Done"));
    // 7200 seconds is two hours from GMT, and a zone named by such an offset has no continent or
    // city to look up. The expected name is put together from row 0 of both wheels, joined by a
    // slash.
    EXPECT_EQ(zones.back(), offset->continents().front() + "/" + offset->getCitiesByContinent(offset->continents().front()).front());
}

TEST_F(SheetRowPickerTest, ALocalePickerShowsTheLongestCitiesWholeOnPadAndPhone) {
    const std::vector<std::string> zones{"America/Argentina/Buenos_Aires", "America/North_Dakota/New_Salem", "Europe/Berlin"};
    for (const char* device : {"iphone", "ipad", "iphone-notch"}) {
        for (const std::string& zone : zones) {
            const std::string name = std::string(device) + " " + zone;
            start(device);
            auto picker = SheetLocalePicker::showPickerWithTitle("Zone", NSTimeZone::timeZoneWithName(zone), nullptr, nullptr,
                                                                 originValue());
            driver->settle();
            UIPickerView& wheel = wheelOf(*picker);
            for (std::int64_t component : {0, 1}) {
                auto label = std::dynamic_pointer_cast<UILabel>(wheel.viewForRow(wheel.selectedRowInComponent(component), component));
                ASSERT_TRUE(label) << name;
                EXPECT_EQ(label->drawnFontSize(), 20) << name;
                // Laid out at the label's width, the text takes no more lines than it has, and
                // no more height than the row.
                TextStyle style;
                style.font = label->font().description();
                style.lineBreak = LineBreakMode::WordWrap;
                // Zero means no limit, so the measurement shows every line the text needs. With
                // the label's own limit the surplus lines would go unnoticed.
                style.numberOfLines = 0;
                const CGSize needed = TextLayout::size(label->text(), style, label->bounds().size.width);
                EXPECT_LE(needed.height, label->bounds().size.height) << name << ": " << label->text();
                // Dividing the height by the height of one line gives the number of lines, and
                // rounding absorbs small fractions: 48 points at 24 a line make 2.
                const int lines = int(std::lround(needed.height / TextLayout::lineHeight(style.font)));
                // A label whose line count is 0 is held to one line here.
                EXPECT_LE(lines, std::max(1, label->numberOfLines())) << name << ": " << label->text();
                const CGRect column = wheel.componentRect(component);
                EXPECT_GE(CGRectGetMinX(column), CGRectGetMinX(wheel.columnsArea())) << name;
                EXPECT_LE(CGRectGetMaxX(column), CGRectGetMaxX(wheel.columnsArea()) + 0.5) << name;
            }
            if (zone == zones.front()) driver->snap(std::string("picker-locale-long-city-") + device + ".png");
            picker->dismissPicker();
            driver->settle();
        }
    }
}

TEST_F(SheetRowPickerTest, ALocalePickerButtonTurnsTheWheelsToItsZoneAndRejectsBadTags) {
    start("iphone");
    auto picker = SheetLocalePicker::initWithTitle("Zone", NSTimeZone::timeZoneWithName("Europe/Berlin"), caller, "picked:origin:",
                                                   "cancelled:", originValue());
    // Buttons are numbered from 0 in the order they are added, so Tokyo has tag 0 and Row has tag
    // 1. Both are added before the picker is shown, so that its toolbar has them.
    picker->addCustomButtonWithTitle("Tokyo", *NSTimeZone::timeZoneWithName("Asia/Tokyo"));
    picker->addCustomButtonWithTitle("Row", Value(3));
    picker->showSheetPicker();
    driver->settle();
    ASSERT_TRUE(driver->tap("Tokyo"));
    ASSERT_TRUE(driver->tap("Row"));  // not a zone: ignored
    EXPECT_EQ(picker->selectedContinent(), "Asia");
    EXPECT_EQ(picker->selectedCity(), "Tokyo");
    UIBarButtonItem stray;
    // With two buttons the valid tags are 0 and 1, so 2 is the first one out of range.
    stray.setTag(2);
    EXPECT_EQ(reasonRaisedBy([&] { picker->customButtonPressed(stray); }), "Bad custom button tag: 2, custom button count: 2");
    ASSERT_TRUE(driver->tap("Done"));
    ASSERT_EQ(caller->calls.size(), 1u);
    // The conversion yields nothing if the argument is not a time zone, so the assertion on it
    // comes before the name is read.
    auto zone = NSTimeZone::fromObjectValue(caller->calls[0].argument[0]);
    ASSERT_TRUE(zone) << "a time zone, not its name";
    EXPECT_EQ(zone->name(), "Asia/Tokyo");
}

}  // namespace
