#pragma once

// One row of a form: what it shows (visibility, height), how its values travel (key and bind
// string), and what a tap does (a block, or an action sent by name to the form's controller).
// Every element kind derives from it and is driven only through the operations below.
//
// A form is a tree: a FormRootElement owns its FormSections, a section owns its elements;
// the back references (parentSection, rootElement) do not own. Elements are made with
// std::make_shared, since the tree keeps them by identity.
//
// Main queue only: trees are built and used there.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "forms/FormAppearance.h"
#include "forms/FormDialogControllerProtocol.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/PropertyTable.h"
#include "platform/foundation/UTF16.h"
#include "platform/ui/NSIndexPath.h"

class FormElement;
class FormSection;
class FormRootElement;
class FormTableViewCell;
class UIImageView;
class UITableView;
class UITableViewCell;
using FormElementPtr = std::shared_ptr<FormElement>;
using FormSectionPtr = std::shared_ptr<FormSection>;
using FormRootElementPtr = std::shared_ptr<FormRootElement>;

class FormElement : public Object {
public:
    using Block = std::function<void()>;
    using ElementBlock = std::function<void(FormElement& element)>;

    FormElement() = default;
    // initWithKey:
    explicit FormElement(std::string key) : key_(std::move(key)) {}

    static const PropertyTable& classProperties();
    const PropertyTable& properties() const override { return classProperties(); }

    // ----- Fields -----

    // The section holding the element (set by addElement / insertElement); nullptr when none.
    FormSectionPtr parentSection() const { return parentSection_.lock(); }
    void setParentSection(const FormSectionPtr& section) { parentSection_ = section; }
    const std::string& key() const { return key_; }
    void setKey(std::string key) { key_ = std::move(key); }
    // Binding list: "textValue:server, numberValue:port" (see FormBindingEvaluator).
    const std::string& bind() const { return bind_; }
    void setBind(std::string bind) { bind_ = std::move(bind); }
    // Row height; 0 or less means the standard 44.
    double height() const { return height_; }
    void setHeight(double height) { height_ = height; }
    // Hidden elements take no row and are skipped by every visible index.
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden);
    const Block& onSelected() const { return onSelected_; }
    void setOnSelected(Block block) { onSelected_ = std::move(block); }
    const ElementBlock& onImageSelected() const { return onImageSelected_; }
    void setOnImageSelected(ElementBlock block) { onImageSelected_ = std::move(block); }
    // Sent by name to the controller on selection, with the element ("onSave:"); empty: none.
    const std::string& controllerAction() const { return controllerAction_; }
    void setControllerAction(std::string action) { controllerAction_ = std::move(action); }
    // A free slot for the form's owner.
    const Value& object() const { return object_; }
    void setObject(Value object) { object_ = std::move(object); }
    const std::string& controllerAccessoryAction() const { return controllerAccessoryAction_; }
    void setControllerAccessoryAction(std::string action) { controllerAccessoryAction_ = std::move(action); }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    // 0 ("trimValue") keeps the title whole, 1 ("trimTitle") the value.
    int labelingPolicy() const { return labelingPolicy_; }
    void setLabelingPolicy(int policy) { labelingPolicy_ = policy; }

    // ----- Appearance -----

    // The element's own, else its root's, else its class's default (then kept as its own).
    FormAppearancePtr appearance();
    void setAppearance(FormAppearancePtr appearance) { appearance_ = std::move(appearance); }
    // The class-level appearance of class C: its own slot, else the nearest superclass's,
    // else the one default every form shares, made once at first use. A
    // class with a slot of its own declares its own property table.
    template <class C>
    static FormAppearancePtr classAppearance() {
        return appearanceOfClass(C::classProperties());
    }
    template <class C>
    static void setClassAppearance(FormAppearancePtr appearance) {
        setAppearanceOfClass(C::classProperties(), std::move(appearance));
    }
    static FormAppearancePtr appearanceOfClass(const PropertyTable& cls);

    // Moves on whenever a row's title or image changes anywhere, so that cached title
    // widths (FormSection::titleWidths) are measured again.
    static std::uint64_t titleGeneration() { return titleGeneration_; }
    static void noteTitleChange() { ++titleGeneration_; }
    static void setAppearanceOfClass(const PropertyTable& cls, FormAppearancePtr appearance);

    // ----- The element contract -----

    // The row's cell: the base dequeues (or makes) a FormTableViewCell under
    // "FormElementCell<key><class name>", applies the look and clears it.
    virtual std::shared_ptr<UITableViewCell> getCellForTableView(UITableView& tableView,
                                                                 FormDialogControllerProtocol& controller);
    // A tap on the row: the cell on screen becomes first responder, then the selection steps.
    virtual void selected(FormDialogControllerProtocol& controller, const NSIndexPath& indexPath);
    // A tap on the row's accessory button: sends controllerAccessoryAction when set.
    virtual void selectedAccessory(FormDialogControllerProtocol& controller, const NSIndexPath& indexPath);
    // Runs onSelected, then sends controllerAction (not while the table is editing, except
    // for a button row); an action the controller lacks is logged and skipped.
    void handleElementSelected(FormDialogControllerProtocol& controller);
    virtual double getRowHeightForTableView(UITableView* tableView) { return height_ > 0 ? height_ : 44; }
    // Writes the element's value into `data` under its key; the base carries none.
    virtual void fetchValueIntoObject(Value& data) {}
    // Pushes values from `data` into the element by its bind string.
    virtual void bindToObject(const Value& data);
    // Collects the element's values into `data` by its bind string.
    virtual void fetchValueUsingBindingsIntoObject(Value& data);
    // The row among the visible rows of the section; NSNotFound outside any section.
    std::size_t visibleIndex() const;
    // Visible section and row; none when the element or its section is hidden, or it is in
    // no form.
    std::optional<NSIndexPath> getIndexPath() const;
    // When the image view shows an image and onImageSelected is set, a tap on the image runs it.
    void attachImageOnSelected(UIImageView& imageView);
    void imageTouched();

protected:
    // Applies the look to the cell and clears what another row left in it.
    void prepareCell(FormTableViewCell& cell);

private:
    friend class FormSection;

    // First, next to the class pointer: what every visible-index pass and row height reads.
    bool hidden_ = false;
    double height_ = 0;
    std::weak_ptr<FormSection> parentSection_;
    std::string key_;
    std::string bind_;
    Block onSelected_;
    ElementBlock onImageSelected_;
    std::string controllerAction_;
    Value object_;
    std::string controllerAccessoryAction_;
    bool enabled_ = true;
    int labelingPolicy_ = 0;
    FormAppearancePtr appearance_;

    // The section's visible-index cache: the section that last indexed this element, in which
    // generation, and the element's visible index there.
    mutable const FormSection* indexedBy_ = nullptr;
    mutable std::uint64_t indexedGeneration_ = 0;
    mutable std::size_t indexedVisibleIndex_ = 0;

    static inline std::uint64_t titleGeneration_ = 1;
};
