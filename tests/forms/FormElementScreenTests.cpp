// The element kinds on screen: entries and their keyboard bar, the number field, pick lists,
// the multi-line editor, and a form holding every kind (snapped for people to look at).

#include <gtest/gtest.h>

#include "forms/FormBadgeElement.h"
#include "forms/FormBooleanElement.h"
#include "forms/FormButtonElement.h"
#include "forms/FormDecimalElement.h"
#include "forms/FormDecimalTableViewCell.h"
#include "forms/FormEmptyListElement.h"
#include "forms/FormFloatElement.h"
#include "forms/FormLoadingElement.h"
#include "forms/FormMultilineElement.h"
#include "forms/FormMultilineTextViewController.h"
#include "forms/FormProgressElement.h"
#include "forms/FormRadioElement.h"
#include "forms/FormSegmentedElement.h"
#include "forms/FormSelectItemElement.h"
#include "forms/FormSelectSection.h"
#include "forms/FormTextElement.h"
#include "platform/foundation/NSNumberFormatter.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UIGeometry.h"
#include "platform/ui/UIKeyboard.h"
#include "platform/ui/UINavigationBar.h"
#include "platform/ui/UIPasteboard.h"
#include "platform/ui/UISegmentedControl.h"
#include "platform/ui/UIToolbar.h"
#include "tests/forms/FormScreenTesting.h"
#include "tests/forms/FormTesting.h"

