#pragma once

// A row with a title and a value: the base of most rows (entries, switches, choices). It is a
// root as well, so a label given sections opens them as a sub-form when tapped.

#include <cstdint>
#include <string>

#include "forms/FormRootElement.h"
#include "platform/ui/UIImage.h"

class FormLabelElement : public FormRootElement {
public:
    FormLabelElement() = default;
    // initWithTitle:Value: (the row stays selected after a tap).
    FormLabelElement(std::string title, Value value);

    static const PropertyTable& classProperties();
    const PropertyTable& properties() const override { return classProperties(); }

    // What the row shows on the right (its description).
    const Value& value() const { return value_; }
    void setValue(Value value);
    // Whether the row shows a value beside its title (a description that is not empty).
    bool showsValue() const { return !value_.isNil() && !value_.description().empty(); }
    const UIImagePtr& image() const { return image_; }
    void setImage(UIImagePtr image) {
        image_ = std::move(image);
        noteTitleChange();
    }
    // Loads the themed image of that name into `image`; there is nothing to read back.
    void setImageNamed(const std::string& name);
    // Loads the bundle image of that name, drawn in the tint colour, into `image`.
    void setIconNamed(const std::string& name);
    // The cell accessory (1 disclosure indicator, 2 detail button, 3 checkmark); 0 decides by itself.
    std::int64_t accessoryType() const { return accessoryType_; }
    void setAccessoryType(std::int64_t type) { accessoryType_ = type; }
    bool keepSelected() const { return keepSelected_; }
    void setKeepSelected(bool keep) { keepSelected_ = keep; }

    // Title on the left, the value's description on the right, the image, and an accessory
    // that says what a tap does.
    std::shared_ptr<UITableViewCell> getCellForTableView(UITableView& tableView, FormDialogControllerProtocol& controller) override;
    // The root's selection, then the row is deselected unless it keeps its selection.
    void selected(FormDialogControllerProtocol& controller, const NSIndexPath& indexPath) override;
    // At least the element's own height (44 by default), and as tall as the title and the
    // value need, wrapped in the room the cell gives them at the table's present width.
    double getRowHeightForTableView(UITableView* tableView) override;

protected:
    // Fills the cell as the row shows it: texts, image, accessory and selection style. A kind
    // that shows the label cell with more of its own adds it here, so its row is measured
    // with it.
    virtual void showInCell(UITableViewCell& cell);

private:
    Value value_;
    UIImagePtr image_;
    std::int64_t accessoryType_ = 0;
    bool keepSelected_ = false;
};

using FormLabelElementPtr = std::shared_ptr<FormLabelElement>;
