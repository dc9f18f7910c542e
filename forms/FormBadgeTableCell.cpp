/*
 * Lays out a title and a badge at the right edge, measuring the badge text anew at each layout.
 */
#include "forms/FormBadgeTableCell.h"

#include <cmath>

FormBadgeTableCell::FormBadgeTableCell() : FormTableViewCell("FormBadgeElement", UITableViewCellStyle::Value1) {
    badgeLabel_ = std::make_shared<FormBadgeLabel>();
    contentView()->addSubview(badgeLabel_);
    badgeLabel_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    badgeLabel_->setContentMode(UIViewContentMode::Redraw);
    setSelectionStyle(UITableViewCellSelectionStyle::None);
}

void FormBadgeTableCell::layoutSubviews() {
    FormTableViewCell::layoutSubviews();
    const CGSize content = contentView()->bounds().size;
    const CGSize badge = badgeLabel_->font().sizeOfString(badgeLabel_->text());
    // In a 320 by 44 content view, a 20 by 17 text gets x 290 and y 14.5, floored to 14. The
    // label's setFrame then widens it, so the right gap of 10 shrinks to about 4.3.
    CGRect frame = CGRectMake(content.width - badge.width - 10, (content.height - badge.height) / 2 + 1, badge.width, badge.height);
    frame = CGRectMake(std::floor(frame.origin.x), std::floor(frame.origin.y), std::ceil(frame.size.width), std::ceil(frame.size.height));
    badgeLabel_->setFrame(frame);
    CGRect title = textLabel()->frame();
    // With those numbers, a title wider than 260 loses 20.
    if (badge.width + 40 + title.size.width > content.width) {
        title.size.width -= badge.width;
        textLabel()->setFrame(title);
    }
}
