/*
 * Shows a title, a value and an image in a table row and works out how tall that row must be. The
 * same showInCell fills both the cell on screen and a throwaway cell used for measuring, so a
 * change to what a row shows also reaches its height. Changes to the value may also affect the
 * section's title column, which is told when a value appears or disappears.
 */
#include "forms/FormLabelElement.h"

#include <algorithm>

#include "forms/FormTableViewCell.h"
#include "foundation/UIImage+Themed.h"
#include "platform/ui/UITableView.h"

FormLabelElement::FormLabelElement(std::string title, Value value) : value_(std::move(value)), keepSelected_(true) {
    setTitle(std::move(title));
}

const PropertyTable& FormLabelElement::classProperties() {
    static const PropertyTable table =
        PropertyTable::declare<FormLabelElement>(FormRootElement::classProperties())
            .property("value", &FormLabelElement::value, &FormLabelElement::setValue)
            .property("image", &FormLabelElement::image, &FormLabelElement::setImage)
            .property("imageNamed", [](const FormLabelElement&) { return std::optional<std::string>(); },
                      [](FormLabelElement& e, std::optional<std::string> name) {
                          // A nil name takes the image away, unlike the other image setters, which
                          // need a name.
                          if (name) e.setImageNamed(*name);
                          else e.setImage(nullptr);
                      })
            .property("accessoryType", &FormLabelElement::accessoryType, &FormLabelElement::setAccessoryType)
            .property("keepSelected", &FormLabelElement::keepSelected, &FormLabelElement::setKeepSelected);
    return table;
}

void FormLabelElement::setValue(Value value) {
    // Has to be read before the value is replaced, or there would be nothing to compare with.
    // Going from one shown value to another does not touch the title column.
    const bool showed = showsValue();
    value_ = std::move(value);
    // A bare label's title stands in its section's title column only beside a value.
    if (showsValue() != showed) noteTitleChange();
}

void FormLabelElement::setImageNamed(const std::string& name) { setImage(themedimageNamed(name)); }

void FormLabelElement::setIconNamed(const std::string& name) {
    UIImagePtr image = UIImage::imageNamed(name);
    // Template rendering draws the icon in the tint colour, using just the shape of the image; an
    // unknown name clears the image.
    setImage(image ? image->imageWithRenderingMode(UIImageRenderingMode::AlwaysTemplate) : nullptr);
}

UITableViewCellPtr FormLabelElement::getCellForTableView(UITableView& tableView, FormDialogControllerProtocol& controller) {
    UITableViewCellPtr cell = FormRootElement::getCellForTableView(tableView, controller);
    showInCell(*cell);
    attachImageOnSelected(*cell->imageView());
    return cell;
}

void FormLabelElement::showInCell(UITableViewCell& cell) {
    cell.textLabel()->setText(title());
    // Some cell styles have no detail label, hence the check; a nil value shows as empty text,
    // which also wipes what a reused cell showed before.
    if (UILabel* detail = cell.detailTextLabel()) detail->setText(value_.isNil() ? std::string() : value_.description());
    cell.imageView()->setImage(image_);
    using Accessory = UITableViewCellAccessoryType;
    Accessory accessory = Accessory::None;
    // An accessory set on the element wins, then the detail button for an accessory action, then
    // the arrow for a row that leads somewhere.
    if (accessoryType_ != 0) accessory = Accessory(accessoryType_);
    else if (!controllerAccessoryAction().empty()) accessory = Accessory::DetailDisclosureButton;
    else if (hasSections() || !controllerAction().empty()) accessory = Accessory::DisclosureIndicator;
    cell.setAccessoryType(accessory);
    // A row with nothing but an onSelected handler highlights when tapped yet gets no arrow, as
    // the accessory choice above does not look at that handler.
    const bool acts = hasSections() || !controllerAction().empty() || bool(onSelected());
    cell.setSelectionStyle(acts ? UITableViewCellSelectionStyle::Blue : UITableViewCellSelectionStyle::None);
}

double FormLabelElement::getRowHeightForTableView(UITableView* tableView) {
    const double least = FormRootElement::getRowHeightForTableView(tableView);
    // A table not laid out yet has no room to measure in: its rows are measured again once it has.
    if (!tableView || tableView->bounds().size.width <= 0) return least;
    // The row's cell, shown and laid out at the table's width as the row would be: its title
    // and value are measured wrapped in the room that cell really gives them.
    auto cell = std::make_shared<FormTableViewCell>(std::string());
    prepareCell(*cell);
    showInCell(*cell);
    // Editing controls take room from the labels, so text may wrap sooner; the measuring cell is
    // put in the same state as the row when its position is known.
    if (tableView->isEditing())
        if (std::optional<NSIndexPath> path = getIndexPath()) tableView->applyEditingOfRowToCell(*cell, *path);
    cell->setFrame(CGRectMake(0, 0, tableView->bounds().size.width, least));
    // The base height is a floor: with 44 as the least, labels needing 61 give 61 and labels
    // needing 30 still give 44.
    return std::max(least, cell->heightToHoldLabels());
}

void FormLabelElement::selected(FormDialogControllerProtocol& controller, const NSIndexPath& indexPath) {
    // What the selection sets off may drop the element, and keepSelected_ is still read
    // afterwards.
    auto keep = selfRoot();
    FormRootElement::selected(controller, indexPath);
    if (keepSelected_) return;
    if (UITableView* table = controller.formTableView()) table->deselectRowAtIndexPath(indexPath, true);
}
