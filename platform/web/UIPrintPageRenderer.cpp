/*
 * Places print formatters on one run of pages and draws each page in order: header band, content,
 * formatters, footer band. Adding a formatter marks the layout stale, and counting or drawing
 * pages first lays out every formatter again when it is. Page numbers are the renderer's own; a
 * formatter covers the pages from its start page on, as many as its layout made.
 */
#include "platform/web/UIPrintPageRenderer.h"

#include <algorithm>

void UIPrintPageRenderer::addPrintFormatter(const UIViewPrintFormatterPtr& formatter, int startingAtPageAtIndex) {
    if (!formatter) return;
    formatter->startPage_ = std::max(0, startingAtPageAtIndex);
    // Until this is set the formatter reports no pages, whatever its layout made.
    formatter->placed_ = true;
    formatters_.push_back(formatter);
    prepared_ = false;
}

// Start page 2 with 3 pages covers 2, 3 and 4. Formatters may share a page and are drawn in the
// order added.
std::vector<UIViewPrintFormatterPtr> UIPrintPageRenderer::printFormattersForPageAtIndex(int pageIndex) const {
    std::vector<UIViewPrintFormatterPtr> out;
    for (const auto& formatter : formatters_)
        if (pageIndex >= formatter->startPage() && pageIndex < formatter->startPage() + formatter->pageCount())
            out.push_back(formatter);
    return out;
}

CGRect UIPrintPageRenderer::contentRect() const {
    CGRect printable = CGRectStandardize(printableRect());
    // A printable height of 792 with a header of 50 and a footer of 40 leaves 702, starting 50
    // down.
    return CGRectMake(printable.origin.x, printable.origin.y + headerHeight_, printable.size.width,
                      std::max(0.0, printable.size.height - headerHeight_ - footerHeight_));
}

void UIPrintPageRenderer::prepareForDrawingPages(NSRange) {
    const CGRect content = contentRect();
    for (const auto& formatter : formatters_) formatter->paginate(content);
    prepared_ = true;
}

int UIPrintPageRenderer::numberOfPages() {
    if (!prepared_) prepareForDrawingPages({0, 1});
    int pages = 0;
    // Shared pages count once: 3 pages from page 0 and 4 from page 2 make 6.
    for (const auto& formatter : formatters_)
        if (formatter->pageCount() > 0) pages = std::max(pages, formatter->startPage() + formatter->pageCount());
    return pages;
}

void UIPrintPageRenderer::drawPageAtIndex(int pageIndex, CGRect) {
    if (!prepared_) prepareForDrawingPages({std::size_t(std::max(0, pageIndex)), 1});
    const CGRect printable = CGRectStandardize(printableRect());
    if (headerHeight_ > 0)
        drawHeaderForPageAtIndex(pageIndex, CGRectMake(printable.origin.x, printable.origin.y, printable.size.width, headerHeight_));
    const CGRect content = contentRect();
    drawContentForPageAtIndex(pageIndex, content);
    for (const auto& formatter : printFormattersForPageAtIndex(pageIndex)) drawPrintFormatter(formatter, pageIndex);
    if (footerHeight_ > 0)
        drawFooterForPageAtIndex(pageIndex, CGRectMake(printable.origin.x, CGRectGetMaxY(printable) - footerHeight_,
                                                       printable.size.width, footerHeight_));
}

void UIPrintPageRenderer::drawPrintFormatter(const UIViewPrintFormatterPtr& formatter, int pageIndex) {
    formatter->drawInRect(formatter->rectForPageAtIndex(pageIndex), pageIndex);
}
