#include "reports/pdf/PdfReportPageRenderer.h"

#include <algorithm>

#include "platform/ui/UIGraphicsPDF.h"

PdfReportPageRenderer::PdfReportPageRenderer() : pageRect_(UIGraphicsGetPDFContextBounds()) {}

PdfReportPageRenderer::PdfReportPageRenderer(UIViewPrintFormatterPtr headerFormatter, double headerHeight,
                                             const UIViewPrintFormatterPtr& andContentFormatter,
                                             UIViewPrintFormatterPtr andFooterFormatter, double footerHeight)
    : headerPrintFormatter_(std::move(headerFormatter)), footerPrintFormatter_(std::move(andFooterFormatter)),
      pageRect_(UIGraphicsGetPDFContextBounds()) {
    setHeaderHeight(headerHeight);
    setFooterHeight(footerHeight);
    addPrintFormatter(andContentFormatter, 0);
}

void PdfReportPageRenderer::addPagesToPdfContext(int pageLimit) {
    prepareForDrawingPages({0, 1});
    const int pages = std::min(numberOfPages(), pageLimit);
    for (int i = 0; i < pages; ++i) {
        UIGraphicsBeginPDFPage();
        drawPageAtIndex(i, pageRect_);
    }
}

// Every page shows the first page of the header document.
void PdfReportPageRenderer::drawHeaderForPageAtIndex(int, CGRect headerRect) {
    if (!headerPrintFormatter_) return;
    PdfReportPageRenderer header;
    header.setPageRect(pageRect_);
    header.addPrintFormatter(headerPrintFormatter_, 0);
    header.drawPageAtIndex(0, headerRect);
}

void PdfReportPageRenderer::drawFooterForPageAtIndex(int, CGRect footerRect) {
    if (!footerPrintFormatter_) return;
    PdfReportPageRenderer footer;
    footer.setPageRect(CGRectMake(footerRect.origin.x, footerRect.origin.y - 20, footerRect.size.width,
                                  footerRect.size.height + footerHeight()));
    footer.addPrintFormatter(footerPrintFormatter_, 0);
    footer.drawPageAtIndex(0, footerRect);
}
