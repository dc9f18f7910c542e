#pragma once

// A push-button row: every Save button of the application is one, with the action "onSave:".
// Its action is sent even while the form's table is editing.

#include "forms/FormLabelElement.h"

class FormButtonElement : public FormLabelElement {
public:
    FormButtonElement() { setEnabled(true); }
    // initWithTitle:
    explicit FormButtonElement(std::string title) : FormLabelElement(std::move(title), Value()) { setEnabled(true); }

    static const PropertyTable& classProperties();
    const PropertyTable& properties() const override { return classProperties(); }

    // The title in the look's button alignment, font and action colour.
    std::shared_ptr<UITableViewCell> getCellForTableView(UITableView& tableView, FormDialogControllerProtocol& controller) override;
    // The element's own height (44 by default): the row shows a cell of its own, not the label's.
    double getRowHeightForTableView(UITableView* tableView) override { return FormElement::getRowHeightForTableView(tableView); }
    // An enabled button acts (even while the table edits); the row is deselected either way.
    void selected(FormDialogControllerProtocol& controller, const NSIndexPath& indexPath) override;
    void fetchValueIntoObject(Value&) override {}
};
