/*
 * Cuts a laid-out page into bands, one for each printed page, and draws the band a page number
 * asks for. Paginating fixes the content rectangle, the head's height and the bands together;
 * counting, placing and drawing only read them, so it has to come first.
 */
#include "platform/web/UIViewPrintFormatter.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/UIGraphics.h"

int UIViewPrintFormatter::pageCount() const { return placed_ ? pageCount_ : 0; }

int UIViewPrintFormatter::paginate(CGRect contentRect) {
    contentRect_ = UIEdgeInsetsInsetRect(contentRect, perPageContentInsets_);
    pageCount_ = 0;
    bands_.clear();
    if (!document_ || contentRect_.size.width <= 0 || contentRect_.size.height <= 0) return 0;
    const CGSize size = document_->layout(contentRect_.size.width, contentRect_.size.height);
    const double room = contentRect_.size.height;
    head_ = repeatedHeadHeight_ <= room / 4 ? repeatedHeadHeight_ : 0;
    // An empty page still prints as one page, as an empty document does.
    double top = 0;
    do {
        // With room for 700 and a head of 100, uncut bands end at 700, 1300 and 1900.
        double bottom = top + (bands_.empty() ? room : room - head_);
        // Only a band with more page below it looks for a line to end at; the tolerance keeps
        // rounding from adding a sliver of a page.
        if (cutsBetweenLines_ && bottom < size.height - 1e-9) bottom = document_->pageBreak(top, bottom);
        bands_.push_back({top, bottom});
        top = bottom;
    } while (top < size.height - 1e-9);
    pageCount_ = int(bands_.size());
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
    const double width = std::max(rect.size.width, contentRect_.size.width);
    CGPoint origin = rect.origin;
    if (page > 0 && head_ > 0) {
        document_->draw(*context, CGRectMake(0, 0, width, head_), origin);
        origin.y += head_;
    }
    const Band& band = bands_[std::size_t(page)];
    document_->draw(*context, CGRectMake(0, band.top, width, band.bottom - band.top), origin);
}
