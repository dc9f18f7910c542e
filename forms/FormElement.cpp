/*
 * Supplies the behaviour that form rows share: finding their look, preparing a cell, reacting to
 * taps, exchanging values with data and locating themselves in the table. The look is searched
 * from the element through its root to class-level slots and one shared default. A tap runs the
 * element's block and then sends an action by name to the controller's target. Index paths are
 * worked out from the parent section, so an element outside a section has none.
 */
#include "forms/FormElement.h"

#include <cstdlib>
#include <map>

#include "forms/FormBindingEvaluator.h"
#include "forms/FormButtonElement.h"
#include "forms/FormClassicAppearance.h"
#include "forms/FormFlatAppearance.h"
#include "forms/FormRootElement.h"
#include "forms/FormSection.h"
#include "forms/FormTableViewCell.h"
#include "foundation/LocalizedStrings.h"
#include "platform/foundation/ActionTable.h"
#include "platform/foundation/ErrorLog.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UIGestureRecognizer.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UITableViewCell.h"

namespace {

using Slots = std::map<std::string, FormAppearancePtr, std::less<>>;

// The class-level slots.
Slots& classSlots() {
    // Created on the first call, so a slot can be set at any point of start-up without depending
    // on the order in which globals are built.
    static Slots slots;
    return slots;
}

// The one default that every form shares.
const FormAppearancePtr& sharedDefaultAppearance() {
    static const FormAppearancePtr appearance = []() -> FormAppearancePtr {
        const std::string& version = UIDevice::currentDevice().systemVersion();
        // Compared as a number, since as text "10.3" would sort before "7". Parsing stops at the
        // second dot: "7.1.2" reads as 7.1 and gets the flat look, "6.1" the classic one, and so
        // does a text that is no number, which reads as 0.
        if (std::strtod(version.c_str(), nullptr) >= 7) return std::make_shared<FormFlatAppearance>();
        return std::make_shared<FormClassicAppearance>();
    }();
    return appearance;
}

// Sends the action by name with the element; one the controller lacks is logged and skipped.
void sendAction(const std::string& action, FormElement& element, FormDialogControllerProtocol& controller) {
    Object& target = controller.actionTarget();
    if (!respondsToSelector(target, action)) {
        logLine(LocalizedStrings::fillFormat("No method '%@' was found on controller %@",
                                             {Value(action), Value(target.className())}));
        return;
    }
    // The element travels as a shared pointer, which exists only if it was made with
    // std::make_shared.
    performSelector(target, action, Value(element.weak_from_this().lock()));
}

}  // namespace

const PropertyTable& FormElement::classProperties() {
    // One static table per class, so its address identifies the class; appearanceOfClass relies on
    // this to know where to stop.
    static const PropertyTable table =
        PropertyTable::declare<FormElement>(Object::classProperties())
            .property("parentSection", [](const FormElement& e) { return e.parentSection(); }, nullptr)
            .property("key", &FormElement::key, &FormElement::setKey)
            .property("bind", &FormElement::bind, &FormElement::setBind)
            .property("height", &FormElement::height, &FormElement::setHeight)
            .property("hidden", &FormElement::isHidden, &FormElement::setHidden, {.getter = "isHidden"})
            .property("onSelected", &FormElement::onSelected, &FormElement::setOnSelected)
            .property("onImageSelected", &FormElement::onImageSelected, &FormElement::setOnImageSelected)
            .property("controllerAction", &FormElement::controllerAction, &FormElement::setControllerAction)
            .property("object", &FormElement::object, &FormElement::setObject)
            .property("controllerAccessoryAction", &FormElement::controllerAccessoryAction,
                      &FormElement::setControllerAccessoryAction)
            .property("enabled", &FormElement::isEnabled, &FormElement::setEnabled, {.getter = "isEnabled"})
            .property("labelingPolicy", &FormElement::labelingPolicy, &FormElement::setLabelingPolicy)
            .property("visibleIndex", [](const FormElement& e) { return e.visibleIndex(); }, nullptr);
    return table;
}

void FormElement::setHidden(bool hidden) {
    // Setting the same value again must not report a change, as that would throw away visible
    // indexes that still hold.
    if (hidden == hidden_) return;
    hidden_ = hidden;
    FormSection::noteVisibilityChange();
}

// ----- Appearance -----

FormAppearancePtr FormElement::appearanceOfClass(const PropertyTable& cls) {
    const Slots& slots = classSlots();
    for (const PropertyTable* table = &cls; table; table = table->superclass()) {
        auto it = slots.find(table->className());
        // A slot holding null counts as unset, so storing null for a class makes it inherit from
        // its superclass again.
        if (it != slots.end() && it->second) return it->second;
        // The search ends at FormElement; slots of classes above it are not consulted.
        if (table == &FormElement::classProperties()) break;
    }
    return sharedDefaultAppearance();
}

void FormElement::setAppearanceOfClass(const PropertyTable& cls, FormAppearancePtr appearance) {
    // Elements that have already kept a class default as their own do not notice the change; the
    // others find it at their next lookup.
    classSlots()[cls.className()] = std::move(appearance);
}

