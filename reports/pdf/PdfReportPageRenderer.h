#pragma once

// Draws a report page into the open PDF document: the content formatter over as many PDF
// pages as it needs, each with the header document's first page at the top and the footer
// document's first page at the bottom, 20 points in from every edge.

#include <limits>
#include <memory>
#include <vector>

#include "platform/graphics/RecordedDrawing.h"

#include "platform/web/UIPrintPageRenderer.h"

class PdfReportPageRenderer final : public UIPrintPageRenderer {
public:
    // A renderer with nothing to print, for the pages of the open PDF document.
    PdfReportPageRenderer();
    // Heights in points; the content goes between them. Pages of the open PDF document.
    PdfReportPageRenderer(UIViewPrintFormatterPtr headerFormatter, double headerHeight, const UIViewPrintFormatterPtr& andContentFormatter,
                          UIViewPrintFormatterPtr andFooterFormatter, double footerHeight);
    // The same for pages of that rectangle, laid out while no PDF document is open.
    PdfReportPageRenderer(UIViewPrintFormatterPtr headerFormatter, double headerHeight, const UIViewPrintFormatterPtr& andContentFormatter,
                          UIViewPrintFormatterPtr andFooterFormatter, double footerHeight, CGRect pageRect);

    CGRect pageRect() const { return pageRect_; }
    void setPageRect(CGRect rect) { pageRect_ = rect; }

    CGRect paperRect() const override { return pageRect_; }
    CGRect printableRect() const override { return CGRectInset(pageRect_, 20, 20); }

    // Begins a PDF page for every page the content takes (at most `pageLimit`) and draws it.
    void addPagesToPdfContext(int pageLimit = std::numeric_limits<int>::max());
    // The same pages drawn into recordings, to be played into the PDF document elsewhere.
    std::vector<std::shared_ptr<RecordedDrawing>> recordPages(int pageLimit = std::numeric_limits<int>::max());

    void drawHeaderForPageAtIndex(int pageIndex, CGRect headerRect) override;
    void drawFooterForPageAtIndex(int pageIndex, CGRect footerRect) override;

private:
    // What draws the header's and the footer's first page into their rectangles.
    PdfReportPageRenderer headerRenderer() const;
    PdfReportPageRenderer footerRenderer(CGRect footerRect) const;
    CGRect footerRect() const;

    UIViewPrintFormatterPtr headerPrintFormatter_;
    UIViewPrintFormatterPtr footerPrintFormatter_;
    CGRect pageRect_;
};