namespace {

// Puts form elements on a simulated screen and checks that what the user sees and what the element
// stores agree. A screen test builds its elements, hands them to show(), then taps, types or
// pastes and reads back both the field and the element. The cell and field lookups work on the
// shown form, so show() comes before them. The driver, clock, form and navigation belong to the
// fixture and are shared by the helpers; delayed steps are reached by advancing the clock. Two
// tests need no screen and question the elements directly.
FormEntryElementPtr entry(std::string title, std::string text = {}) {
    return std::make_shared<FormEntryElement>(std::move(title), std::optional(std::move(text)), std::nullopt);
}

// Reaches the segmented control through the field's accessory bar, as the custom view of the bar's
// first item. The result is null when the accessory view is no toolbar or that view is another
// kind, so check it before use. The bar must hold at least one item, because front() on an empty
// list is undefined.
UISegmentedControl* prevNextOf(FormTextField& field) {
    auto bar = std::dynamic_pointer_cast<UIToolbar>(field.inputAccessoryView());
    if (!bar) return nullptr;
    return dynamic_cast<UISegmentedControl*>(bar->items().front()->customView().get());
}

TEST_F(FormScreenTest, EntriesMoveTheFocusAlongTheForm) {
    // The order in the form is the order of the focus. The locked and the hidden entry stand
    // between User and Server address, so a Next that failed to skip them would land on the wrong
    // field.
    auto first = entry("User"), disabled = entry("Locked"), hidden = entry("Hidden"), middle = entry("Server address"),
         last = entry("Port");
    disabled->setEnabled(false);
    hidden->setHidden(true);
    show(rootOf({sectionOf({first, disabled, hidden}), sectionOf({middle, last})}));

    ASSERT_TRUE(cellOf(*first)->becomeFirstResponder());
    driver->settle();
    EXPECT_EQ(firstResponder(), fieldOf(*first));
    driver->snap("forms-entry-keyboard-bar-ipad.png");
    UISegmentedControl* bar = prevNextOf(*fieldOf(*first));
    ASSERT_TRUE(bar);
    // Segment 0 goes back and segment 1 goes forward. Nothing comes before the first entry, so
    // only the forward one is enabled.
    EXPECT_FALSE(bar->isEnabledForSegmentAtIndex(0));
    EXPECT_TRUE(bar->isEnabledForSegmentAtIndex(1));
    // The return key depends on the entry's place: Next while a later entry can take the focus,
    // Done on the last one.
    EXPECT_EQ(fieldOf(*first)->returnKeyType(), UIReturnKeyType::Next);

    driver->pressReturn();  // skips the disabled and the hidden entry
    // Server address is in the second section, so this step also shows that the search for the
    // next entry goes on past the end of a section.
    EXPECT_EQ(firstResponder(), fieldOf(*middle));
    driver->pressReturn();
    EXPECT_EQ(firstResponder(), fieldOf(*last));
    EXPECT_EQ(fieldOf(*last)->returnKeyType(), UIReturnKeyType::Done);
    // At the last entry the bar is the mirror of the first: back is possible, forward is not.
    EXPECT_TRUE(prevNextOf(*fieldOf(*last))->isEnabledForSegmentAtIndex(0));
    EXPECT_FALSE(prevNextOf(*fieldOf(*last))->isEnabledForSegmentAtIndex(1));
    driver->pressReturn();
    // Return on the last entry ends the editing. It does not wrap round to User, so no view holds
    // the focus.
    EXPECT_EQ(firstResponder(), nullptr);
}

// On a phone in landscape the keyboard covers most of the form: the entry being edited lies
// above the keys whether the field was tapped in landscape or the phone turned while it was
// edited, and what is typed into it shows.
TEST_F(FormScreenTest, TheEditedEntryLiesAboveTheKeyboardOnATurnedPhone) {
    struct Case {
        const char* what;
        bool turnFirst;  // turned before the tap, else after it
    };
    const Case cases[] = {{"tapped in landscape", true}, {"turned while edited", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<FormElementPtr> entries;
        for (const char* title : {"Server", "Port", "Database", "Timeout", "User", "Password"}) entries.push_back(entry(title));
        show(rootOf({sectionOf(entries), sectionOf({entry("Notes")})}), "iphone");
        // Index 3 is Timeout, with rows above and below it, so it has to be brought into the strip
        // between the navigation bar and the keys.
        const FormElement& timeout = *entries[3];
        if (c.turnFirst) {
            UIDevice::currentDevice().setOrientation(UIInterfaceOrientation::LandscapeRight);
            driver->settle();
        }
        ASSERT_TRUE(driver->tapView(fieldOf(timeout)));
        driver->settle();
        if (!c.turnFirst) {
            // Turning after the tap changes the layout while the field already has the focus, so
            // the entry has to be brought into view again without a new tap.
            UIDevice::currentDevice().setOrientation(UIInterfaceOrientation::LandscapeRight);
            driver->settle();
        }
        ASSERT_EQ(firstResponder(), fieldOf(timeout));
        driver->type("77");
        driver->settle();
        const CGRect keys = driver->window().keyboard().frame();
        // The checks below compare against the top of the keyboard. They mean something only if
        // its frame is already the landscape one, so a wrong width stops the test here.
        ASSERT_EQ(keys.size.width, 667) << "the keyboard turned too";
        FormTextField* field = fieldOf(timeout);
        ASSERT_TRUE(field);
        // Converting to a null view gives window coordinates, which puts the field and the
        // navigation bar in one space for comparison with the keyboard's frame.
        const CGRect shown = field->convertRectToView(field->bounds(), nullptr);
        const CGRect bar = navigation->navigationBar()->convertRectToView(navigation->navigationBar()->bounds(), nullptr);
        // The y axis grows downwards: the field's top must be at or below the bar's bottom edge,
        // and its bottom at or above the top of the keys. Both are needed, since scrolling too far
        // would hide the field under the bar.
        EXPECT_GE(shown.origin.y, CGRectGetMaxY(bar)) << NSStringFromCGRect(shown);
        EXPECT_LE(CGRectGetMaxY(shown), keys.origin.y) << NSStringFromCGRect(shown) << " over the keys at " << keys.origin.y;
        EXPECT_EQ(field->text(), "77");
        driver->snap(std::string("forms-entry-landscape-") + (c.turnFirst ? "tapped" : "turned") + ".png");
    }
}

TEST_F(FormScreenTest, AFullEntryRefusesMoreButTakesDeletesAndWholePastes) {
    auto limited = entry("Code");
    limited->setMaxLength(5);
    show(rootOf({sectionOf({limited})}));
    cellOf(*limited)->becomeFirstResponder();
    driver->type("abcde");
    // The entry already holds five characters, its maximum, so a sixth typed one is dropped and
    // the value stays "abcde".
    driver->type("f");
    EXPECT_EQ(limited->textValue(), "abcde");
    // A deletion only shortens the text, so the limit must not block it; otherwise a full entry
    // could never be corrected.
    fieldOf(*limited)->deleteBackward();
    EXPECT_EQ(limited->textValue(), "abcd");

    fieldOf(*limited)->setText("abc");
    UIPasteboard::generalPasteboard().setString("12345");
    fieldOf(*limited)->paste();
    // Three characters plus a paste of five make eight, over the limit of five. The paste is
    // neither cut nor refused, so code that reads textValue() must not rely on the maximum length.
    EXPECT_EQ(limited->textValue(), "abc12345");
}

TEST_F(FormScreenTest, TitledEntriesOfASectionStartAtOneX) {
    // Port and Server address share a section and must line up with each other. The entry with the
    // empty title sits in its own section, so their widths must not move it.
    auto narrow = entry("Port"), wide = entry("Server address"), bare = entry("");
    show(rootOf({sectionOf({narrow, wide}), sectionOf({bare})}));
    const double titleWidth = fieldOf(*wide)->font().sizeOfString("Server address").width;
    const UIFont titleFont = cellOf(*wide)->textLabel()->font();
    // The widest title of the section sets the column: its width in the title label's font, plus
    // 10 and 20 points. The label's font is used, not the field's, because the title is what takes
    // up the space.
    const double expected = titleFont.sizeOfString("Server address").width + 10 + 20;
    (void)titleWidth;
    // Port is much shorter than Server address, yet starts at the same x; measured by its own
    // title it would start further left.
    EXPECT_DOUBLE_EQ(fieldOf(*narrow)->frame().origin.x, expected);
    EXPECT_DOUBLE_EQ(fieldOf(*wide)->frame().origin.x, expected);
    EXPECT_DOUBLE_EQ(fieldOf(*bare)->frame().origin.x, 10);
}

TEST(FormEntryTraits, OnlyThePlaceholderInitialiserCapitalisesSentences) {
    // A plain Value as second argument picks the constructor that takes a value, which leaves the
    // capitalisation at 0, UIKit's none.
    EXPECT_EQ(FormEntryElement("User", Value()).autocapitalizationType(), 0);
    // The spelled-out optionals pick the overload with text and placeholder. It sets 2, which is
    // UIKit's capitalisation of sentences.
    EXPECT_EQ(FormEntryElement("User", std::optional<std::string>(), std::optional<std::string>("name")).autocapitalizationType(), 2);
}

TEST_F(FormScreenTest, EndingAnEditSendsTheEntrysAction) {
    auto name = entry("Name");
    // The action is a method name looked up on the controller. The controller here has no onSave:,
    // so the complaint about it is the proof that the action was sent.
    name->setControllerAction("onSave:");
    auto button = std::make_shared<FormButtonElement>("Other");
    show(rootOf({sectionOf({name, button})}));
    cellOf(*name)->becomeFirstResponder();
    driver->type("x");
    // Both the end of the edit and the settling run inside the capture, so the message is caught
    // whether it is written at once or a little later.
    std::string log = stderrOf([&] {
        fieldOf(*name)->resignFirstResponder();
        driver->settle();
    });
    EXPECT_NE(log.find("No method 'onSave:' was found on controller FormDialogController"), std::string::npos);
    // An action that finds no method must not cost the user the typed text.
    EXPECT_EQ(name->textValue(), "x");
}

// Sends the keys one at a time and notes the field's text after each, with a space behind it, so
// every step between can be checked and not just the last. The key "<" stands for a backspace. The
// result ends in a space: keys 1, 2, 3 on a whole-number field give "1 12 123 ".
std::string typed(FormDecimalElement& element, FormTextField& field, const std::vector<std::string>& keys) {
    std::string shown;
    for (const std::string& key : keys) {
        if (key == "<") field.deleteBackward();
        else field.insertText(key);
        shown += field.text() + " ";
    }
    return shown;
}

TEST_F(FormScreenTest, TheNumberFieldShiftsDigitsInFromTheRight) {
    auto whole = std::make_shared<FormDecimalElement>("Port", Value(0.0));
    auto cents = std::make_shared<FormDecimalElement>("Price", Value(0.0));
    cents->setFractionDigits(2);
    show(rootOf({sectionOf({whole, cents})}));
    FormTextField& wholeField = *fieldOf(*whole);
    FormTextField& centsField = *fieldOf(*cents);
    // Both numbers start at zero. Emptying the fields first makes the typed digits the only ones
    // there.
    wholeField.setText("");
    centsField.setText("");
    cellOf(*whole)->becomeFirstResponder();
    EXPECT_EQ(typed(*whole, wholeField, {"1", "2", "3"}), "1 12 123 ");
    EXPECT_EQ(whole->numberValue().doubleValue(), 123);
    cellOf(*cents)->becomeFirstResponder();
    // The digits count hundredths here: 1 is 0.01, 12 is 0.12, 123 is 1.23, and the backspace
    // drops the 3 and returns to 0.12. The decimal point is never typed.
    EXPECT_EQ(typed(*cents, centsField, {"1", "2", "3", "<"}), "0.01 0.12 1.23 0.12 ");
    EXPECT_FLOAT_EQ(float(cents->numberValue().doubleValue()), 0.12f);

    cellOf(*whole)->becomeFirstResponder();
    // With everything selected the paste replaces the old digits; otherwise it would add to the
    // 123 already there.
    wholeField.selectAll();
    UIPasteboard::generalPasteboard().setString("12a3");
    wholeField.paste();
    // The letter in "12a3" is left out and the digits around it close up to 123.
    EXPECT_EQ(whole->numberValue().doubleValue(), 123);
    // Three backspaces lead from 123 over 12 and 1 to zero. The field then shows "0" and still
    // holds a number, unlike after the clear button, which leaves no number at all.
    for (int i = 0; i < 3; ++i) wholeField.deleteBackward();
    EXPECT_EQ(whole->numberValue().doubleValue(), 0);
    EXPECT_EQ(wholeField.text(), "0");
}

// Takes out commas only. That is enough where the locale groups with commas; another grouping
// character would stay in the text.
std::string ungrouped(std::string text) {
    std::erase(text, ',');
    return text;
}

TEST_F(FormScreenTest, TheNumberFieldKeepsEveryTypedDigit) {
    struct Case {
        std::uint64_t fractionDigits;
        std::string pasted;
        std::string shownDigits;  // the field's text without its grouping
        double number;
    };
    // The digits are read as one run and the point is then set from the right: "123456789" with
    // two fraction digits is 1234567.89. In "1,000,000.07" the separators fall away to 100000007,
    // which again gives 1000000.07. A leading minus is kept, and -5 with three fraction digits
    // becomes -0.005.
    const std::vector<Case> cases = {
        {0, "123456789", "123456789", 123456789},          // a float made it 123456792
        {0, "16777217", "16777217", 16777217},             // 2^24 + 1
        {0, "-12345678901", "-12345678901", -12345678901.0},
        {2, "123456789", "1234567.89", 1234567.89},
        {2, "1,000,000.07", "1000000.07", 1000000.07},
        {3, "-5", "-0.005", -0.005},
    };
    auto field = std::make_shared<FormDecimalElement>("Timeout", Value(0.0));
    // Binds the element's numberValue to the key timeout, under which the save below is looked up.
    field->setBind("numberValue:timeout");
    show(rootOf({sectionOf({field})}));
    FormTextField& text = *fieldOf(*field);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pasted);
        field->setFractionDigits(c.fractionDigits);
        cellOf(*field)->becomeFirstResponder();
        // One field serves all the cases, so the text of the case before must be selected for the
        // paste to replace it.
        text.selectAll();
        UIPasteboard::generalPasteboard().setString(c.pasted);
        text.paste();
        std::string shown = text.text();
        std::erase(shown, ',');
        EXPECT_EQ(shown, c.shownDigits);
        // The comparison is exact on purpose. A detour through a float would turn 16777217 into
        // 16777216, which a tolerant comparison could let pass.
        EXPECT_EQ(field->numberValue().doubleValue(), c.number);
        // Each case saves into a new dictionary, so a value left from the case before cannot
        // satisfy the check.
        Value saved{Dictionary()};
        form->root()->fetchValueUsingBindingsIntoObject(saved);
        const Value* stored = saved.asDictionary().find("timeout");
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->doubleValue(), c.number);
        if (c.fractionDigits == 0) {
            EXPECT_TRUE(stored->isInteger()) << "a whole number stays whole";
        }
    }
    // A whole number beyond a double's exact integers stays exact.
    field->setFractionDigits(0);
    text.selectAll();
    UIPasteboard::generalPasteboard().setString("9007199254740993");
    text.paste();
    // The number is 2^53 + 1, which a double cannot hold; its neighbours there end in 992 and 994.
    // It is therefore read as an integer and must not pass through a double on the way.
    EXPECT_EQ(field->numberValue().intValue(), 9007199254740993);
}

