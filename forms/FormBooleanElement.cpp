/*
 * Keeps a boolean and shows it as a switch, or as an image button once an on or off image is set.
 * A tap on the row, a flip of the switch and a press of the button each have their own method, but
 * all store the value through setBoolValue, which also reports the change. They then run the
 * element's actions, for which the two control handlers use the controller remembered when the
 * cell was made.
 */
#include "forms/FormBooleanElement.h"

#include "foundation/LocalizedStrings.h"
#include "foundation/Theme.h"
#include "platform/foundation/ErrorLog.h"
#include "toolkit/ThemedLabelStyle.h"
#include "platform/foundation/ActionTable.h"
#include "platform/foundation/KeyValueCoding.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UISwitch.h"
#include "platform/ui/UITableView.h"

FormBooleanElement::FormBooleanElement(std::string title, bool value) : FormLabelElement(std::move(title), Value()) {
    // Assigned directly and not through setBoolValue, so construction reports no change.
    boolValue_ = value;
    setEnabled(true);
}

const PropertyTable& FormBooleanElement::classProperties() {
    using E = FormBooleanElement;
    static const PropertyTable table =
        PropertyTable::declare<E>(FormLabelElement::classProperties())
            .property("boolValue", &E::boolValue, &E::setBoolValue)
            .property("numberValue", &E::numberValue, &E::setNumberValue)
            .property("onImage", &E::onImage, &E::setOnImage)
            .property("offImage", &E::offImage, &E::setOffImage);
    return table;
}

// Reports on each call, even when the value stays the same, and also when the value arrives by
// name through the property table.
void FormBooleanElement::setBoolValue(bool value) {
    boolValue_ = value;
    handleEditingChanged();
}

void FormBooleanElement::setOnImageName(const std::string& name) { onImage_ = UIImage::imageNamed(name); }

void FormBooleanElement::setOffImageName(const std::string& name) { offImage_ = UIImage::imageNamed(name); }

UITableViewCellPtr FormBooleanElement::getCellForTableView(UITableView& tableView, FormDialogControllerProtocol& controller) {
    UITableViewCellPtr cell = FormLabelElement::getCellForTableView(tableView, controller);
    // The control handlers receive no controller, so it is remembered here, weakly, so that the
    // element does not keep it alive.
    controller_ = controller.weakController();
    return cell;
}

void FormBooleanElement::showInCell(UITableViewCell& cell) {
    FormLabelElement::showInCell(cell);
    cell.setAccessoryType(hasSections() ? UITableViewCellAccessoryType::DisclosureIndicator : UITableViewCellAccessoryType::None);
    cell.setSelectionStyle(hasSections() ? UITableViewCellSelectionStyle::Blue : UITableViewCellSelectionStyle::None);
    // The control belongs to the cell and may outlive the element; its target then finds nothing
    // to lock and does nothing.
    std::weak_ptr<Object> weak = weak_from_this();
    if (!onImage_ && !offImage_) {
        // A reused row keeps its switch, wired to this element afresh.
        auto control = std::dynamic_pointer_cast<UISwitch>(cell.accessoryView());
        // Without this, a flip would also change the element that used the row before.
        if (control) control->removeAllTargets();
        else control = std::make_shared<UISwitch>();
        if (ThemePtr theme = currentTheme()) theme->applyStyleForSwitch(*control);
        control->setOn(boolValue_);
        control->setEnabled(isEnabled());
        control->addTarget([weak](UIControl& sender) {
            if (auto element = std::static_pointer_cast<FormBooleanElement>(weak.lock()))
                element->switched(static_cast<UISwitch&>(sender));
        }, UIControlEventValueChanged);
        cell.setAccessoryView(control);
    } else {
        auto button = UIButton::buttonWithType(UIButtonType::Custom);
        button->setImage(offImage_, UIControlStateNormal);
        button->setImage(onImage_, UIControlStateSelected);
        // A control that is both selected and disabled is a state of its own; without an image for
        // it the button would fall back to the normal one and show a disabled "on" as off.
        button->setImage(onImage_, UIControlStateSelected | UIControlStateDisabled);
        cell.setAccessoryView(button);
        button->setEnabled(isEnabled());
        button->setSelected(boolValue_);
        button->sizeToFit();
        button->addTarget([weak](UIControl& sender) {
            if (auto element = std::static_pointer_cast<FormBooleanElement>(weak.lock()))
                element->buttonPressed(static_cast<UIButton&>(sender));
        }, UIControlEventTouchUpInside);
    }
}

void FormBooleanElement::selected(FormDialogControllerProtocol& controller, const NSIndexPath& indexPath) {
    // Holds a reference while the handlers run, since they may let go of the form.
    auto keep = selfRoot();
    setBoolValue(!boolValue_);
    UITableView* table = controller.formTableView();
    // A row out of sight has no cell and takes the value when it is next shown. Setting a control
    // from code sends no control event, so the handlers below do not run a second time.
    if (UITableViewCellPtr cell = table ? table->cellForRowAtIndexPath(indexPath) : nullptr) {
        if (auto button = std::dynamic_pointer_cast<UIButton>(cell->accessoryView())) button->setSelected(boolValue_);
        else if (auto control = std::dynamic_pointer_cast<UISwitch>(cell->accessoryView())) control->setOn(boolValue_, true);
    }
    // With a controller action the row is left selected here.
    if (controllerAction().empty() && table) table->deselectRowAtIndexPath(indexPath, true);
    handleElementSelected(controller);
}

void FormBooleanElement::switched(UISwitch& control) {
    auto keep = selfRoot();
    setBoolValue(control.isOn());
    std::shared_ptr<FormDialogControllerProtocol> controller = controller_.lock();
    // A live controller gets the full selection handling if there is an action or an onSelected
    // handler. With the controller gone, only onSelected can still run, and it is called directly.
    if (controller && !controllerAction().empty()) handleElementSelected(*controller);
    else if (onSelected() && controller) handleElementSelected(*controller);
    else if (onSelected()) onSelected()();
}

void FormBooleanElement::buttonPressed(UIButton& button) {
    auto keep = selfRoot();
    // A switch has already flipped when it reports, but a button has not: an unselected one means
    // the new value is true. The button is then set from boolValue_, so it also follows a change
    // made by the handler.
    setBoolValue(!button.isSelected());
    button.setSelected(boolValue_);
    std::shared_ptr<FormDialogControllerProtocol> controller = controller_.lock();
    if (!controller || controllerAccessoryAction().empty()) return;
    Object& target = controller->actionTarget();
    // Tested first, so that an action name the target lacks ends in a log line and not in a failed
    // call.
    if (!respondsToSelector(target, controllerAccessoryAction())) {
        logLine(LocalizedStrings::fillFormat("No method '%@' was found on controller %@",
                                             {Value(controllerAccessoryAction()), Value(target.className())}));
        return;
    }
    performSelector(target, controllerAccessoryAction(), Value(keep));
}

void FormBooleanElement::fetchValueIntoObject(Value& data) {
    // An element without a key has no place in the data and adds nothing.
    if (key().empty()) return;
    ::setValueForKey(data, key(), Value(boolValue_));
}

void FormBooleanElement::setNilValueForKey(const std::string& key) {
    // A bool cannot hold nil, so nil becomes false, and the change is reported as for any other
    // value.
    if (key == "boolValue") setBoolValue(false);
    else FormLabelElement::setNilValueForKey(key);
}
