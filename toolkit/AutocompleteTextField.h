#pragma once

// A one-line text field that shows, while the person types, the rest of a suggested word in
// light grey right after the typed characters, in the same font, as if already typed. On
// every change of the text it asks its delegate for the completion of the current text;
// leaving the field hides the completion and keeps only what was typed.

#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/Value.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITextField.h"

class AutocompleteTextFieldDelegate : public UITextFieldDelegate {
public:
    // The characters to show after the typed text ("" for none; std::nullopt, no completion).
    virtual std::optional<std::string> completionForPrefix(UITextField& field, const std::string& prefix) {
        return std::nullopt;
    }
};

class AutocompleteTextField : public UITextField {
public:
    explicit AutocompleteTextField(CGRect frame = CGRectZero);
    ~AutocompleteTextField() override;

    std::string className() const override { return "AutocompleteTextField"; }

    UILabel* autocompleteLabel() const { return autocompleteLabel_.get(); }
    // The completion last received from the delegate; none until the first answer.
    const std::optional<std::string>& autoCompleteString() const { return autoCompleteString_; }
    // The typed text followed by the shown completion.
    std::string getAutoCompleteText() const;
    // The completion list, kept for the owner (the field does not read it).
    void setAutoCompletes(Array completes) { autoCompletes_ = std::move(completes); }
    const Array& getAutoCompletes() const { return autoCompletes_; }

    UIColor autocompleteTextColor() const { return autocompleteLabel_->textColor(); }
    void setAutocompleteTextColor(UIColor color) { autocompleteLabel_->setTextColor(std::move(color)); }

    // Where the completion goes: right after the typed text within the text area, as wide
    // as the completion (at most what is left of the area), as tall as the area.
    CGRect autocompleteRectForBounds(CGRect bounds) const;

    void setFont(UIFont font) override;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

private:
    void setupSubviews();
    void textDidChange();
    void tryToUpdateLabelWithNewCompletion();
    void updateAutocompleteLabel();

    std::shared_ptr<UILabel> autocompleteLabel_;
    std::optional<std::string> autoCompleteString_;
    Array autoCompletes_;
    NSNotificationCenter::Token observation_;
};
