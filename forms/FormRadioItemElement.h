#pragma once

// One row of a pick list: the item's title, a checkmark when it is the chosen one. Its owner
// is the radio element (held weakly), or, for an inline list, the radio section.

#include <cstddef>
#include <memory>

#include "forms/FormLabelElement.h"

class FormRadioElement;
class FormRadioSection;

class FormRadioItemElement : public FormLabelElement {
public:
    // initWithIndex:RadioElement:
    FormRadioItemElement(std::size_t index, const std::shared_ptr<FormRadioElement>& radioElement);
    // initWithIndex:RadioSection:
    FormRadioItemElement(std::size_t index, std::shared_ptr<FormRadioSection> radioSection);

    static const PropertyTable& classProperties();
    const PropertyTable& properties() const override { return classProperties(); }

    std::size_t index() const { return index_; }
    std::shared_ptr<FormRadioElement> radioElement() const { return radioElement_.lock(); }

    // Chooses the item; a list of a radio element closes 0.3 s later.
    void selected(FormDialogControllerProtocol& controller, const NSIndexPath& indexPath) override;

protected:
    // The label cell, titled on the left, with a checkmark on the chosen item.
    void showInCell(UITableViewCell& cell) override;

private:
    // The owner's choice (-1: none, or no owner).
    std::int64_t ownerSelected() const;

    std::weak_ptr<FormRadioElement> radioElement_;
    std::size_t index_ = 0;
    std::shared_ptr<FormRadioSection> radioSection_;
};
