/*
 * Implements a form row whose text is held by the element and shown by a FormEntryTableViewCell.
 * getCellForTableView fetches or makes the cell, remembers the controller weakly and lets the cell
 * copy the element's settings. The cell reports back: edits arrive in handleEditingChanged and the
 * end of editing in fieldDidEndEditing, which relies on the controller remembered earlier.
 * fetchValueIntoObject writes the text into the form's data.
 */
#include "forms/FormEntryElement.h"

#include "forms/FormDialogTableView.h"
#include "forms/FormEntryTableViewCell.h"
#include "platform/foundation/KeyValueCoding.h"

FormEntryElement::FormEntryElement() : autocapitalizationType_(2) {}

FormEntryElement::FormEntryElement(std::string title, std::optional<std::string> text, std::optional<std::string> placeholder)
    : FormEntryElement() {
    // A delegating constructor may not initialise members itself, so the three values are assigned
    // here, after the plain constructor has set sentence capitalisation.
    setTitle(std::move(title));
    textValue_ = std::move(text);
    placeholder_ = std::move(placeholder);
}

const PropertyTable& FormEntryElement::classProperties() {
    using E = FormEntryElement;
    static const PropertyTable table =
        PropertyTable::declare<E>(FormLabelElement::classProperties())
            .property("textValue", &E::textValue, &E::setTextValue)
            .property("placeholder", &E::placeholder, &E::setPlaceholder)
            .property("prefix", &E::prefix, &E::setPrefix)
            .property("suffix", &E::suffix, &E::setSuffix)
            .property("hiddenToolbar", &E::hiddenToolbar, &E::setHiddenToolbar)
            .property("autocorrectionType", &E::autocorrectionType, &E::setAutocorrectionType)
            .property("autocapitalizationType", &E::autocapitalizationType, &E::setAutocapitalizationType)
            .property("keyboardType", &E::keyboardType, &E::setKeyboardType)
            .property("keyboardAppearance", &E::keyboardAppearance, &E::setKeyboardAppearance)
            .property("returnKeyType", &E::returnKeyType, &E::setReturnKeyType)
            .property("enablesReturnKeyAutomatically", &E::enablesReturnKeyAutomatically, &E::setEnablesReturnKeyAutomatically)
            .property("secureTextEntry", &E::isSecureTextEntry, &E::setSecureTextEntry, {.getter = "isSecureTextEntry"})
            .property("clearsOnBeginEditing", &E::clearsOnBeginEditing, &E::setClearsOnBeginEditing)
            .property("customDateFormat", &E::customDateFormat, &E::setCustomDateFormat, {.retention = PropertyRetention::Copy})
            .property("maxLength", &E::maxLength, &E::setMaxLength);
    return table;
}

void FormEntryElement::fieldDidEndEditing() {
    // The controller may be gone, or no cell may have been made yet; then onSelected alone runs,
    // if one is set, without the controller's action.
    if (auto controller = controller_.lock()) handleElementSelected(*controller);
    else if (onSelected()) onSelected()();
}

void FormEntryElement::handleEditingChanged(UITableViewCell& cell) {
    if (auto delegate = delegate_.lock()) delegate->FormEntryEditingChangedForElement(*this, cell);
    handleEditingChanged();
}

void FormEntryElement::fetchValueIntoObject(Value& data) {
    if (key().empty()) return;
    ::setValueForKey(data, key(), textValue_ ? Value(*textValue_) : Value());
}

UITableViewCellPtr FormEntryElement::getCellForTableView(UITableView& tableView, FormDialogControllerProtocol& controller) {
    // The cast gives null both for an empty queue and for a queued cell of another class; either
    // way a new cell is made.
    auto cell = std::dynamic_pointer_cast<FormEntryTableViewCell>(tableView.dequeueReusableCellWithIdentifier("FormEntryElement"));
    if (!cell) cell = std::make_shared<FormEntryTableViewCell>();
    cell->applyAppearanceForElement(*this);
    controller_ = controller.weakController();
    cell->setSelectionStyle(UITableViewCellSelectionStyle::None);
    FormTextField* field = cell->textField();
    field->setEnabled(isEnabled());
    field->setUserInteractionEnabled(isEnabled());
    if (FormAppearancePtr look = appearance()) field->setTextAlignment(formTextAlignment(look->entryAlignment()));
    // Set even when the element has no image, so that a reused cell drops the picture of its
    // former row.
    cell->imageView()->setImage(image());
    attachImageOnSelected(*cell->imageView());
    // For a table of another class the cast passes null: the cell then does no scrolling and finds
    // its root through the section.
    cell->prepareForElement(*this, dynamic_cast<FormDialogTableView*>(&tableView));
    return cell;
}

void FormEntryElement::selected(FormDialogControllerProtocol& controller, const NSIndexPath& indexPath) {
    FormRootElement::selected(controller, indexPath);
}