// Digits past what a 64-bit integer holds stay on screen as typed; the number under them is
// only their nearest double, for a save to refuse; a backspace that brings them in range
// makes them a number again.
TEST_F(FormScreenTest, TheNumberFieldShowsDigitsPastWhatItHoldsAsTyped) {
    struct Case {
        std::uint64_t fractionDigits;
        std::string pasted;
        std::string shown;  // without the grouping, which follows the locale
    };
    // The limit applies to the digits before the point is set: 12345678901234567890 is over
    // 9223372036854775807 even where two fraction digits show it as 123456789012345678.90. Leading
    // zeros are dropped. With 25 fraction digits the 20 digits get five zeros after the point to
    // fill the places.
    const std::vector<Case> cases = {
        {0, "12345678901234567890", "12345678901234567890"},
        {0, "-99999999999999999999", "-99999999999999999999"},
        {0, "0012345678901234567890", "12345678901234567890"},
        {2, "12345678901234567890", "123456789012345678.90"},
        {25, "12345678901234567890", "0.0000012345678901234567890"},
    };
    auto field = std::make_shared<FormDecimalElement>("Timeout", Value(0.0));
    field->setBind("numberValue:timeout");
    show(rootOf({sectionOf({field})}));
    FormTextField& text = *fieldOf(*field);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pasted);
        field->setFractionDigits(c.fractionDigits);
        cellOf(*field)->becomeFirstResponder();
        text.selectAll();
        UIPasteboard::generalPasteboard().setString(c.pasted);
        text.paste();
        EXPECT_EQ(ungrouped(text.text()), c.shown);
        // Digits left in overflowDigits() are the sign that the number is only an approximation.
        // It is then a double even without fraction digits, where a whole number in range would be
        // an integer.
        EXPECT_FALSE(field->overflowDigits().empty());
        EXPECT_TRUE(field->numberValue().isDouble());
    }
    // Grouped as the field's formatter groups the numbers it holds.
    NSNumberFormatter grouping;
    grouping.setNumberStyle(NSNumberFormatterStyle::DecimalStyle);
    // Tries the formatter on 1234 to learn whether the current locale groups with commas, so the
    // grouped text can be checked under either kind of locale.
    const bool groups = grouping.stringFromNumber(Value(1234)) == "1,234";
    field->setFractionDigits(0);
    text.selectAll();
    UIPasteboard::generalPasteboard().setString("12345678901234567890");
    text.paste();
    EXPECT_EQ(text.text(), groups ? "12,345,678,901,234,567,890" : "12345678901234567890");
    text.selectAll();
    // This is the largest 64-bit integer with a 0 behind it. One backspace gives exactly
    // 9223372036854775807, the last value that still fits, so the test stands right on the border.
    UIPasteboard::generalPasteboard().setString("92233720368547758070");
    text.paste();
    EXPECT_EQ(ungrouped(text.text()), "92233720368547758070");
    ASSERT_TRUE(TouchInjector(driver->window()).backspace());
    EXPECT_EQ(ungrouped(text.text()), "9223372036854775807");
    EXPECT_TRUE(field->overflowDigits().empty());
    // Compared as an integer, since the nearest double would be one higher.
    EXPECT_EQ(field->numberValue(), Value(std::int64_t(INT64_MAX)));
    // A value set from a record is a number again.
    text.selectAll();
    // The pasteboard still holds the long number from above, so pasting again brings the overflow
    // back and gives the next step something to clear.
    text.paste();
    ASSERT_FALSE(field->overflowDigits().empty());
    // Setting a number has to drop the kept digits as well, or the field would go on counting as
    // overflowed while holding a plain 30.
    field->setNumberValue(Value(30));
    EXPECT_TRUE(field->overflowDigits().empty());
}

