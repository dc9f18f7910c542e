#pragma once

// The pages of a report laid out by web views, one after another: the page's header, content
// and footer each loaded into a web view of its own by an operation of the rendering queue
// (PdfReportRenderHtmlOperation), which holds the queue until its view has finished; then an
// operation measures the header and footer, counts the PDF pages the content takes between
// them, reads where its marked items end, and hands the page to the host. Pages whose
// sections refer to images go this way (only the web views load images), and so do those of a
// template that marks no item, which the host searches count by count.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/dispatch/NSOperationQueue.h"
#include "platform/foundation/NSError.h"
#include "platform/web/UIViewPrintFormatter.h"
#include "reports/pdf/PdfReportPaging.h"
#include "reports/pdf/PdfReportPagingHost.h"
#include "reports/pdf/PdfReportRenderHtmlOperation.h"
#include "reports/pdf/PdfReportSection.h"

class PdfReportPageRenderer;

class PdfReportWebViewPaging final : public PdfReportPaging, public std::enable_shared_from_this<PdfReportWebViewPaging> {
public:
    // How many PDF pages the content takes: the page renderer's count unless replaced (tests
    // measure with a fake, and the pages are then searched without reading their items).
    using PageCounter = std::function<int(PdfReportPageRenderer& renderer, const std::string& contentDocument)>;

    // The section loads tell `sectionDelegate` (the generator), which passes them on here.
    PdfReportWebViewPaging(PdfReportPagingHost& host, NSOperationQueuePtr renderingQueue,
                           std::weak_ptr<PdfReportRenderHtmlOperationDelegate> sectionDelegate, PageCounter pageCounter);

    void layOutPage(const PdfReportPageRequest& request) override;
    void end() override {}

    void sectionLoaded(PdfReportSection section, const UIViewPrintFormatterPtr& formatter);
    void sectionFailed(const NSError& error);
    // Once the three sections have loaded: the page measured and handed to the host.
    void renderPage();

private:
    PdfReportPagingHost& host_;
    NSOperationQueuePtr renderingQueue_;
    std::weak_ptr<PdfReportRenderHtmlOperationDelegate> sectionDelegate_;
    PageCounter pageCounter_;
    std::string contentDocument_;
    UIViewPrintFormatterPtr headerFormatter_;
    UIViewPrintFormatterPtr contentFormatter_;
    UIViewPrintFormatterPtr footerFormatter_;
    std::shared_ptr<PdfReportRenderHtmlOperation> headerOperation_;
    std::shared_ptr<PdfReportRenderHtmlOperation> contentOperation_;
    std::shared_ptr<PdfReportRenderHtmlOperation> footerOperation_;
    std::optional<NSError> sectionError_;
};
