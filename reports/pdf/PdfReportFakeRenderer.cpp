/*
 * Measures content by counting one-point pages, so 340 pages give a height of 360; the default
 * constructor takes its width from the PDF context, which must be open by then.
 */
#include "reports/pdf/PdfReportFakeRenderer.h"

#include "platform/ui/UIGraphicsPDF.h"

PdfReportFakeRenderer::PdfReportFakeRenderer() : width_(UIGraphicsGetPDFContextBounds().size.width) {}

CGRect PdfReportFakeRenderer::paperRect() const { return CGRectMake(0, 0, width_, 1); }

CGRect PdfReportFakeRenderer::printableRect() const { return CGRectMake(0, 0, paperRect().size.width, 1); }

std::uint64_t PdfReportFakeRenderer::contentHeight() {
    prepareForDrawingPages({0, 1});
    return std::uint64_t(numberOfPages()) + 20;
}