TEST_F(FormScreenTest, TheNumberFieldsClearButtonEmptiesTheNumber) {
    auto port = std::make_shared<FormDecimalElement>("Port", Value(8080.0));
    port->setBind("numberValue:port");
    show(rootOf({sectionOf({port})}));
    FormTextField& field = *fieldOf(*port);
    cellOf(*port)->becomeFirstResponder();
    driver->settle();
    ASSERT_TRUE(field.isClearButtonShown());
    // The button's rectangle is in the field's own coordinates, while the tap is given in the
    // window's, hence the conversion.
    const CGRect clear = field.convertRectToView(field.clearButtonRectForBounds(field.bounds()), nullptr);
    ASSERT_TRUE(driver->tapAt(CGRectGetMidX(clear), CGRectGetMidY(clear)));
    EXPECT_EQ(field.text(), "");
    // Clearing leaves no number, which is not the same as zero: port is then missing from the
    // saved record instead of being stored as 0.
    EXPECT_TRUE(port->numberValue().isNil());
    Value saved{Dictionary()};
    form->root()->fetchValueUsingBindingsIntoObject(saved);
    EXPECT_FALSE(saved.asDictionary().contains("port"));
}

TEST_F(FormScreenTest, APickListChoiceClosesTheListAndShowsOnTheRow) {
    for (const std::string device : {"iphone", "ipad"}) {
        auto radio = FormRadioElement::initWithItems({Value("MySQL"), Value("Oracle"), Value("DB2")}, 0, "Type");
        radio->setKey("type");
        std::vector<std::string> changes;
        radio->setOnValueChanged([&changes](FormElement& e) { changes.push_back(static_cast<FormRadioElement&>(e).selectedItem().stringValue()); });
        show(rootOf({sectionOf({radio})}), device);
        ASSERT_TRUE(driver->tap("Type"));
        driver->settle();
        driver->snap("forms-pick-list-" + device + ".png");
        ASSERT_TRUE(driver->tap("DB2")) << device;
        // The choice and its single change callback come with the tap itself, before the list
        // closes.
        EXPECT_EQ(radio->selectedItem(), Value("DB2"));
        EXPECT_EQ(changes, std::vector<std::string>{"DB2"});
        // The list closes 0.3 s after the choice. The two steps of 0.29 and 0.02 s stand just
        // before and just after that moment.
        clock.advance(0.29);
        EXPECT_NE(driver->viewWithText("Oracle"), nullptr) << device;  // still open
        clock.advance(0.02);
        driver->settle();
        // Oracle is a good probe for the open list: the row itself shows MySQL before the choice
        // and DB2 after it, so only the list can show Oracle.
        EXPECT_EQ(driver->viewWithText("Oracle"), nullptr) << device;
        EXPECT_EQ(fieldOf(*radio)->text(), "DB2") << device;

        Value data{Dictionary()};
        radio->fetchValueIntoObject(data);
        // Without values of its own the element saves the index of the choice, here 2 for DB2.
        // Once values are set, the one at the same index is saved instead, here "d".
        EXPECT_EQ(data["type"], Value(std::int64_t(2)));
        radio->setValues(Array{Value("m"), Value("o"), Value("d")});
        radio->fetchValueIntoObject(data);
        EXPECT_EQ(data["type"], Value("d"));
    }
}

