#pragma once

// The placeholder row of an empty list: its title centred in light grey; a tap does nothing.

#include "forms/FormLabelElement.h"

class FormEmptyListElement : public FormLabelElement {
public:
    // Titled "Empty".
    FormEmptyListElement() : FormLabelElement("Empty", Value()) {}

    static const PropertyTable& classProperties();
    const PropertyTable& properties() const override { return classProperties(); }

    std::shared_ptr<UITableViewCell> getCellForTableView(UITableView& tableView, FormDialogControllerProtocol& controller) override;
    // The element's own height (44 by default): the row shows a cell of its own, not the label's.
    double getRowHeightForTableView(UITableView* tableView) override { return FormElement::getRowHeightForTableView(tableView); }
    void selected(FormDialogControllerProtocol&, const NSIndexPath&) override {}
    void fetchValueIntoObject(Value&) override {}
};
