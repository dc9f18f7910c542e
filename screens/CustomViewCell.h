#pragma once

// A table cell with an editable block of text, a button that closes its keyboard and the key
// of the value it edits. Whoever makes the cell gives it the text view and the button.

#include <memory>
#include <string>

#include "platform/foundation/ActionTable.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UITableViewCell.h"
#include "platform/ui/UITextView.h"

class CustomViewCell;
using CustomViewCellPtr = std::shared_ptr<CustomViewCell>;

class CustomViewCell : public UITableViewCell {
public:
    using UITableViewCell::UITableViewCell;

    static const ActionTable& classActions();
    const ActionTable& actions() const override { return classActions(); }
    std::string className() const override { return "CustomViewCell"; }

    const std::shared_ptr<UITextView>& textView() const { return textView_; }
    void setTextView(std::shared_ptr<UITextView> textView) { textView_ = std::move(textView); }
    const UIButtonPtr& button() const { return button_; }
    void setButton(UIButtonPtr button) { button_ = std::move(button); }
    const std::string& key() const { return key_; }
    void setKey(std::string key) { key_ = std::move(key); }

    // The text view lets the keyboard go; nothing changes when it was not being edited.
    void HideKeyBoard(const Value& sender);
    // Shows the button, for the time the text is edited.
    void ShowHideKeyboard();

private:
    std::shared_ptr<UITextView> textView_;
    UIButtonPtr button_;
    std::string key_;
};
