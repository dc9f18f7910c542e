/*
 * Keeps a number in step with a slider. Making a cell copies the range and the number into its
 * slider and hooks up its change event, which leads back to the element, where the number is
 * stored and the change announced. The number reaches a slider only while a cell is being made, so
 * setting it in code does not move one already on screen.
 */
#include "forms/FormFloatElement.h"

#include "forms/FormFloatTableViewCell.h"
#include "platform/foundation/KeyValueCoding.h"

FormFloatElement::FormFloatElement(std::string title, float value) : FormLabelElement(std::move(title), Value()), floatValue_(value) {
    setEnabled(true);
}

FormFloatElement::FormFloatElement(float value) : floatValue_(value) { setEnabled(true); }

const PropertyTable& FormFloatElement::classProperties() {
    using E = FormFloatElement;
    static const PropertyTable table = PropertyTable::declare<E>(FormLabelElement::classProperties())
                                           .property("floatValue", &E::floatValue, &E::setFloatValue)
                                           .property("minimumValue", &E::minimumValue, &E::setMinimumValue)
                                           .property("maximumValue", &E::maximumValue, &E::setMaximumValue);
    return table;
}

UITableViewCellPtr FormFloatElement::getCellForTableView(UITableView&, FormDialogControllerProtocol&) {
    auto cell = std::make_shared<FormFloatTableViewCell>();
    UISlider& slider = *cell->slider();
    // The slider keeps this closure, so the element is held weakly: an event arriving after the
    // element is gone finds nothing and is dropped.
    std::weak_ptr<Object> weak = weak_from_this();
    slider.addTarget([weak](UIControl& sender) {
        if (auto element = std::static_pointer_cast<FormFloatElement>(weak.lock())) element->valueChanged(static_cast<UISlider&>(sender));
    }, UIControlEventValueChanged);
    // The range goes in before the value because a UISlider holds its value within its range: 5 in
    // a row from 0 to 10 would be cut to 1 by the default range of 0 to 1.
    slider.setMinimumValue(minimumValue_);
    slider.setMaximumValue(maximumValue_);
    slider.setValue(floatValue_);
    cell->textLabel()->setText(title());
    cell->detailTextLabel()->setText(value().isNil() ? std::string() : value().description());
    cell->imageView()->setImage(image());
    using Accessory = UITableViewCellAccessoryType;
    const bool acts = hasSections() || !controllerAction().empty();
    cell->setAccessoryType(accessoryType() != 0 ? Accessory(accessoryType()) : acts ? Accessory::DisclosureIndicator : Accessory::None);
    cell->setSelectionStyle(acts ? UITableViewCellSelectionStyle::Blue : UITableViewCellSelectionStyle::None);
    return cell;
}

void FormFloatElement::valueChanged(UISlider& slider) {
    // Keeps the element alive until the method ends, even if a change handler lets go of it.
    auto keep = selfRoot();
    floatValue_ = float(slider.value());
    handleEditingChanged();
}

void FormFloatElement::fetchValueIntoObject(Value& data) {
    if (key().empty()) return;
    ::setValueForKey(data, key(), Value(double(floatValue_)));
}

void FormFloatElement::setNilValueForKey(const std::string& key) {
    if (key == "floatValue") floatValue_ = 0;
    else FormLabelElement::setNilValueForKey(key);
}