FormAppearancePtr FormElement::appearance() {
    if (appearance_) return appearance_;
    // A look found through the root is returned but not stored, so a later change of the root's
    // look reaches this element. Only the class default below is kept, and from then on it takes
    // precedence over the root.
    if (FormSectionPtr section = parentSection())
        if (FormRootElementPtr root = section->rootElement())
            if (FormAppearancePtr found = root->appearance()) return found;
    appearance_ = appearanceOfClass(properties());
    return appearance_;
}

// ----- Cells -----

UITableViewCellPtr FormElement::getCellForTableView(UITableView& tableView, FormDialogControllerProtocol&) {
    // Key and class name are both part of the identifier, so a cell is reused only among elements
    // that share the two.
    const std::string identifier = "FormElementCell" + key_ + className();
    auto cell = std::dynamic_pointer_cast<FormTableViewCell>(tableView.dequeueReusableCellWithIdentifier(identifier));
    // Made anew when nothing is waiting for reuse, or when the cell found is of another type.
    if (!cell) cell = std::make_shared<FormTableViewCell>(identifier);
    prepareCell(*cell);
    return cell;
}

void FormElement::prepareCell(FormTableViewCell& cell) {
    // A reused cell still carries another row's content. The look goes on first and the contents
    // are cleared after it, leaving a blank cell that can then be filled.
    cell.applyAppearanceForElement(*this);
    cell.textLabel()->setText({});
    if (UILabel* detail = cell.detailTextLabel()) detail->setText({});
    cell.imageView()->setImage(nullptr);
    cell.setSelectionStyle(UITableViewCellSelectionStyle::None);
    cell.setShowsReorderControl(true);
    cell.setAccessoryView(nullptr);
    cell.setLabelingPolicy(labelingPolicy_);
}

// ----- Selection -----

void FormElement::selected(FormDialogControllerProtocol& controller, const NSIndexPath& indexPath) {
    // There is no cell when the row is off screen; the selection steps run regardless.
    if (UITableViewCell* cell = controller.visibleCellAtIndexPath(indexPath)) cell->becomeFirstResponder();
    handleElementSelected(controller);
}

void FormElement::selectedAccessory(FormDialogControllerProtocol& controller, const NSIndexPath&) {
    if (controllerAccessoryAction_.empty()) return;
    // The element stays alive through the action even if the action rebuilds the form.
    auto keep = weak_from_this().lock();
    sendAction(controllerAccessoryAction_, *this, controller);
}

void FormElement::handleElementSelected(FormDialogControllerProtocol& controller) {
    // Taken before the block runs: onSelected may remove the element from its form, and its fields
    // are still read afterwards.
    auto keep = weak_from_this().lock();
    // The block runs even while the table is editing; the editing check holds back just the named
    // action.
    if (onSelected_) onSelected_();
    if (controllerAction_.empty()) return;
    // Only a button row acts while the table is editing (not even a subclass of it).
    if (typeid(*this) != typeid(FormButtonElement) && controller.isTableEditing()) return;
    sendAction(controllerAction_, *this, controller);
}

// ----- Values -----

void FormElement::bindToObject(const Value& data) { FormBindingEvaluator().bindObject(*this, data); }

// The opposite direction of bindToObject: here the element is the source and the data is what gets
// filled.
void FormElement::fetchValueUsingBindingsIntoObject(Value& data) { FormBindingEvaluator().fetchValueFromObject(*this, data); }

// ----- Index paths -----

std::size_t FormElement::visibleIndex() const {
    FormSectionPtr section = parentSection();
    return section ? section->getVisibleIndexForElement(this) : NSNotFound;
}

std::optional<NSIndexPath> FormElement::getIndexPath() const {
    FormSectionPtr section = parentSection();
    // A hidden section hides its rows too, whatever their own flag says.
    if (hidden_ || !section || section->isHidden()) return std::nullopt;
    std::size_t row = section->getVisibleIndexForElement(this);
    std::size_t sectionIndex = section->visibleIndex();
    // NSNotFound must be caught before the casts, which would turn it into a bogus row. Both
    // numbers skip hidden neighbours: the third section with the first one hidden is section 1.
    if (row == NSNotFound || sectionIndex == NSNotFound) return std::nullopt;
    return NSIndexPath::indexPathForRow(std::int64_t(row), std::int64_t(sectionIndex));
}

// ----- Image taps -----

void FormElement::attachImageOnSelected(UIImageView& imageView) {
    // Needs the image and the block already in place, so call it after both are set.
    if (!imageView.image() || !onImageSelected_) return;
    // The image view owns the recognizer and may outlive the element, so the handler holds the
    // element weakly and a late tap does nothing.
    std::weak_ptr<Object> weak = weak_from_this();
    auto recognizer = std::make_shared<UITapGestureRecognizer>([weak](UIGestureRecognizer&) {
        if (auto element = std::static_pointer_cast<FormElement>(weak.lock())) element->imageTouched();
    });
    recognizer->setNumberOfTapsRequired(1);
    imageView.addGestureRecognizer(recognizer);
    // Image views ignore touches by default, so the recognizer would never fire without this.
    imageView.setUserInteractionEnabled(true);
}

void FormElement::imageTouched() {
    // Checked again because the block may have been cleared since the recognizer was attached.
    if (onImageSelected_) onImageSelected_(*this);
}