TEST_F(FormScreenTest, AListClosingAfterItsFormIsGoneDoesNothing) {
    auto radio = FormRadioElement::initWithItems({Value("One"), Value("Two")}, 0, "Pick");
    show(rootOf({sectionOf({radio})}), "iphone");
    driver->tap("Pick");
    driver->settle();
    driver->tap("Two");
    // The whole form goes before the 0.3 s are up.
    driver->setRoot(std::make_shared<UIViewController>());
    // The fixture's own references must go too, or the controllers would live on and the delayed
    // closing would still find them. The radio element survives through the test's pointer.
    navigation.reset();
    form.reset();
    driver->settle();
    // Goes past the 0.3 s, so the pending close comes due with nothing left to close. The choice
    // made before must still stand.
    clock.advance(0.5);
    driver->settle();
    EXPECT_EQ(radio->selectedItem(), Value("Two"));
}

TEST(FormSelectSectionOptions, InsertingAnOptionRenumbersTheRowsAndMovesTheChoice) {
    auto section = FormSelectSection::initWithItems({Value("a"), Value("b"), Value("c")}, std::vector<std::uint64_t>{2});
    // The new option goes in before b and c, so the chosen c moves from index 2 to index 3.
    section->insertOption(Value("new"), 1);
    std::vector<std::size_t> indexes;
    std::vector<std::string> titles;
    for (const FormElementPtr& row : section->elements()) {
        // The static cast holds only because the rows of a select section are select items; a row
        // of another kind here would be undefined behaviour.
        auto item = std::static_pointer_cast<FormSelectItemElement>(row);
        indexes.push_back(item->index());
        titles.push_back(item->title());
    }
    EXPECT_EQ(indexes, (std::vector<std::size_t>{0, 1, 2, 3}));
    EXPECT_EQ(titles, (std::vector<std::string>{"a", "new", "b", "c"}));
    // The choice follows the option and not its old number: index 2 left as it was would now mean
    // b.
    EXPECT_EQ(section->selectedItems(), (Array{Value("c")}));
    // The number of initially chosen indexes decides this here: one leaves the section at a single
    // choice, two allow several.
    EXPECT_FALSE(section->multipleAllowed());
    EXPECT_TRUE(FormSelectSection::initWithItems({Value("a"), Value("b")}, std::vector<std::uint64_t>{0, 1})->multipleAllowed());
}

