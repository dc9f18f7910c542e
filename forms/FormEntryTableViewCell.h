#pragma once

// The cell of a text entry row: a FormTextField aligned with the other entries of its
// section, writing every edit back into its element at once, with a keyboard bar (Previous,
// Next, Done) that moves the focus between the entries of the whole form, and a length limit.

#include <memory>

#include "forms/FormEntryElement.h"
#include "forms/FormTableViewCell.h"
#include "forms/FormTextField.h"

class FormDialogTableView;
class UIToolbar;
class UISegmentedControl;
class FormEntryTableViewCell;
using FormEntryTableViewCellPtr = std::shared_ptr<FormEntryTableViewCell>;

class FormEntryTableViewCell : public FormTableViewCell, public UITextFieldDelegate {
public:
    // init: reuse identifier "FormEntryElement", then createSubviews.
    FormEntryTableViewCell() : FormEntryTableViewCell("FormEntryElement") {}
    explicit FormEntryTableViewCell(std::string reuseIdentifier);

    std::string className() const override { return "FormEntryTableViewCell"; }

    FormTextField* textField() const { return textField_.get(); }
    const FormEntryElementPtr& entryElement() const { return entryElement_; }
    FormDialogTableView* tableView() const { return tableView_.lock().get(); }
    UISegmentedControl* prevNext() const { return prevNext_.get(); }

    // Shows the element: look, title, the text and traits into the field, the keyboard bar.
    virtual void prepareForElement(FormEntryElement& element, FormDialogTableView* tableView);
    void applyAppearanceForElement(FormElement& element) override;
    void layoutSubviews() override;
    // The field's frame from the section's common entry position.
    void recalculateEntryFieldPosition();
    CGRect calculateFrameForEntryElement();
    // Previous, Next (one control) and Done, styled by the look.
    std::shared_ptr<UIToolbar> createActionBar();
    // Previous and Next are enabled where there is an entry to go to.
    void updatePrevNextStatus();
    void handleActionBarPreviousNext(UISegmentedControl& control);
    void handleActionBarDone();

    // The field's events.
    void textFieldEditingChanged(UITextField& field);
    void textFieldDidBeginEditing(UITextField& field) override;
    void textFieldDidEndEditing(UITextField& field) override;
    bool shouldChangeCharactersInRange(UITextField& field, NSRange range, const std::string& replacement) override;
    bool textFieldShouldReturn(UITextField& field) override;

    // The field takes the focus.
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override { return true; }
    // Forgets the element and the table.
    void prepareForReuse() override;

protected:
    // The field with its settings; kinds replace it (the decimal cell has no change target).
    virtual void createSubviews();
    void setTextField(std::shared_ptr<FormTextField> field);
    void setEntryElement(FormEntryElementPtr element) { entryElement_ = std::move(element); }
    // Connects the field's delegate and change target to this cell, once it is shared.
    virtual void connectField();
    bool fieldConnected_ = false;

private:
    // The entry the focus would go to, before or after this one.
    FormEntryElementPtr focusTarget(bool next) const;
    // While the field is edited, the row is brought back above the keyboard whenever it moves.
    void keepRowAboveKeyboard(bool keep);
    std::shared_ptr<UIToolbar> actionBar_;
    std::shared_ptr<UISegmentedControl> prevNext_;
    std::shared_ptr<FormTextField> textField_;
    FormEntryElementPtr entryElement_;
    std::weak_ptr<FormDialogTableView> tableView_;
};
