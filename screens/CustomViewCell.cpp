/*
 * Handles two named actions of an editable cell, one ending the text view's editing and one
 * revealing the button; each does nothing while its view is not set.
 */
#include "screens/CustomViewCell.h"

const ActionTable& CustomViewCell::classActions() {
    static const ActionTable table = ActionTable::declare<CustomViewCell>(Object::classActions())
                                         .action("HideKeyBoard:", &CustomViewCell::HideKeyBoard)
                                         .action("ShowHideKeyboard", &CustomViewCell::ShowHideKeyboard);
    return table;
}

void CustomViewCell::HideKeyBoard(const Value&) {
    if (textView_ && textView_->isFirstResponder()) textView_->resignFirstResponder();
}

// Nothing in this class hides the button again.
void CustomViewCell::ShowHideKeyboard() {
    if (button_) button_->setHidden(false);
}
