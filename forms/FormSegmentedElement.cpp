/*
 * Shows a pick-one as a segmented control that fills its row. The items and the chosen index live
 * in the radio element; each new cell gets a control built from them. A change of segment comes
 * back through the control's target, which stores the index and then tells the controller and the
 * value-changed block.
 */
#include "forms/FormSegmentedElement.h"

#include "forms/FormTableViewCell.h"
#include "foundation/UIImage+Themed.h"
#include "platform/ui/UISegmentedControl.h"

std::shared_ptr<FormSegmentedElement> FormSegmentedElement::initWithItems(Array items, std::int64_t selected,
                                                                          std::optional<std::string> title) {
    auto element = std::make_shared<FormSegmentedElement>();
    // The base name must be spelled out, because the static functions here hide the base's
    // initWithItems.
    element->FormRadioElement::initWithItems(std::move(items), selected, std::move(title), {}, false);
    return element;
}

std::shared_ptr<FormSegmentedElement> FormSegmentedElement::initWithItems(Array items, std::int64_t selected) {
    auto element = std::make_shared<FormSegmentedElement>();
    element->FormRadioElement::initWithItems(std::move(items), selected, std::nullopt, {}, true);
    return element;
}

const PropertyTable& FormSegmentedElement::classProperties() {
    static const PropertyTable table = PropertyTable::declare<FormSegmentedElement>(FormRadioElement::classProperties());
    return table;
}

void FormSegmentedElement::setItems(Array items) {
    // Compared before picture names are replaced, so a list of plain titles set twice stops here,
    // while one with picture names is converted again.
    if (items == this->items()) return;
    for (Value& item : items)
        if (item.isString() && bundleHasImageNamed(item.asString())) item = Value(UIImage::imageNamed(item.asString()));
    // Only the items: the control shows them, no list opens.
    storeItems(std::move(items));
}

UITableViewCellPtr FormSegmentedElement::getCellForTableView(UITableView&, FormDialogControllerProtocol& controller) {
    auto cell = std::make_shared<FormTableViewCell>("FormSegmentedElement");
    controller_ = controller.weakController();
    cell->setBackgroundView(std::make_shared<UIView>());
    cell->setBackgroundColor(UIColor::clearColor());
    UISegmentedControlPtr control = UISegmentedControl::initWithItems(items());
    // The target holds the element weakly: a control that outlives its element does nothing, and a
    // cell does not keep the element alive.
    std::weak_ptr<Object> weak = weak_from_this();
    control->addTarget([weak](UIControl& sender) {
        if (auto element = std::static_pointer_cast<FormSegmentedElement>(weak.lock()))
            element->handleSegmentedControlValueChanged(static_cast<UISegmentedControl&>(sender));
    }, UIControlEventValueChanged);
    control->setFrame(cell->contentView()->bounds());
    // The frame is taken from the new cell's bounds; the mask lets the control follow when the
    // table resizes the cell.
    control->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    control->setSegmentedControlStyle(UISegmentedControlStyle::Bar);
    control->setSelectedSegmentIndex(selected());
    control->setTag(controlTag);
    cell->contentView()->addSubview(control);
    return cell;
}

// The index is stored first, so the handlers read the new choice. Without a living controller only
// its step is skipped; handleEditingChanged still runs. `keep` holds the element in case a handler
// drops the last other reference.
void FormSegmentedElement::handleSegmentedControlValueChanged(UISegmentedControl& control) {
    auto keep = selfRoot();
    setSelectedDirectly(control.selectedSegmentIndex());
    if (auto controller = controller_.lock()) handleElementSelected(*controller);
    handleEditingChanged();
}
