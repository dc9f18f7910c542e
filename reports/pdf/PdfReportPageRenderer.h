#pragma once

// Draws a report page into the open PDF document: the content formatter over as many PDF
// pages as it needs, each with the header document's first page at the top and the footer
// document's first page at the bottom, 20 points in from every edge.

#include <limits>

#include "platform/web/UIPrintPageRenderer.h"

class PdfReportPageRenderer final : public UIPrintPageRenderer {
public:
    // A renderer with nothing to print, for the pages of the open PDF document.
    PdfReportPageRenderer();
    // Heights in points; the content goes between them.
    PdfReportPageRenderer(UIViewPrintFormatterPtr headerFormatter, double headerHeight, const UIViewPrintFormatterPtr& andContentFormatter,
                          UIViewPrintFormatterPtr andFooterFormatter, double footerHeight);

    CGRect pageRect() const { return pageRect_; }
    void setPageRect(CGRect rect) { pageRect_ = rect; }

    CGRect paperRect() const override { return pageRect_; }
    CGRect printableRect() const override { return CGRectInset(pageRect_, 20, 20); }

    // Begins a PDF page for every page the content takes (at most `pageLimit`) and draws it.
    void addPagesToPdfContext(int pageLimit = std::numeric_limits<int>::max());

    void drawHeaderForPageAtIndex(int pageIndex, CGRect headerRect) override;
    void drawFooterForPageAtIndex(int pageIndex, CGRect footerRect) override;

private:
    UIViewPrintFormatterPtr headerPrintFormatter_;
    UIViewPrintFormatterPtr footerPrintFormatter_;
    CGRect pageRect_;
};
