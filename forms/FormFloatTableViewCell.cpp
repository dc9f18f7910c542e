/*
 * Puts a slider beside the title and, at each layout, shrinks the title to its text so that the
 * slider gets the remaining width.
 */
#include "forms/FormFloatTableViewCell.h"

FormFloatTableViewCell::FormFloatTableViewCell() : FormTableViewCell("FormFloatTableViewCell") {
    slider_ = std::make_shared<UISlider>();
    setSelectionStyle(UITableViewCellSelectionStyle::None);
    contentView()->addSubview(slider_);
}

void FormFloatTableViewCell::layoutSubviews() {
    FormTableViewCell::layoutSubviews();
    UILabel* title = textLabel();
    CGRect frame = title->frame();
    frame.size.width = title->text().empty() ? 0 : title->font().sizeOfString(title->text()).width;
    title->setFrame(frame);
    const CGRect bounds = contentView()->bounds();
    const double split = frame.origin.x + frame.size.width;
    // With a title at 15, 80 wide, in 320 of content, the slider starts at 105 and is 205 wide,
    // ending 10 short of the edge; an overlong title leaves it width 0, not a negative one.
    slider_->setFrame(CGRectMake(split + 10, 0, std::max(0.0, bounds.size.width - split - 20), bounds.size.height));
}
