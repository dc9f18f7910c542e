#pragma once

// One row of a select section: the item's description, checked (by a checkmark or the
// section's check image) while its index is chosen.

#include <cstddef>
#include <memory>

#include "forms/FormLabelElement.h"

class FormSelectSection;

class FormSelectItemElement : public FormLabelElement {
public:
    // initWithIndex:selectSection:
    FormSelectItemElement(std::size_t index, const std::shared_ptr<FormSelectSection>& selectSection);

    static const PropertyTable& classProperties();
    const PropertyTable& properties() const override { return classProperties(); }

    std::shared_ptr<FormSelectSection> selectSection() const { return selectSection_.lock(); }
    void setSelectSection(const std::shared_ptr<FormSelectSection>& section) { selectSection_ = section; }
    std::size_t index() const { return index_; }
    void setIndex(std::size_t index) { index_ = index; }
    const UIImagePtr& checkmarkImage() const { return checkmarkImage_; }
    void setCheckmarkImage(UIImagePtr image) { checkmarkImage_ = std::move(image); }
    // Loads the named picture as the check image (the name itself is not kept).
    void setCheckmarkImageNamed(const std::string& name);

    // Chooses or unchooses the item as the section allows.
    void selected(FormDialogControllerProtocol& controller, const NSIndexPath& indexPath) override;
    // Shows the row as chosen.
    void updateCell(UITableViewCell& cell);

protected:
    // The label cell with the check of a chosen item.
    void showInCell(UITableViewCell& cell) override;

private:
    std::weak_ptr<FormSelectSection> selectSection_;
    std::size_t index_ = 0;
    UIImagePtr checkmarkImage_;
};
