/*
 * Lays one report page out from three HTML strings and settles which of its PDF pages are
 * recorded. The header and footer are measured first, because their heights bound the content's
 * area; the marked items are then placed within that area. The placement picks the outcome:
 * nothing recorded, one page cut below the last item that fits, or every page the content takes.
 */
#include "reports/pdf/PdfReportPageLayout.h"

#include <algorithm>
#include <limits>

#include "platform/web/HTMLDocument.h"
#include "platform/web/HTMLDocumentCache.h"
#include "reports/pdf/PdfReportFakeRenderer.h"
#include "reports/pdf/PdfReportPageRenderer.h"

// Item bottoms are compared with the height of the content's first page, so the formatter must
// already belong to the renderer that gives it its area. The count stops at the first item that
// ends lower: with room 900 and items ending at 400, 800 and 950, `fitting` is 2 and `end` 800.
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

namespace {

// The page laid out from its three documents, its PDF pages recorded.
void layOut(PdfReportPageLayout& page, const PdfReportPageSections& sections, const std::string& itemClass,
            const HTMLDocumentPtr& header, const HTMLDocumentPtr& content, const HTMLDocumentPtr& footer) {
    // Tested before any measuring: one image in any section leaves `laidOut` false and the rest
    // empty.
    for (const auto& document : {header, content, footer})
        if (!document->imageURLs().empty()) return;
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
    PdfReportPageRenderer renderer(headerFormatter, headerHeight, contentFormatter, footerFormatter, footerHeight, sections.pageRect);
    page.pages = renderer.numberOfPages();
    if (page.pages < 1) return;
    page.placement = PdfReportPlacement::of(*contentFormatter, itemClass);
    // Nothing is recorded when no item is marked or the first of several overflows. A sole item
    // taller than a page passes, and all its pages are recorded.
    if (!page.placement || page.placement->firstOverflows(page.pages)) return;
    contentFormatter->setRepeatedHeadHeight(page.placement->head);
    int pageLimit = std::numeric_limits<int>::max();
    if (page.placement->cutsPage(page.pages)) {
        const double room = contentFormatter->rectForPageAtIndex(contentFormatter->startPage()).size.height;
        // With room 900 and the last fitting item ending at 800, the bottom inset is 100, which
        // keeps the next item off the page. The limit of one page then drops the items pushed
        // further.
        contentFormatter->setPerPageContentInsets(UIEdgeInsetsMake(0, 0, std::max(0.0, room - page.placement->end), 0));
        contentFormatter->setCutsBetweenLines(false);
        pageLimit = 1;
    }
    page.recorded = renderer.recordPages(pageLimit);
}

}  // namespace

PdfReportPageLayout PdfReportPageLayout::make(const PdfReportPageSections& sections, const std::string& itemClass,
                                              HTMLDocumentCache& documents) {
    PdfReportPageLayout page;
    // Pages of a report are alike: documents of earlier pages serve again.
    HTMLDocumentPtr header = documents.take(sections.header, sections.baseURL);
    HTMLDocumentPtr content = documents.take(sections.content, sections.baseURL);
    HTMLDocumentPtr footer = documents.take(sections.footer, sections.baseURL);
    layOut(page, sections, itemClass, header, content, footer);
    // `layOut` returns early on several paths, so the documents go back here, whichever it took.
    documents.giveBack(std::move(header));
    documents.giveBack(std::move(content));
    documents.giveBack(std::move(footer));
    return page;
}
