/*
 * Builds a row whose only content is a running spinner, and makes the spinner's style settable by
 * name through the property table. Nothing is kept between calls: each cell gets its own spinner,
 * made in the style the element holds at that moment, so a later style change shows only in the
 * next cell built.
 */
#include "forms/FormLoadingElement.h"

#include "forms/FormTableViewCell.h"
#include "platform/ui/UIActivityIndicatorView.h"

const PropertyTable& FormLoadingElement::classProperties() {
    static const PropertyTable table =
        PropertyTable::declare<FormLoadingElement>(FormElement::classProperties())
            .property("indicatorStyle", &FormLoadingElement::indicatorStyle, &FormLoadingElement::setIndicatorStyle);
    return table;
}

UITableViewCellPtr FormLoadingElement::getCellForTableView(UITableView&, FormDialogControllerProtocol&) {
    auto cell = std::make_shared<FormTableViewCell>("FormLoadingElement");
    cell->applyAppearanceForElement(*this);
    cell->setSelectionStyle(UITableViewCellSelectionStyle::None);
    auto spinner = std::make_shared<UIActivityIndicatorView>(UIActivityIndicatorViewStyle(indicatorStyle_));
    spinner->startAnimating();
    spinner->sizeToFit();
    // The size is known only after sizeToFit, so the frame is read here and then set again with a
    // fixed origin.
    CGSize size = spinner->frame().size;
    spinner->setFrame(CGRectMake(150, 12, size.width, size.height));
    spinner->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin |
                                 UIViewAutoresizingFlexibleTopMargin | UIViewAutoresizingFlexibleBottomMargin);
    cell->contentView()->addSubview(spinner);
    return cell;
}
