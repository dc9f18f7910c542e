/*
 * Puts a push-button row on screen and runs its action when tapped. The cell comes from the
 * table's pool under its own identifier, then takes the title and the alignment, font and colour
 * of the element's appearance. A tap passes through the enabled check to the label element's
 * selection steps, and the row is deselected afterwards in both cases.
 */
#include "forms/FormButtonElement.h"

#include "forms/FormTableViewCell.h"
#include "platform/ui/UITableView.h"

const PropertyTable& FormButtonElement::classProperties() {
    static const PropertyTable table = PropertyTable::declare<FormButtonElement>(FormLabelElement::classProperties());
    return table;
}

UITableViewCellPtr FormButtonElement::getCellForTableView(UITableView& tableView, FormDialogControllerProtocol&) {
    static const std::string identifier = "FormButtonElement";
    // The cast gives null when the pool has no cell to offer, and a new one is then made.
    auto cell = std::dynamic_pointer_cast<FormTableViewCell>(tableView.dequeueReusableCellWithIdentifier(identifier));
    if (!cell) cell = std::make_shared<FormTableViewCell>(identifier, UITableViewCellStyle::Default);
    cell->applyAppearanceForElement(*this);
    UILabel* label = cell->textLabel();
    label->setText(title());
    if (FormAppearancePtr look = appearance()) {
        label->setTextAlignment(formTextAlignment(look->buttonAlignment()));
        if (look->labelFont()) label->setFont(*look->labelFont());
        // A colour the appearance leaves unset keeps what the label already has.
        if (const auto& color = isEnabled() ? look->actionColorEnabled() : look->actionColorDisabled()) label->setTextColor(*color);
    }
    return cell;
}

void FormButtonElement::selected(FormDialogControllerProtocol& controller, const NSIndexPath& indexPath) {
    // Held until the method returns, since the action below may run code that lets go of the form.
    auto keep = selfRoot();
    if (isEnabled()) FormLabelElement::selected(controller, indexPath);
    if (UITableView* table = controller.formTableView()) table->deselectRowAtIndexPath(indexPath, true);
}
