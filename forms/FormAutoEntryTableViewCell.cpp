/*
 * Shows a completing field in an entry cell and carries text between that field and the element.
 * Preparation copies the element's text, traits and candidates in. Each keystroke writes the typed
 * text to the element, while completionForPrefix notes in lastFullStringWithAutocompletion_ the
 * text that editing should end with. The end of editing then puts that noted text into field and
 * element. completionOn_ gates both the noting and the final replacement, so its changes must come
 * before the focus changes they are meant to govern.
 */
#include "forms/FormAutoEntryTableViewCell.h"

#include <algorithm>

#include "forms/FormDialogTableView.h"
#include "forms/FormSection.h"

FormAutoEntryTableViewCell::FormAutoEntryTableViewCell() : FormEntryTableViewCell("FormAutoEntryElement") {
    setSelectionStyle(UITableViewCellSelectionStyle::None);
    // The entry cell's own field stays out of sight: the completing field takes its place.
    textField()->removeFromSuperview();
    autoCompleteField_ = std::make_shared<AutocompleteTextField>();
    autoCompleteField_->setContentVerticalAlignment(UIControlContentVerticalAlignment::Center);
    autoCompleteField_->setBorderStyle(UITextBorderStyle::None);
    autoCompleteField_->setClearButtonMode(UITextFieldViewMode::WhileEditing);
    autoCompleteField_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    contentView()->addSubview(autoCompleteField_);
    setNeedsLayout();
}

// Cannot run from the constructor, since shared_from_this needs a shared_ptr that already owns the
// cell. The flag keeps a second call from adding the target again, which would handle each
// keystroke twice.
void FormAutoEntryTableViewCell::connectField() {
    if (fieldConnected_) return;
    fieldConnected_ = true;
    auto self = std::static_pointer_cast<FormAutoEntryTableViewCell>(shared_from_this());
    // The entry cell's side of the cell answers the field; it is a completing delegate too.
    autoCompleteField_->setDelegate(std::shared_ptr<UITextFieldDelegate>(std::static_pointer_cast<FormEntryTableViewCell>(self)));
    // The cell owns the field and the field owns this target, so a strong capture would be a cycle
    // that keeps the cell alive for good.
    std::weak_ptr<FormAutoEntryTableViewCell> weak = self;
    autoCompleteField_->addTarget([weak](UIControl& sender) {
        if (auto cell = weak.lock()) cell->textFieldEditingChanged(static_cast<UITextField&>(sender));
    }, UIControlEventEditingChanged);
}

void FormAutoEntryTableViewCell::prepareForElement(FormEntryElement& entry, FormDialogTableView* tableView) {
    FormEntryTableViewCell::prepareForElement(entry, tableView);
    // Null for an entry of another kind; the methods below test the pointer before they use it.
    autoEntryElement_ = std::dynamic_pointer_cast<FormAutoEntryElement>(entry.shared_from_this());
    if (!autoEntryElement_) return;
    const FormAutoEntryElement& element = *autoEntryElement_;
    // Taken at preparation: a list set on the element later reaches the cell only when it is
    // prepared again.
    autoCompleteValues_ = element.autoCompleteValues();

    AutocompleteTextField& field = *autoCompleteField_;
    // A missing text or placeholder is written as an empty string, so that a reused cell does not
    // show the previous row's.
    field.setText(element.textValue().value_or(std::string()));
    field.setPlaceholder(element.placeholder().value_or(std::string()));
    field.setAutocapitalizationType(UITextAutocapitalizationType(element.autocapitalizationType()));
    field.setAutocorrectionType(UITextAutocorrectionType(element.autocorrectionType()));
    field.setKeyboardType(UIKeyboardType(element.keyboardType()));
    field.setSecureTextEntry(element.isSecureTextEntry());
    if (element.autoCompleteColor()) field.setAutocompleteTextColor(*element.autoCompleteColor());
    field.setReturnKeyType(UIReturnKeyType(element.returnKeyType()));
    if (FormAppearancePtr look = autoEntryElement_->appearance()) {
        if (look->entryFont()) field.setFont(*look->entryFont());
        if (const auto& color = element.isEnabled() ? look->entryTextColorEnabled() : look->entryTextColorDisabled())
            field.setTextColor(*color);
        field.setTextAlignment(formTextAlignment(look->entryAlignment()));
    }
    // The entry cell's keyboard bar, made for its own field by the preparation above.
    field.setInputAccessoryView(element.hiddenToolbar() ? nullptr : textField()->inputAccessoryView());
    field.setUserInteractionEnabled(element.isEnabled());
    updatePrevNextStatus();
}

