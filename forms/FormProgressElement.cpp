/*
 * Keeps a progress number and a single progress bar in step, and lends that bar to whichever cell
 * was made last. The bar exists from construction, so setProgress can move it before or after a
 * cell is built, and a row that holds it changes without a reload.
 */
#include "forms/FormProgressElement.h"

#include "forms/FormTableViewCell.h"
#include "platform/ui/UIProgressView.h"

FormProgressElement::FormProgressElement() : bar_(std::make_shared<UIProgressView>()) {}

const PropertyTable& FormProgressElement::classProperties() {
    static const PropertyTable table = PropertyTable::declare<FormProgressElement>(FormElement::classProperties())
                                           .property("progress", &FormProgressElement::progress, &FormProgressElement::setProgress);
    return table;
}

void FormProgressElement::setProgress(double progress) {
    progress_ = progress;
    bar_->setProgress(progress);
}

UITableViewCellPtr FormProgressElement::getCellForTableView(UITableView&, FormDialogControllerProtocol&) {
    auto cell = std::make_shared<FormTableViewCell>("FormProgressElement");
    cell->applyAppearanceForElement(*this);
    cell->setSelectionStyle(UITableViewCellSelectionStyle::None);
    UIView* content = cell->contentView();
    const CGRect bounds = content->bounds();
    // A view has one superview, so the bar leaves its earlier cell here, and that cell is left
    // without a bar.
    bar_->removeFromSuperview();
    // With a content view 320 wide the bar is 260 wide, and centring it leaves 30 on each side.
    bar_->setFrame(CGRectMake(0, 0, bounds.size.width - 60, bar_->sizeThatFits(bounds.size).height));
    bar_->setCenter(CGPointMake(CGRectGetMidX(bounds), CGRectGetMidY(bounds)));
    bar_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleLeftMargin |
                              UIViewAutoresizingFlexibleRightMargin | UIViewAutoresizingFlexibleTopMargin |
                              UIViewAutoresizingFlexibleBottomMargin);
    content->addSubview(bar_);
    return cell;
}
