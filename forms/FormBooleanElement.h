#pragma once

// An on/off row: a switch as the accessory, or an image button when on and off images are
// given. A tap anywhere on the row flips it. Bound through "boolValue"; a missing value bound
// in turns it off.

#include <memory>
#include <string>

#include "forms/FormLabelElement.h"

class UIButton;
class UISwitch;

class FormBooleanElement : public FormLabelElement {
public:
    // A bare switch starts on.
    FormBooleanElement() : FormBooleanElement(std::string(), true) {}
    // initWithTitle:BoolValue:
    FormBooleanElement(std::string title, bool value);

    static const PropertyTable& classProperties();
    const PropertyTable& properties() const override { return classProperties(); }

    bool boolValue() const { return boolValue_; }
    // Stores the flag, then runs onValueChanged.
    void setBoolValue(bool value);
    // The flag as a boolean number.
    Value numberValue() const { return Value(boolValue_); }
    void setNumberValue(const Value& number) { setBoolValue(number.boolValue()); }
    const UIImagePtr& onImage() const { return onImage_; }
    void setOnImage(UIImagePtr image) { onImage_ = std::move(image); }
    const UIImagePtr& offImage() const { return offImage_; }
    void setOffImage(UIImagePtr image) { offImage_ = std::move(image); }
    void setOnImageName(const std::string& name);
    void setOffImageName(const std::string& name);

    std::shared_ptr<UITableViewCell> getCellForTableView(UITableView& tableView, FormDialogControllerProtocol& controller) override;
    // Flips the value and the accessory, then the selection steps.
    void selected(FormDialogControllerProtocol& controller, const NSIndexPath& indexPath) override;
    // The switch moved.
    void switched(UISwitch& control);
    // The image button was pressed: flips, then the accessory action.
    void buttonPressed(UIButton& button);
    // A boolean number under the key.
    void fetchValueIntoObject(Value& data) override;
    // "boolValue" set to nil turns the switch off.
    void setNilValueForKey(const std::string& key) override;

protected:
    // The label cell with the switch, or the image button, as its accessory.
    void showInCell(UITableViewCell& cell) override;

private:
    bool boolValue_ = false;
    UIImagePtr onImage_;
    UIImagePtr offImage_;
    FormDialogControllerWeak controller_;
};
