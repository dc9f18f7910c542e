#include "reports/pdf/PdfReportFakeRenderer.h"

#include "platform/ui/UIGraphicsPDF.h"

CGRect PdfReportFakeRenderer::paperRect() const { return CGRectMake(0, 0, UIGraphicsGetPDFContextBounds().size.width, 1); }

CGRect PdfReportFakeRenderer::printableRect() const { return CGRectMake(0, 0, paperRect().size.width, 1); }

std::uint64_t PdfReportFakeRenderer::contentHeight() {
    prepareForDrawingPages({0, 1});
    return std::uint64_t(numberOfPages()) + 20;
}
