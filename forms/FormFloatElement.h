#pragma once

// A slider row between a minimum and a maximum; each movement is reported through
// onValueChanged and fetched as a float number.

#include "forms/FormLabelElement.h"

class UISlider;

class FormFloatElement : public FormLabelElement {
public:
    FormFloatElement() = default;
    // initWithTitle:value:
    FormFloatElement(std::string title, float value);
    // initWithValue:
    explicit FormFloatElement(float value);

    static const PropertyTable& classProperties();
    const PropertyTable& properties() const override { return classProperties(); }

    float floatValue() const { return floatValue_; }
    void setFloatValue(float value) { floatValue_ = value; }
    float minimumValue() const { return minimumValue_; }
    void setMinimumValue(float value) { minimumValue_ = value; }
    float maximumValue() const { return maximumValue_; }
    void setMaximumValue(float value) { maximumValue_ = value; }

    // A new slider cell every time.
    std::shared_ptr<UITableViewCell> getCellForTableView(UITableView& tableView, FormDialogControllerProtocol& controller) override;
    // The element's own height (44 by default): the row shows a cell of its own, not the label's.
    double getRowHeightForTableView(UITableView* tableView) override { return FormElement::getRowHeightForTableView(tableView); }
    // The slider moved: the value, then onValueChanged.
    void valueChanged(UISlider& slider);
    void fetchValueIntoObject(Value& data) override;
    // "floatValue" set to nil is 0.
    void setNilValueForKey(const std::string& key) override;

private:
    float floatValue_ = 0;
    float minimumValue_ = 0;
    float maximumValue_ = 1;
};