TEST_F(FormScreenTest, TheMultiLineEditorOpensByDeviceAndGivesTheTextBack) {
    for (const std::string device : {"ipad", "iphone"}) {
        auto note = std::make_shared<FormMultilineElement>("Description", std::optional<std::string>("Old text"));
        auto locked = std::make_shared<FormMultilineElement>("", std::optional<std::string>("Fixed"));
        locked->setEnabled(false);
        show(rootOf({sectionOf({note, locked})}), device);
        ASSERT_TRUE(driver->tap("Old text")) << device;
        driver->settle();
        std::shared_ptr<FormMultilineTextViewController> editor;
        // On the pad the editor is the content of a popover, on the phone it is pushed on the
        // navigation stack, so each device has its own way to find it.
        if (device == "ipad") {
            ASSERT_TRUE(form->popoverForChildRoot());
            EXPECT_EQ(form->popoverForChildRoot()->popoverContentSize(), (CGSize{320, 360}));
            editor = std::dynamic_pointer_cast<FormMultilineTextViewController>(form->popoverForChildRoot()->contentViewController());
        } else {
            editor = std::dynamic_pointer_cast<FormMultilineTextViewController>(navigation->topViewController());
        }
        ASSERT_TRUE(editor) << device;
        EXPECT_EQ(editor->title(), "Description");
        driver->snap("forms-multi-line-" + device + ".png");
        // Typed without placing the caret first, so the editor has to open ready for input with
        // the caret behind the old text.
        driver->type(" and more");
        if (device == "ipad") {
            form->popoverForChildRoot()->dismissPopoverAnimated(false);
            // The test sends the disappearing itself after closing the popover in code; on the
            // phone, Back ends the edit. The returned text is checked only after this.
            editor->viewWillDisappear(false);
        } else {
            driver->back();
        }
        driver->settle();
        EXPECT_EQ(note->textValue(), "Old text and more") << device;
        EXPECT_EQ(fieldOf(*note)->text(), "Old text and more") << device;

        // Disabled: read-only; untitled: "Note".
        table().selectRowAtIndexPath(locked->getIndexPath(), false, UITableViewScrollPosition::None);
        // Calls selected() directly, so the check of the read-only editor does not depend on how a
        // tap on a disabled row is handled.
        locked->selected(*form, *locked->getIndexPath());
        driver->settle();
        auto readOnly = device == "ipad" ? std::dynamic_pointer_cast<FormMultilineTextViewController>(form->popoverForChildRoot()->contentViewController())
                                         : std::dynamic_pointer_cast<FormMultilineTextViewController>(navigation->topViewController());
        ASSERT_TRUE(readOnly);
        EXPECT_FALSE(readOnly->textView()->isEditable());
        EXPECT_EQ(readOnly->title(), "Note");
    }
}

