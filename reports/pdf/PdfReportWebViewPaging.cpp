/*
 * Lays out a page in two stages joined by the rendering queue. layOutPage() has the host render
 * the three documents, clears what the page before left behind, and queues three loads followed by
 * a block that calls renderPage(). The section delegate brings each outcome back through
 * sectionLoaded() or sectionFailed(), which only store it; renderPage() reads the stored
 * formatters and error and gives the host either a page or a failure.
 */
#include "reports/pdf/PdfReportWebViewPaging.h"

#include <algorithm>

#include "reports/pdf/PdfReportError.h"
#include "reports/pdf/PdfReportFakeRenderer.h"
#include "reports/pdf/PdfReportPageRenderer.h"

PdfReportWebViewPaging::PdfReportWebViewPaging(PdfReportPagingHost& host, NSOperationQueuePtr renderingQueue,
                                               std::weak_ptr<PdfReportRenderHtmlOperationDelegate> sectionDelegate,
                                               PageCounter pageCounter)
    : host_(host), renderingQueue_(std::move(renderingQueue)), sectionDelegate_(std::move(sectionDelegate)),
      pageCounter_(std::move(pageCounter)) {}

void PdfReportWebViewPaging::layOutPage(const PdfReportPageRequest& request) {
    const std::shared_ptr<PdfReportWebViewPaging> self = shared_from_this();  // the host may end it
    // Cleared for each page, so that a section that reports nothing leaves a null that
    // renderPage() turns into a failure, instead of the formatter of the page before.
    headerFormatter_ = contentFormatter_ = footerFormatter_ = nullptr;
    sectionError_.reset();
    NSError error;
    const std::optional<PdfReportPageSections> sections = host_.renderSections(request.key, &error);
    if (!sections) {
        host_.pagingFailed(error);
        return;
    }
    contentDocument_ = sections->content;
    auto operation = [](const std::string& document, PdfReportSection section) {
        return std::make_shared<PdfReportRenderHtmlOperation>(document, std::int64_t(section));
    };
    headerOperation_ = operation(sections->header, PdfReportSection::Header);
    contentOperation_ = operation(sections->content, PdfReportSection::Content);
    footerOperation_ = operation(sections->footer, PdfReportSection::Footer);
    for (const auto& operation : {headerOperation_, contentOperation_, footerOperation_}) operation->setDelegate(sectionDelegate_);
    // Held weakly, so a block still in the queue neither keeps a dropped paging alive nor acts for
    // it.
    std::weak_ptr<PdfReportWebViewPaging> weak = self;
    auto render = NSBlockOperation::blockOperationWithBlock([weak] {
        if (auto paging = weak.lock()) paging->renderPage();
    });
    // No dependency is declared among the four, so the block comes after the loads only because
    // the queue runs one operation at a time in the order added. The false means not to wait:
    // waiting here would block the main thread, which the loads need to finish.
    renderingQueue_->addOperations({headerOperation_, contentOperation_, footerOperation_, render}, false);
}

void PdfReportWebViewPaging::sectionLoaded(PdfReportSection section, const UIViewPrintFormatterPtr& formatter) {
    switch (section) {
    case PdfReportSection::Header: headerFormatter_ = formatter; break;
    case PdfReportSection::Content: contentFormatter_ = formatter; break;
    case PdfReportSection::Footer: footerFormatter_ = formatter; break;
    }
}

void PdfReportWebViewPaging::sectionFailed(const NSError& error) {
    // The first error is the one reported; the other sections still run, and renderPage() passes
    // on a single failure for the page.
    if (!sectionError_) sectionError_ = error;
}

void PdfReportWebViewPaging::renderPage() {
    // Keeps the paging alive to the end of the call, as the host may let go of it while being told
    // of the page or the failure.
    const std::shared_ptr<PdfReportWebViewPaging> self = shared_from_this();
    if (sectionError_) {
        host_.pagingFailed(*sectionError_);
        return;
    }
    if (!headerFormatter_ || !contentFormatter_ || !footerFormatter_) {
        host_.pagingFailed(PdfReportError::noLayout());
        return;
    }
    // The header and footer are each measured alone first, because the page renderer takes their
    // heights when it is made and leaves the content what remains between them.
    PdfReportFakeRenderer headerMeasure;
    headerMeasure.addPrintFormatter(headerFormatter_, 0);
    const double headerHeight = double(headerMeasure.contentHeight());
    PdfReportFakeRenderer footerMeasure;
    footerMeasure.addPrintFormatter(footerFormatter_, 0);
    const double footerHeight = double(footerMeasure.contentHeight());
    PdfReportPageRenderer renderer(headerFormatter_, headerHeight, contentFormatter_, footerFormatter_, footerHeight);
    PdfReportLaidOutPage page;
    page.pages = pageCounter_ ? pageCounter_(renderer, contentDocument_) : renderer.numberOfPages();
    // Placement reads the real layout, which a page counter stands in for.
    if (page.pages >= 1 && !pageCounter_) page.placement = PdfReportPlacement::of(*contentFormatter_, kItemClass);
    const UIViewPrintFormatterPtr content = contentFormatter_;
    if (page.placement) content->setRepeatedHeadHeight(page.placement->head);
    // The renderer is a local captured by reference, so the host must call add before
    // pageLaidOut() returns; a copy kept longer would refer to a destroyed renderer.
    page.add = [&renderer, content](std::optional<double> cutBelow) {
        if (!cutBelow) {
            renderer.addPagesToPdfContext();
            return;
        }
        const double room = content->rectForPageAtIndex(content->startPage()).size.height;
        // The bottom inset takes away the room below the cut: with 700 points of room and a cut at
        // 520 it is 180, which leaves 520 for the items. A cut beyond the room gives 0, not a
        // negative inset.
        content->setPerPageContentInsets(UIEdgeInsetsMake(0, 0, std::max(0.0, room - *cutBelow), 0));
        content->setCutsBetweenLines(false);
        renderer.addPagesToPdfContext(1);
    };
    host_.pageLaidOut(page);
}
