#pragma once

// A pick-one shown as a segmented control in its row; it opens no list. An item naming a
// picture of the bundle shows that picture in its segment.

#include "forms/FormRadioElement.h"

class UISegmentedControl;

class FormSegmentedElement : public FormRadioElement {
public:
    FormSegmentedElement() = default;
    // initWithItems:selected:title:
    static std::shared_ptr<FormSegmentedElement> initWithItems(Array items, std::int64_t selected, std::optional<std::string> title);
    // initWithItems:selected: starts with no segment chosen.
    static std::shared_ptr<FormSegmentedElement> initWithItems(Array items, std::int64_t selected);

    static const PropertyTable& classProperties();
    const PropertyTable& properties() const override { return classProperties(); }

    // Keeps the items, each string naming a picture of the bundle replaced by that picture;
    // no list is built.
    void setItems(Array items) override;
    // A new cell every time, the control filling it (tag 4321).
    std::shared_ptr<UITableViewCell> getCellForTableView(UITableView& tableView, FormDialogControllerProtocol& controller) override;
    void selected(FormDialogControllerProtocol&, const NSIndexPath&) override {}
    using FormRadioElement::selected;
    void handleSegmentedControlValueChanged(UISegmentedControl& control);

    static constexpr std::int64_t controlTag = 4321;

private:
    FormDialogControllerWeak controller_;
};