// On the pad the editor shows in a popover: a tap in its own text puts the caret where it fell
// and leaves the popover open, upright and sideways.
TEST_F(FormScreenTest, ATapInThePadEditorsTextPlacesTheCaretAndKeepsItOpen) {
    for (const bool sideways : {false, true}) {
        SCOPED_TRACE(sideways ? "sideways" : "upright");
        auto note = std::make_shared<FormMultilineElement>("Description", std::optional<std::string>("abc"));
        show(rootOf({sectionOf({note})}));
        // Sets the orientation in both rounds, so neither depends on how the one before left the
        // device.
        UIDevice::currentDevice().setOrientation(sideways ? UIInterfaceOrientation::LandscapeRight : UIInterfaceOrientation::Portrait);
        driver->settle();
        ASSERT_TRUE(driver->tap("abc"));
        driver->settle();
        const UIPopoverControllerPtr popover = form->popoverForChildRoot();
        ASSERT_TRUE(popover && popover->isPopoverVisible());
        auto editor = std::dynamic_pointer_cast<FormMultilineTextViewController>(popover->contentViewController());
        ASSERT_TRUE(editor);
        UITextView& text = *editor->textView();
        // Position 3 is the end of "abc". Starting there makes the later position 1 proof that the
        // tap moved the caret.
        ASSERT_EQ(text.selectedRange().location, 3u) << "the caret starts at the end";

        const CGRect between = text.caretRectForPosition(1);
        // Aims at the caret line between a and b, half way up, converted to the window's
        // coordinates for the tap.
        const CGPoint tap = text.convertPointToView({between.origin.x, CGRectGetMidY(between)}, nullptr);
        ASSERT_TRUE(driver->tapAt(tap.x, tap.y));
        driver->settle();
        EXPECT_TRUE(popover->isPopoverVisible());
        EXPECT_TRUE(text.isFirstResponder());
        EXPECT_EQ(text.selectedRange().location, 1u);
        driver->type("X");
        // An X typed at position 1 gives "aXbc"; a caret still at the end would give "abcX".
        EXPECT_EQ(text.text(), "aXbc");
        driver->snap(std::string("forms-multi-line-tapped-ipad-") + (sideways ? "sideways" : "upright") + ".png");
    }
}

