#include "reports/pdf/PdfReportPageLayout.h"

#include <algorithm>

#include "platform/web/HTMLDocument.h"
#include "reports/pdf/PdfReportFakeRenderer.h"
#include "reports/pdf/PdfReportPageRenderer.h"

std::optional<PdfReportPlacement> PdfReportPlacement::of(UIViewPrintFormatter& content, const std::string& itemClass) {
    const HTMLDocumentPtr& document = content.document();
    if (!document) return std::nullopt;
    const std::vector<CGRect> items = document->elementRects("." + itemClass);
    if (items.empty()) return std::nullopt;
    const double room = content.rectForPageAtIndex(content.startPage()).size.height;
    PdfReportPlacement placed;
    placed.laidOut = items.size();
    placed.head = std::max(0.0, CGRectGetMinY(items.front()));
    while (placed.fitting < items.size() && CGRectGetMaxY(items[placed.fitting]) <= room) {
        placed.end = CGRectGetMaxY(items[placed.fitting]);
        ++placed.fitting;
    }
    return placed;
}

PdfReportPageLayout PdfReportPageLayout::make(const PdfReportPageSections& sections, const std::string& itemClass) {
    PdfReportPageLayout page;
    auto header = std::make_shared<HTMLDocument>(sections.header, sections.baseURL);
    auto content = std::make_shared<HTMLDocument>(sections.content, sections.baseURL);
    auto footer = std::make_shared<HTMLDocument>(sections.footer, sections.baseURL);
    for (const auto& document : {header, content, footer})
        if (!document->imageURLs().empty()) return page;
    page.laidOut = true;

    auto headerFormatter = std::make_shared<UIViewPrintFormatter>(header);
    auto contentFormatter = std::make_shared<UIViewPrintFormatter>(content);
    auto footerFormatter = std::make_shared<UIViewPrintFormatter>(footer);
    const double width = sections.pageRect.size.width;
    PdfReportFakeRenderer headerMeasure(width);
    headerMeasure.addPrintFormatter(headerFormatter, 0);
    const double headerHeight = double(headerMeasure.contentHeight());
    PdfReportFakeRenderer footerMeasure(width);
    footerMeasure.addPrintFormatter(footerFormatter, 0);
    const double footerHeight = double(footerMeasure.contentHeight());
    auto renderer = std::make_shared<PdfReportPageRenderer>(headerFormatter, headerHeight, contentFormatter, footerFormatter,
                                                            footerHeight, sections.pageRect);
    page.pages = renderer->numberOfPages();
    if (page.pages < 1) return page;
    page.placement = PdfReportPlacement::of(*contentFormatter, itemClass);
    if (!page.placement || page.placement->firstOverflows(page.pages)) return page;
    contentFormatter->setRepeatedHeadHeight(page.placement->head);
    if (page.placement->cutsPage(page.pages)) {
        const double room = contentFormatter->rectForPageAtIndex(contentFormatter->startPage()).size.height;
        contentFormatter->setPerPageContentInsets(UIEdgeInsetsMake(0, 0, std::max(0.0, room - page.placement->end), 0));
        contentFormatter->setCutsBetweenLines(false);
        page.pageLimit = 1;
    }
    renderer->prepareSections();
    page.renderer = std::move(renderer);
    return page;
}