void FormAutoEntryTableViewCell::layoutSubviews() {
    FormEntryTableViewCell::layoutSubviews();
    recalculateEntryFieldPosition();
}

// The section's position is zeroed first and read back only after calculateFrameForEntryElement;
// read any earlier it would still be zero.
void FormAutoEntryTableViewCell::recalculateEntryFieldPosition() {
    FormSectionPtr section = autoEntryElement_ ? autoEntryElement_->parentSection() : nullptr;
    if (section) section->setEntryPosition(CGRectZero);
    const CGRect frame = calculateFrameForEntryElement();
    autoCompleteField_->setFrame(frame);
    // Without a section the field's own x serves. A position of 120 gives a title 100 wide; one
    // below 20 gives 0, not a negative width.
    const double position = section ? section->entryPosition().origin.x : frame.origin.x;
    CGRect title = textLabel()->frame();
    title.size.width = std::max(0.0, position - 20);
    textLabel()->setFrame(title);
}

// With the element dropped, a late editing event from the field changes no element.
void FormAutoEntryTableViewCell::prepareForReuse() {
    FormEntryTableViewCell::prepareForReuse();
    autoEntryElement_.reset();
}

bool FormAutoEntryTableViewCell::becomeFirstResponder() {
    completionOn_ = false;
    autoCompleteField_->becomeFirstResponder();
    return true;
}

// Also records what leaving the field will commit. With the candidate "Paris", typing "pa" stores
// "Paris" and returns "ris"; typing "pax" stores "pax" and returns an empty completion. While
// completion is off nothing is recorded.
std::optional<std::string> FormAutoEntryTableViewCell::completionForPrefix(UITextField&, const std::string& prefix) {
    if (!completionOn_) return std::nullopt;
    // A field emptied by hand ends empty, not with the candidate of the text it had.
    if (prefix.empty()) {
        lastFullStringWithAutocompletion_.clear();
        return std::nullopt;
    }
    if (std::optional<FormAutoEntryElement::Match> match = FormAutoEntryElement::matchPrefix(prefix, autoCompleteValues_)) {
        lastFullStringWithAutocompletion_ = match->candidate;
        return match->completion;
    }
    // Replaces the candidate of an earlier prefix; otherwise leaving after "pax" would still
    // commit "Paris".
    lastFullStringWithAutocompletion_ = prefix;
    return std::string();
}

void FormAutoEntryTableViewCell::textFieldEditingChanged(UITextField& field) {
    completionOn_ = true;
    if (!autoEntryElement_) return;
    // A reference of its own, because the change handler may cause the cell to be reused, which
    // resets the member.
    auto element = autoEntryElement_;
    element->setTextValue(field.text());
    element->handleEditingChanged(*this);
}

void FormAutoEntryTableViewCell::textFieldDidEndEditing(UITextField&) {
    if (!completionOn_ || !autoEntryElement_) return;
    auto element = autoEntryElement_;
    // After typing "pa" the element holds "pa" and the record "Paris", so both field and element
    // are updated and the change is reported. Equal texts end here, without a second report.
    if (element->textValue() == lastFullStringWithAutocompletion_) return;
    autoCompleteField_->setText(lastFullStringWithAutocompletion_);
    element->setTextValue(lastFullStringWithAutocompletion_);
    element->handleEditingChanged(*this);
}

bool FormAutoEntryTableViewCell::textFieldShouldReturn(UITextField& field) {
    // Keeps the cell alive while the handlers below run, as they may release its last owner.
    auto keep = shared_from_this();
    const bool completion = completionOn_;
    // Must be off before anything ends editing: textFieldDidEndEditing then returns early and the
    // typed text stays. The earlier state comes back once the focus is gone.
    completionOn_ = false;
    const bool answer = FormEntryTableViewCell::textFieldShouldReturn(field);
    field.resignFirstResponder();
    completionOn_ = completion;
    return answer;
}
