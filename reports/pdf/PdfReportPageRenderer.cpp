/*
 * Draws the pages of a report either straight into the open PDF document or into recordings, with
 * the same per-page drawing for both. The content formatter is added to the renderer itself and so
 * sets the number of pages. The header and footer formatters are kept aside, and each page draws
 * them through small renderers built for the purpose.
 */
#include "reports/pdf/PdfReportPageRenderer.h"

#include <algorithm>

#include "platform/ui/UIGraphics.h"
#include "platform/ui/UIGraphicsPDF.h"

PdfReportPageRenderer::PdfReportPageRenderer() : pageRect_(UIGraphicsGetPDFContextBounds()) {}

PdfReportPageRenderer::PdfReportPageRenderer(UIViewPrintFormatterPtr headerFormatter, double headerHeight,
                                             const UIViewPrintFormatterPtr& andContentFormatter,
                                             UIViewPrintFormatterPtr andFooterFormatter, double footerHeight)
    : PdfReportPageRenderer(std::move(headerFormatter), headerHeight, andContentFormatter, std::move(andFooterFormatter),
                            footerHeight, UIGraphicsGetPDFContextBounds()) {}

// The header and footer formatters are not added as print formatters: their pages would count as
// content in `numberOfPages()`. Their heights only reserve the space the content must leave.
PdfReportPageRenderer::PdfReportPageRenderer(UIViewPrintFormatterPtr headerFormatter, double headerHeight,
                                             const UIViewPrintFormatterPtr& andContentFormatter,
                                             UIViewPrintFormatterPtr andFooterFormatter, double footerHeight, CGRect pageRect)
    : headerPrintFormatter_(std::move(headerFormatter)), footerPrintFormatter_(std::move(andFooterFormatter)), pageRect_(pageRect) {
    setHeaderHeight(headerHeight);
    setFooterHeight(footerHeight);
    addPrintFormatter(andContentFormatter, 0);
}

void PdfReportPageRenderer::addPagesToPdfContext(int pageLimit) {
    prepareForDrawingPages({0, 1});
    // Content of three pages with a limit of 1 draws page 0 alone; content without pages adds
    // none.
    const int pages = std::min(numberOfPages(), pageLimit);
    for (int i = 0; i < pages; ++i) {
        UIGraphicsBeginPDFPage();
        drawPageAtIndex(i, pageRect_);
    }
}

std::vector<std::shared_ptr<RecordedDrawing>> PdfReportPageRenderer::recordPages(int pageLimit) {
    prepareForDrawingPages({0, 1});
    const int pages = std::min(numberOfPages(), pageLimit);
    std::vector<std::shared_ptr<RecordedDrawing>> recorded;
    for (int i = 0; i < pages; ++i) {
        auto page = std::make_shared<RecordedDrawing>(pageRect_.size);
        // Moves the page rectangle's origin to the recording's corner: for a rectangle at (30,
        // 40), a point drawn at (50, 60) is recorded at (20, 20).
        page->context().translate(-pageRect_.origin.x, -pageRect_.origin.y);
        // Drawing goes to the current context, so the recording has to be on top of the stack
        // while the page draws, and the pop must match on each turn.
        UIGraphicsPushContext(page->context());
        drawPageAtIndex(i, pageRect_);
        UIGraphicsPopContext();
        recorded.push_back(std::move(page));
    }
    return recorded;
}

// The new renderer has no header or footer formatter of its own, so drawing its page does not come
// back here. `setPageRect` replaces the bounds the default constructor took from the PDF context,
// as none may be open while recording.
PdfReportPageRenderer PdfReportPageRenderer::headerRenderer() const {
    PdfReportPageRenderer header;
    header.setPageRect(pageRect_);
    header.addPrintFormatter(headerPrintFormatter_, 0);
    return header;
}

PdfReportPageRenderer PdfReportPageRenderer::footerRenderer(CGRect footerRect) const {
    PdfReportPageRenderer footer;
    // `printableRect()` insets by 20 points, so the page starts 20 higher to bring the top back: a
    // footer at y = 930 gets a page at 910, whose printable area starts at 930.
    footer.setPageRect(CGRectMake(footerRect.origin.x, footerRect.origin.y - 20, footerRect.size.width,
                                  footerRect.size.height + footerHeight()));
    footer.addPrintFormatter(footerPrintFormatter_, 0);
    return footer;
}

// Where drawing a page puts the footer.
CGRect PdfReportPageRenderer::footerRect() const {
    const CGRect printable = CGRectStandardize(printableRect());
    return CGRectMake(printable.origin.x, CGRectGetMaxY(printable) - footerHeight(), printable.size.width, footerHeight());
}

// Every page shows the first page of the header document.
void PdfReportPageRenderer::drawHeaderForPageAtIndex(int, CGRect headerRect) {
    if (headerPrintFormatter_) headerRenderer().drawPageAtIndex(0, headerRect);
}

// The page index is ignored, so each page repeats the footer document's first page; without a
// footer formatter the space stays empty.
void PdfReportPageRenderer::drawFooterForPageAtIndex(int, CGRect footerRect) {
    if (footerPrintFormatter_) footerRenderer(footerRect).drawPageAtIndex(0, footerRect);
}
