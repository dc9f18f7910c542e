#pragma once

// A row with a coloured count badge at its right (the badge text is `badge`; the inherited
// value plays no part).

#include <optional>
#include <string>

#include "forms/FormLabelElement.h"

class FormBadgeElement : public FormLabelElement {
public:
    FormBadgeElement() = default;
    // initWithTitle:Value: (the second argument is the badge text).
    FormBadgeElement(std::string title, std::string badge);

    static const PropertyTable& classProperties();
    const PropertyTable& properties() const override { return classProperties(); }

    const std::string& badge() const { return badge_; }
    void setBadge(std::string badge) { badge_ = std::move(badge); }
    // nullopt: the cell's tint colour.
    const std::optional<UIColor>& badgeColor() const { return badgeColor_; }
    void setBadgeColor(std::optional<UIColor> color) { badgeColor_ = std::move(color); }
    const UIColor& badgeTextColor() const { return badgeTextColor_; }
    void setBadgeTextColor(UIColor color) { badgeTextColor_ = color; }

    // A new badge cell every time.
    std::shared_ptr<UITableViewCell> getCellForTableView(UITableView& tableView, FormDialogControllerProtocol& controller) override;
    // The element's own height (44 by default): the row shows a cell of its own, not the label's.
    double getRowHeightForTableView(UITableView* tableView) override { return FormElement::getRowHeightForTableView(tableView); }
    void fetchValueIntoObject(Value&) override {}

private:
    std::string badge_;
    std::optional<UIColor> badgeColor_;
    UIColor badgeTextColor_ = UIColor::whiteColor();
};
