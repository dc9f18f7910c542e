// The on-screen keyboard's keys follow the field: a number field brings up number keys, on a
// phone its pad of twelve, on a pad the digits and punctuation; a text field the letters.

#include <gtest/gtest.h>

#include "platform/dispatch/TestClock.h"
#include "platform/ui/UIKeyboard.h"
#include "platform/ui/UIKeyboardLayout.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/UITextView.h"
#include "tests/support/ui/UIDriver.h"

namespace {

using Plan = UIKeyboardLayout::Plan;

// Searches only the direct subviews of the keyboard's view. The result is borrowed, not owned: the
// view tree keeps the layout alive. Null means the keyboard has no view or holds no layout, so
// callers assert on it before reading the plan.
UIKeyboardLayout* keysOf(UIDriver& driver) {
    UIView* host = driver.window().keyboard().view();
    if (!host) return nullptr;
    for (const auto& view : host->subviews())
        if (auto keys = dynamic_cast<UIKeyboardLayout*>(view.get())) return keys;
    return nullptr;
}

// Joins the labels with single spaces. A key without a label is written as "_", so that a blank
// place in a row still counts: the number pad's last row reads blank, zero, erase, where the
// decimal pad has the point first.
std::string labelsOf(const UIKeyboardLayout::Row& row) {
    std::string labels;
    for (const auto& key : row) labels += (labels.empty() ? "" : " ") + (key.label.empty() ? std::string("_") : key.label);
    return labels;
}

TEST(OnScreenKeyboard, EachKeyboardTypeHasItsKeysOnEachDevice) {
    struct Case {
        UIKeyboardType type;
        Plan phone;
        Plan pad;
    };
    const Case cases[] = {
        {UIKeyboardType::Default, Plan::Letters, Plan::Letters},
        {UIKeyboardType::EmailAddress, Plan::Letters, Plan::Letters},
        {UIKeyboardType::URL, Plan::Letters, Plan::Letters},
        {UIKeyboardType::NumberPad, Plan::NumberPad, Plan::Numbers},
        {UIKeyboardType::DecimalPad, Plan::DecimalPad, Plan::Numbers},
        {UIKeyboardType::PhonePad, Plan::PhonePad, Plan::Numbers},
        {UIKeyboardType::NumbersAndPunctuation, Plan::Numbers, Plan::Numbers},
    };
    for (const Case& c : cases) {
        // The trace prints the type's number, which tells the failing row of the table apart from
        // the others.
        SCOPED_TRACE(int(c.type));
        EXPECT_EQ(UIKeyboardLayout::planFor(c.type, UIUserInterfaceIdiom::Phone), c.phone);
        EXPECT_EQ(UIKeyboardLayout::planFor(c.type, UIUserInterfaceIdiom::Pad), c.pad);
    }
    const auto pad = UIKeyboardLayout::rowsOf(Plan::DecimalPad);
    // Fatal on purpose, since pad[3] is indexed below and a shorter layout would be read past its
    // end.
    ASSERT_EQ(pad.size(), 4u);
    EXPECT_EQ(labelsOf(pad[0]), "1 2 3");
    EXPECT_EQ(labelsOf(pad[3]), ". 0 \u232B");
    EXPECT_EQ(labelsOf(UIKeyboardLayout::rowsOf(Plan::NumberPad)[3]), "_ 0 \u232B");
    EXPECT_EQ(labelsOf(UIKeyboardLayout::rowsOf(Plan::Numbers)[0]), "1 2 3 4 5 6 7 8 9 0");
}

TEST(OnScreenKeyboard, ANumberFieldBringsUpNumberKeysAndATextFieldTheLetters) {
    TestClock clock;
    for (const std::string device : {"iphone", "ipad"}) {
        SCOPED_TRACE(device);
        // Each device gets its own driver and fields, so no focus or keyboard state carries over
        // from the pass before.
        UIDriver driver(device);
        auto controller = std::make_shared<UIViewController>();
        driver.setRoot(controller);
        auto number = std::make_shared<UITextField>(CGRectMake(20, 80, 300, 30));
        number->setKeyboardType(UIKeyboardType::DecimalPad);
        auto name = std::make_shared<UITextField>(CGRectMake(20, 130, 300, 30));
        auto notes = std::make_shared<UITextView>(CGRectMake(20, 180, 300, 60));
        notes->setKeyboardType(UIKeyboardType::NumberPad);
        for (const auto& view : std::vector<UIViewPtr>{number, name, notes}) controller->view()->addSubview(view);
        const bool phone = device == "iphone";

        number->becomeFirstResponder();
        driver.settle();
        UIKeyboardLayout* keys = keysOf(driver);
        ASSERT_TRUE(keys);
        EXPECT_EQ(keys->plan(), phone ? Plan::DecimalPad : Plan::Numbers);
        driver.snap("keyboard-decimal-pad-" + device + ".png");
        // On the phone's pad each key is a third of the keyboard: the point, bottom left, is
        // a white key where the letters have their dark "123" key.
        if (phone) {
            const CGRect frame = keys->convertRectToView(keys->bounds(), nullptr);
            // Aims at the middle of the fourth of four rows, with 5 points of margin above and
            // below the keys. A layout 210 points high would be sampled 5 + 200 * 3.5 / 4 = 180
            // points down.
            const RGBA8 point = driver.pixelAt(frame.origin.x + 40, frame.origin.y + 5 + (frame.size.height - 10) * 3.5 / 4);
            EXPECT_EQ(point.r, 255);
            EXPECT_EQ(point.g, 255);
        }

        // The same keyboard turns to the letters for a text field, and back.
        name->becomeFirstResponder();
        driver.settle();
        // Comparing pointers shows that the layout was given a new plan rather than replaced,
        // which also means keys may still be used on the next line.
        ASSERT_EQ(keysOf(driver), keys);
        EXPECT_EQ(keys->plan(), Plan::Letters);
        driver.snap("keyboard-letters-" + device + ".png");
        // Focus goes straight from one field to the next without a resign between them, so the
        // plan has to change while the keyboard is up.
        notes->becomeFirstResponder();
        driver.settle();
        ASSERT_TRUE(keysOf(driver));
        EXPECT_EQ(keysOf(driver)->plan(), phone ? Plan::NumberPad : Plan::Numbers);
        notes->resignFirstResponder();
        driver.settle();
    }
}

}  // namespace
