/*
 * Adapts the text entry cell to show a picture. Preparing the cell ties it and its element
 * together: the cell keeps the element, and the element remembers the cell in order to report new
 * pictures. Layout places the thumbnail first, shares its frame with the section and then fits the
 * title into what is left.
 */
#include "forms/FormImageTableViewCell.h"

#include <algorithm>

#include "forms/FormSection.h"
#include "platform/ui/CALayer.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"

namespace {

// A button whose picture fills it, cropped to keep its proportions, whatever its size.
class ThumbnailButton : public UIButton {
public:
    void layoutSubviews() override {
        // The base layout runs first because it may place the image view itself; the frame set
        // afterwards is the one that lasts.
        UIButton::layoutSubviews();
        imageView()->setFrame(bounds());
        imageView()->setContentMode(UIViewContentMode::ScaleAspectFill);
    }
};

}  // namespace

FormImageTableViewCell::FormImageTableViewCell() : FormEntryTableViewCell("FormImageElement") {
    // No typing in a picture row: the entry cell's field stays out of sight.
    textField()->setHidden(true);
    imageViewButton_ = std::make_shared<ThumbnailButton>();
    imageViewButton_->setContentMode(UIViewContentMode::ScaleAspectFill);
    imageViewButton_->layer()->setCornerRadius(7.2);
    imageViewButton_->layer()->setMasksToBounds(true);
    imageViewButton_->setBackgroundColor(UIColor::colorWithWhite(0.1, 0.1));
    imageViewButton_->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleWidth |
                                          UIViewAutoresizingFlexibleHeight);
    // The thumbnail takes its own touches (handleImageSelected), which do nothing.
    imageViewButton_->addTarget([](UIControl&) {}, UIControlEventTouchUpInside);
    contentView()->addSubview(imageViewButton_);
    setSelectionStyle(UITableViewCellSelectionStyle::Blue);
    setNeedsLayout();
}

void FormImageTableViewCell::prepareForElement(FormEntryElement& entry, FormDialogTableView* tableView) {
    FormEntryTableViewCell::prepareForElement(entry, tableView);
    imageElement_ = std::dynamic_pointer_cast<FormImageElement>(entry.shared_from_this());
    if (!imageElement_) return;
    // The element stores this as a weak reference, so the cell must already be owned by a
    // shared_ptr when it is prepared.
    imageElement_->setObservingCell(std::static_pointer_cast<FormImageTableViewCell>(shared_from_this()));
    imageView()->setImage(imageElement_->image());
    imageValueChanged(*imageElement_);
}

void FormImageTableViewCell::imageValueChanged(const FormImageElement& element) {
    // An element can still point to this cell after the cell has been reused for another row; its
    // late reports must not replace the picture shown now.
    if (imageElement_.get() != &element) return;
    imageViewButton_->setImage(element.imageValue(), UIControlStateNormal);
    imageViewButton_->setNeedsLayout();
}

void FormImageTableViewCell::layoutSubviews() {
    FormEntryTableViewCell::layoutSubviews();
    const CGRect content = contentView()->bounds();
    // Leaves 2 points free above, below and to the right: content of 320 by 44 gives a side of 40
    // at x 278, y 2.
    const double side = std::max(0.0, content.size.height - 4);
    const CGRect thumbnail = CGRectMake(content.size.width - 2 - side, 2, side, side);
    imageViewButton_->setFrame(thumbnail);
    FormSectionPtr section = imageElement_ ? imageElement_->parentSection() : nullptr;
    if (section) section->setEntryPosition(thumbnail);
    const double position = section ? section->entryPosition().origin.x : thumbnail.origin.x;
    const UIImagePtr& icon = imageElement_ ? imageElement_->image() : nullptr;
    // The title loses the icon's width plus 20, or 10 without an icon. With the entry position at
    // 278 and no icon it is 278 - 10 - 2 = 266 wide; with an icon 29 wide it is 227.
    const double margin = icon ? icon->size().width + 20 : 10;
    CGRect title = textLabel()->frame();
    title.size.width = std::max(0.0, position - margin - 2);
    textLabel()->setFrame(title);
}

void FormImageTableViewCell::prepareForReuse() {
    FormEntryTableViewCell::prepareForReuse();
    // From here on, reports from the former element fail the check in imageValueChanged.
    imageElement_.reset();
}
