/*
 * Builds the row that stands in for an empty list: getCellForTableView takes a queued plain cell
 * or makes one, then sets title, alignment and colour on every pass, so a reused cell shows this
 * element.
 */
#include "forms/FormEmptyListElement.h"

#include "platform/ui/UITableView.h"

const PropertyTable& FormEmptyListElement::classProperties() {
    static const PropertyTable table = PropertyTable::declare<FormEmptyListElement>(FormLabelElement::classProperties());
    return table;
}

UITableViewCellPtr FormEmptyListElement::getCellForTableView(UITableView& tableView, FormDialogControllerProtocol&) {
    // Lookup and creation share this identifier; if the two differed, cells made here would not be
    // found again for reuse.
    static const std::string identifier = "FormEmptyListElement";
    UITableViewCellPtr cell = tableView.dequeueReusableCellWithIdentifier(identifier);
    if (!cell) cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, identifier);
    cell->setSelectionStyle(UITableViewCellSelectionStyle::None);
    UILabel* label = cell->textLabel();
    label->setText(title());
    label->setTextAlignment(NSTextAlignment::Center);
    label->setTextColor(UIColor::colorWithWhite(0.7, 1.0));
    if (FormAppearancePtr look = appearance(); look && look->labelFont()) label->setFont(*look->labelFont());
    return cell;
}
