// The text view cell: its button closes the keyboard of its text, and shows while editing.

#include <gtest/gtest.h>

#include "platform/dispatch/TestClock.h"
#include "screens/CustomViewCell.h"
#include "tests/support/ui/UIDriver.h"

namespace {

TEST(CustomViewCell, TheButtonShowsForEditingAndHidesTheKeyboardOnlyWhileEditing) {
    TestClock clock;
    UIDriver driver("iphone");
    auto screen = std::make_shared<UIViewController>();
    driver.setRoot(screen);
    auto cell = std::make_shared<CustomViewCell>(UITableViewCellStyle::Default, "notes");
    cell->setFrame({0, 100, 375, 120});
    auto text = std::make_shared<UITextView>(CGRect{10, 10, 300, 100});
    auto button = UIButton::buttonWithType(UIButtonType::System);
    button->setHidden(true);
    cell->contentView()->addSubview(text);
    cell->contentView()->addSubview(button);
    cell->setTextView(text);
    cell->setButton(button);
    cell->setKey("notes");
    screen->view()->addSubview(cell);
    driver.settle();

    // Not editing: nothing happens, and the field being edited elsewhere keeps its keyboard.
    auto other = std::make_shared<UITextView>(CGRect{10, 300, 300, 100});
    screen->view()->addSubview(other);
    ASSERT_TRUE(other->becomeFirstResponder());
    performSelector(*cell, "HideKeyBoard:");
    EXPECT_TRUE(other->isFirstResponder());
    EXPECT_TRUE(button->isHidden());

    ASSERT_TRUE(text->becomeFirstResponder());
    performSelector(*cell, "ShowHideKeyboard");
    EXPECT_FALSE(button->isHidden());
    performSelector(*cell, "HideKeyBoard:");
    driver.settle();
    EXPECT_FALSE(text->isFirstResponder());
    EXPECT_EQ(cell->key(), "notes");
}

}  // namespace
