#include "forms/FormEntryElement.h"

#include "platform/foundation/KeyValueCoding.h"

FormEntryElement::FormEntryElement() : autocapitalizationType_(2) {}

FormEntryElement::FormEntryElement(std::string title, std::optional<std::string> text, std::optional<std::string> placeholder)
    : FormEntryElement() {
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
