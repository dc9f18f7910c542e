#include "forms/FormSegmentedElement.h"

#include "forms/FormTableViewCell.h"
#include "platform/ui/UISegmentedControl.h"

std::shared_ptr<FormSegmentedElement> FormSegmentedElement::initWithItems(Array items, std::int64_t selected,
                                                                          std::optional<std::string> title) {
    auto element = std::make_shared<FormSegmentedElement>();
    element->FormRadioElement::initWithItems(std::move(items), selected, std::move(title), {}, false);
    return element;
}

const PropertyTable& FormSegmentedElement::classProperties() {
    static const PropertyTable table = PropertyTable::declare<FormSegmentedElement>(FormRadioElement::classProperties());
    return table;
}

void FormSegmentedElement::setItems(Array items) {
    // Only the items: the control shows them, no list opens.
    FormRadioElement::setItems(std::move(items));
    setSections(std::nullopt);
}

UITableViewCellPtr FormSegmentedElement::getCellForTableView(UITableView&, FormDialogControllerProtocol& controller) {
    auto cell = std::make_shared<FormTableViewCell>("FormSegmentedElement");
    controller_ = controller.weakController();
    cell->setBackgroundView(std::make_shared<UIView>());
    cell->setBackgroundColor(UIColor::clearColor());
    std::vector<std::string> titles;
    for (const Value& item : items()) titles.push_back(item.description());
    auto control = std::make_shared<UISegmentedControl>(std::move(titles));
    std::weak_ptr<Object> weak = weak_from_this();
    control->addTarget([weak](UIControl& sender) {
        if (auto element = std::static_pointer_cast<FormSegmentedElement>(weak.lock()))
            element->handleSegmentedControlValueChanged(static_cast<UISegmentedControl&>(sender));
    }, UIControlEventValueChanged);
    control->setFrame(cell->contentView()->bounds());
    control->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    control->setSelectedSegmentIndex(selected());
    control->setTag(controlTag);
    cell->contentView()->addSubview(control);
    return cell;
}

void FormSegmentedElement::handleSegmentedControlValueChanged(UISegmentedControl& control) {
    auto keep = selfRoot();
    setSelectedDirectly(control.selectedSegmentIndex());
    if (auto controller = controller_.lock()) handleElementSelected(*controller);
    handleEditingChanged();
}
