/*
 * Builds the row for a badge element: a new cell gets the title, badge and image, and looks
 * tappable only when the element has sections or a controller action to lead to.
 */
#include "forms/FormBadgeElement.h"

#include "forms/FormBadgeTableCell.h"

FormBadgeElement::FormBadgeElement(std::string title, std::string badge) : badge_(std::move(badge)) {
    setTitle(std::move(title));
}

const PropertyTable& FormBadgeElement::classProperties() {
    // Built once, on the first call, on top of the label's table, which makes "badge" reachable by
    // name.
    static const PropertyTable table = PropertyTable::declare<FormBadgeElement>(FormLabelElement::classProperties())
                                           .property("badge", &FormBadgeElement::badge, &FormBadgeElement::setBadge);
    return table;
}

UITableViewCellPtr FormBadgeElement::getCellForTableView(UITableView&, FormDialogControllerProtocol&) {
    auto cell = std::make_shared<FormBadgeTableCell>();
    cell->textLabel()->setText(title());
    // Comes before the badge colours, accessory and selection style, so that those set below have
    // the last word.
    cell->applyAppearanceForElement(*this);
    FormBadgeLabel* label = cell->badgeLabel();
    label->setTextColor(badgeTextColor_);
    label->setBadgeColor(badgeColor_.value_or(cell->tintColor()));
    label->setText(badge_);
    cell->imageView()->setImage(image());
    const bool acts = hasSections() || !controllerAction().empty();
    cell->setAccessoryType(acts ? UITableViewCellAccessoryType::DisclosureIndicator : UITableViewCellAccessoryType::None);
    cell->setSelectionStyle(acts ? UITableViewCellSelectionStyle::Blue : UITableViewCellSelectionStyle::None);
    return cell;
}
