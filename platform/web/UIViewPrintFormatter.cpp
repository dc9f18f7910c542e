#include "platform/web/UIViewPrintFormatter.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/UIGraphics.h"

int UIViewPrintFormatter::pageCount() const { return placed_ ? pageCount_ : 0; }

int UIViewPrintFormatter::paginate(CGRect contentRect) {
    contentRect_ = UIEdgeInsetsInsetRect(contentRect, perPageContentInsets_);
    pageCount_ = 0;
    if (!document_ || contentRect_.size.width <= 0 || contentRect_.size.height <= 0) return 0;
    const CGSize size = document_->layout(contentRect_.size.width, contentRect_.size.height);
    // An empty page still prints as one page, as an empty document does.
    pageCount_ = std::max(1, int(std::ceil(size.height / contentRect_.size.height - 1e-9)));
    return pageCount_;
}

CGRect UIViewPrintFormatter::rectForPageAtIndex(int pageIndex) const {
    if (pageIndex < startPage_ || pageIndex >= startPage_ + pageCount()) return CGRectZero;
    return contentRect_;
}

void UIViewPrintFormatter::drawInRect(CGRect rect, int pageIndex) const {
    CGContext* context = UIGraphicsGetCurrentContext();
    const int page = pageIndex - startPage_;
    if (!context || !document_ || page < 0 || page >= pageCount()) return;
    const double height = contentRect_.size.height;
    const CGRect band = CGRectMake(0, page * height, std::max(rect.size.width, contentRect_.size.width), height);
    document_->draw(*context, band, rect.origin);
}
