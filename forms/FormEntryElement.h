#pragma once

// A one-line text field row: every field of the application's forms is one, and the number,
// multi-line, pick-list, autocomplete, date and image rows derive from it. The text lives in
// the element; its cell writes every edit back at once.
//
// Text-input traits are the platform's numbers (autocapitalisation 0 none, 1 words,
// 2 sentences, 3 all characters; keyboard types, return keys and so on as the builder's word
// table lists them).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "forms/FormDialogEntryElementDelegate.h"
#include "forms/FormLabelElement.h"

class FormEntryElement : public FormLabelElement {
public:
    // Sentences capitalised, every other trait the platform's default.
    FormEntryElement();
    // initWithTitle:Value: (inherited): every trait 0, including autocapitalisation (none);
    // the second argument is the row's `value`, not its text.
    FormEntryElement(std::string title, Value value) : FormLabelElement(std::move(title), std::move(value)) {}
    // initWithTitle:Value:Placeholder: the defaults of the plain initialiser, then the three.
    FormEntryElement(std::string title, std::optional<std::string> text, std::optional<std::string> placeholder);

    static const PropertyTable& classProperties();
    const PropertyTable& properties() const override { return classProperties(); }

    const std::optional<std::string>& textValue() const { return textValue_; }
    void setTextValue(std::optional<std::string> text) { textValue_ = std::move(text); }
    const std::optional<std::string>& placeholder() const { return placeholder_; }
    void setPlaceholder(std::optional<std::string> placeholder) { placeholder_ = std::move(placeholder); }
    // The controller of the form, remembered when the cell is made (not owned).
    std::shared_ptr<FormDialogControllerProtocol> controller() const { return controller_.lock(); }
    void setController(FormDialogControllerWeak controller) { controller_ = std::move(controller); }
    // Drawn before and after the text while the field is not being edited.
    const std::string& prefix() const { return prefix_; }
    void setPrefix(std::string prefix) { prefix_ = std::move(prefix); }
    const std::string& suffix() const { return suffix_; }
    void setSuffix(std::string suffix) { suffix_ = std::move(suffix); }
    bool hiddenToolbar() const { return hiddenToolbar_; }
    void setHiddenToolbar(bool hidden) { hiddenToolbar_ = hidden; }
    std::weak_ptr<FormDialogEntryElementDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<FormDialogEntryElementDelegate> delegate) { delegate_ = std::move(delegate); }
    std::int64_t autocorrectionType() const { return autocorrectionType_; }
    void setAutocorrectionType(std::int64_t type) { autocorrectionType_ = type; }
    std::int64_t autocapitalizationType() const { return autocapitalizationType_; }
    void setAutocapitalizationType(std::int64_t type) { autocapitalizationType_ = type; }
    std::int64_t keyboardType() const { return keyboardType_; }
    void setKeyboardType(std::int64_t type) { keyboardType_ = type; }
    std::int64_t keyboardAppearance() const { return keyboardAppearance_; }
    void setKeyboardAppearance(std::int64_t appearance) { keyboardAppearance_ = appearance; }
    std::int64_t returnKeyType() const { return returnKeyType_; }
    void setReturnKeyType(std::int64_t type) { returnKeyType_ = type; }
    bool enablesReturnKeyAutomatically() const { return enablesReturnKeyAutomatically_; }
    void setEnablesReturnKeyAutomatically(bool enables) { enablesReturnKeyAutomatically_ = enables; }
    bool isSecureTextEntry() const { return secureTextEntry_; }
    void setSecureTextEntry(bool secure) { secureTextEntry_ = secure; }
    bool clearsOnBeginEditing() const { return clearsOnBeginEditing_; }
    void setClearsOnBeginEditing(bool clears) { clearsOnBeginEditing_ = clears; }
    // Used by the date entry kinds.
    const std::string& customDateFormat() const { return customDateFormat_; }
    void setCustomDateFormat(std::string format) { customDateFormat_ = std::move(format); }
    // 0: no limit.
    int maxLength() const { return maxLength_; }
    void setMaxLength(int length) { maxLength_ = length; }

    // The entry cell ("FormEntryElement"), remembering the controller.
    std::shared_ptr<UITableViewCell> getCellForTableView(UITableView& tableView, FormDialogControllerProtocol& controller) override;
    // The element's own height (44 by default): the row shows a cell of its own, not the label's.
    double getRowHeightForTableView(UITableView* tableView) override { return FormElement::getRowHeightForTableView(tableView); }
    // The cell takes the focus, then the selection steps (the root's behaviour).
    void selected(FormDialogControllerProtocol& controller, const NSIndexPath& indexPath) override;

    // Enabled and not hidden.
    virtual bool canTakeFocus() const { return isEnabled() && !isHidden(); }
    // Editing ended: the selection steps with the remembered controller (onSelected, then
    // the controller action outside table editing).
    void fieldDidEndEditing();
    // After an edit: the delegate's notice, then onValueChanged.
    void handleEditingChanged(UITableViewCell& cell);
    using FormRootElement::handleEditingChanged;
    // The text under the key (a plain key, not a path), nil included, when the key is set.
    void fetchValueIntoObject(Value& data) override;

private:
    std::optional<std::string> textValue_;
    std::optional<std::string> placeholder_;
    FormDialogControllerWeak controller_;
    std::string prefix_;
    std::string suffix_;
    bool hiddenToolbar_ = false;
    std::weak_ptr<FormDialogEntryElementDelegate> delegate_;
    std::int64_t autocorrectionType_ = 0;
    std::int64_t autocapitalizationType_ = 0;
    std::int64_t keyboardType_ = 0;
    std::int64_t keyboardAppearance_ = 0;
    std::int64_t returnKeyType_ = 0;
    bool enablesReturnKeyAutomatically_ = false;
    bool secureTextEntry_ = false;
    bool clearsOnBeginEditing_ = false;
    std::string customDateFormat_;
    int maxLength_ = 0;
};

using FormEntryElementPtr = std::shared_ptr<FormEntryElement>;
