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
    headerFormatter_ = contentFormatter_ = footerFormatter_ = nullptr;
    sectionError_.reset();
    NSError error;
    const std::optional<PdfReportPageSections> sections = host_.renderSections(request.key, &error);
    if (!sections) {
        host_.pagingFailed(error);
        return;
    }
    contentDocument_ = sections->content;
    headerOperation_ = std::make_shared<PdfReportRenderHtmlOperation>(sections->header, 0);
    contentOperation_ = std::make_shared<PdfReportRenderHtmlOperation>(sections->content, 1);
    footerOperation_ = std::make_shared<PdfReportRenderHtmlOperation>(sections->footer, 2);
    for (const auto& operation : {headerOperation_, contentOperation_, footerOperation_}) operation->setDelegate(sectionDelegate_);
    std::weak_ptr<PdfReportWebViewPaging> weak = self;
    auto render = NSBlockOperation::blockOperationWithBlock([weak] {
        if (auto paging = weak.lock()) paging->renderPage();
    });
    renderingQueue_->addOperations({headerOperation_, contentOperation_, footerOperation_, render}, false);
}

void PdfReportWebViewPaging::sectionLoaded(std::int64_t sectionType, const UIViewPrintFormatterPtr& formatter) {
    switch (sectionType) {
    case 0: headerFormatter_ = formatter; break;
    case 1: contentFormatter_ = formatter; break;
    case 2: footerFormatter_ = formatter; break;
    default: break;
    }
}

void PdfReportWebViewPaging::sectionFailed(const NSError& error) {
    if (!sectionError_) sectionError_ = error;
}

void PdfReportWebViewPaging::renderPage() {
    const std::shared_ptr<PdfReportWebViewPaging> self = shared_from_this();
    if (sectionError_) {
        host_.pagingFailed(*sectionError_);
        return;
    }
    if (!headerFormatter_ || !contentFormatter_ || !footerFormatter_) {
        host_.pagingFailed(PdfReportError::noLayout());
        return;
    }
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
    page.add = [&renderer, content](std::optional<double> cutBelow) {
        if (!cutBelow) {
            renderer.addPagesToPdfContext();
            return;
        }
        const double room = content->rectForPageAtIndex(content->startPage()).size.height;
        content->setPerPageContentInsets(UIEdgeInsetsMake(0, 0, std::max(0.0, room - *cutBelow), 0));
        content->setCutsBetweenLines(false);
        renderer.addPagesToPdfContext(1);
    };
    host_.pageLaidOut(page);
}