// Every kind in one form, drawn on both devices for people to look at.
FormRootElementPtr everyKind() {
    // Index 1 makes Oracle the choice shown on the row, which the drawing test looks for.
    auto radio = FormRadioElement::initWithItems({Value("MySQL"), Value("Oracle")}, 1, "Server type");
    auto segmented = FormSegmentedElement::initWithItems({Value("Tiles"), Value("Grid"), Value("List")}, 0, "View");
    auto decimal = std::make_shared<FormDecimalElement>("Port", Value(3306.0));
    auto price = std::make_shared<FormDecimalElement>("Time-out", Value(12.5));
    price->setFractionDigits(2);
    auto slider = std::make_shared<FormFloatElement>("Volume", 0.4f);
    auto progress = std::make_shared<FormProgressElement>();
    progress->setProgress(0.6);
    auto badge = std::make_shared<FormBadgeElement>("Messages", "12");
    auto select = FormSelectSection::initWithItems({Value("Read"), Value("Write"), Value("Admin")}, std::vector<std::uint64_t>{0, 2}, "Rights");
    // Given a title but no rows, so the picture shows the section before any data has arrived.
    auto dynamic = std::make_shared<FormDynamicDataSection>();
    dynamic->setTitle("Loading");
    auto empty = std::make_shared<FormEmptyListElement>();
    auto password = entry("Password", "secret");
    password->setSecureTextEntry(true);
    auto root = rootOf({
        sectionOf({std::make_shared<FormLabelElement>("Bridge", Value("Office")), entry("Server address", "db.example.com"), password,
                   decimal, price, std::make_shared<FormBooleanElement>("Use SSL", true)},
                  "Connection"),
        sectionOf({radio, segmented, slider, progress, badge, empty}, "Choices"),
        select,
        dynamic,
        sectionOf({std::make_shared<FormMultilineElement>("Description", std::optional<std::string>("A work item's long text")),
                   std::make_shared<FormTextElement>("A read-only block of wrapped text that runs over more than one line of the row.")},
                  "Text"),
        sectionOf({std::make_shared<FormButtonElement>("Save")}),
    }, "Every kind");
    return root;
}

TEST_F(FormScreenTest, AFormOfEveryKindIsDrawnOnBothDevices) {
    for (const std::string device : {"ipad", "iphone"}) {
        show(everyKind(), device);
        EXPECT_NE(driver->viewWithText("Server address"), nullptr) << device;
        EXPECT_NE(driver->viewWithText("Oracle"), nullptr) << device;
        driver->snap("forms-every-kind-" + device + ".png");
        // Scrolls to the end: the content's height less the visible height. The lower bound of 0
        // matters when the whole form fits, where the difference would be negative.
        table().setContentOffset(CGPointMake(0, std::max(0.0, table().contentSize().height - table().bounds().size.height)));
        driver->settle();
        driver->snap("forms-every-kind-" + device + "-end.png");
    }
}

}  // namespace

namespace {

// The scroll 0.05 s after editing starts and the focus 0.3 s after Next find their form gone.
TEST_F(FormScreenTest, DelayedStepsOfEntriesDoNothingOnceTheFormIsGone) {
    auto section = std::make_shared<FormSection>();
    std::vector<FormEntryElementPtr> entries;
    // Forty rows are more than a phone shows, so the last one is off screen and can be reached
    // only by scrolling.
    for (int i = 0; i < 40; ++i) {
        entries.push_back(entry("Field " + std::to_string(i)));
        section->addElement(entries.back());
    }
    show(rootOf({section}), "iphone");
    cellOf(*entries[0])->becomeFirstResponder();
    // Next to a row off screen: the table scrolls and focuses it 0.3 s later.
    auto cell = std::dynamic_pointer_cast<FormEntryTableViewCell>(cellOf(*entries[0]));
    // Locks entries 1 to 38, which leaves entry 39 as the only one Next can go to. With a nearer
    // target on screen the delayed path would not be taken.
    for (int i = 1; i < 39; ++i) entries[std::size_t(i)]->setEnabled(false);
    // A control made by hand takes the place of the one in the bar; index 1 is Next. Handing it to
    // the cell starts the move without a touch.
    UISegmentedControl control({"Previous", "Next"});
    control.setSelectedSegmentIndex(1);
    cell->handleActionBarPreviousNext(control);
    driver->setRoot(std::make_shared<UIViewController>());
    navigation.reset();
    form.reset();
    // The cell is let go last, since the test's own pointer would otherwise keep it alive and the
    // delayed focus would still find it.
    cell.reset();
    driver->settle();
    // One second covers both the 0.05 s scroll and the 0.3 s focus, so each comes due after the
    // form has gone.
    clock.advance(1);
    driver->settle();
    EXPECT_EQ(firstResponder(), nullptr);
}

}  // namespace
