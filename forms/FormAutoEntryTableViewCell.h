#pragma once

// The cell of a completing entry: a completing text field in place of the entry cell's own,
// aligned with the section's other entries and with the same keyboard bar. Completion is off
// from the moment the row takes the focus until the first keystroke, so that a row tapped
// and left untouched keeps its text; the Return key switches it off for the end of editing.

#include <memory>
#include <optional>
#include <string>

#include "forms/FormAutoEntryElement.h"
#include "forms/FormEntryTableViewCell.h"
#include "toolkit/AutocompleteTextField.h"

class FormAutoEntryTableViewCell : public FormEntryTableViewCell, public AutocompleteTextFieldDelegate {
public:
    FormAutoEntryTableViewCell();

    std::string className() const override { return "FormAutoEntryTableViewCell"; }

    AutocompleteTextField* autoCompleteField() const { return autoCompleteField_.get(); }
    const FormAutoEntryElementPtr& autoEntryElement() const { return autoEntryElement_; }
    bool isCompletionOn() const { return completionOn_; }
    const Array& autoCompleteValues() const { return autoCompleteValues_; }
    // What editing will end with: the matched candidate, or the typed text.
    const std::string& lastFullStringWithAutocompletion() const { return lastFullStringWithAutocompletion_; }

    // The entry cell's preparation, then the element's text, traits, colours and keyboard bar
    // into the completing field.
    void prepareForElement(FormEntryElement& element, FormDialogTableView* tableView) override;
    void layoutSubviews() override;
    // The completing field on the section's entry position; the title as wide as leaves room.
    void recalculateEntryFieldPosition();
    void prepareForReuse() override;
    // Completion off, and the completing field takes the focus.
    bool becomeFirstResponder() override;

    // The completion of the typed text from the element's candidates (nil while off).
    std::optional<std::string> completionForPrefix(UITextField& field, const std::string& prefix) override;
    // A keystroke: completion on, the text into the element, onValueChanged.
    void textFieldEditingChanged(UITextField& field);
    // Leaving with completion on takes the matched candidate.
    void textFieldDidEndEditing(UITextField& field) override;
    // Return keeps the typed text.
    bool textFieldShouldReturn(UITextField& field) override;
    // The entry cell's own handling (both delegate bases answer alike).
    void textFieldDidBeginEditing(UITextField& field) override { FormEntryTableViewCell::textFieldDidBeginEditing(field); }
    bool shouldChangeCharactersInRange(UITextField& field, NSRange range, const std::string& replacement) override {
        return FormEntryTableViewCell::shouldChangeCharactersInRange(field, range, replacement);
    }

protected:
    void connectField() override;

private:
    std::shared_ptr<AutocompleteTextField> autoCompleteField_;
    FormAutoEntryElementPtr autoEntryElement_;
    bool completionOn_ = false;
    Array autoCompleteValues_;
    std::string lastFullStringWithAutocompletion_;
};
