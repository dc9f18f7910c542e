#pragma once

// The cell of a picture row: the title on the left and, on the right, a rounded square
// thumbnail as tall as the row showing the element's picture, filled and cropped to shape.
// The thumbnail follows the element's picture while the cell shows it.

#include <memory>

#include "forms/FormEntryTableViewCell.h"
#include "forms/FormImageElement.h"

class UIButton;

class FormImageTableViewCell : public FormEntryTableViewCell {
public:
    FormImageTableViewCell();

    std::string className() const override { return "FormImageTableViewCell"; }

    const FormImageElementPtr& imageElement() const { return imageElement_; }
    // The thumbnail.
    UIButton* imageViewButton() const { return imageViewButton_.get(); }

    // The entry cell's preparation, the row's icon and the picture.
    void prepareForElement(FormEntryElement& element, FormDialogTableView* tableView) override;
    // The thumbnail at the right edge, recorded as the section's entry position; the title
    // ends before it.
    void layoutSubviews() override;
    void prepareForReuse() override;

    // The element's picture changed: the thumbnail shows the new one (only for the element
    // this cell shows now).
    void imageValueChanged(const FormImageElement& element);

private:
    FormImageElementPtr imageElement_;
    std::shared_ptr<UIButton> imageViewButton_;
};
