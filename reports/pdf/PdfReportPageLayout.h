#pragma once

// One page of a report laid out off the main queue: its header, content and footer documents
// parsed and laid out on the calling thread, measured as the generator measures them, where
// its marked items end, and the PDF pages committing it adds, drawn there into recordings. It
// is made from copies, so the generator can lay out the pages ahead on other threads while the
// main thread plays the pages before them into the PDF in order. Once handed over, the
// laying-out thread no longer touches it; the recordings hold the glyphs its fonts shaped (see
// TextLayout on fonts kept for other threads).

#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/CGGeometry.h"
#include "platform/graphics/RecordedDrawing.h"
#include "platform/net/NSURL.h"
#include "platform/web/UIViewPrintFormatter.h"
#include "reports/pdf/PdfReportPageRenderer.h"

class HTMLDocumentCache;

// Where a page's marked items end: how many were laid out, how many of them end within the
// content area, and where the last of those ends; and where the first starts.
struct PdfReportPlacement {
    std::uint64_t laidOut = 0;
    std::uint64_t fitting = 0;
    double end = 0;
    // Where the first item starts: what is above it (a table's header row) shows again above
    // the rest of an item that goes on over more pages.
    double head = 0;

    // From the content's layout; none when the content marks no item (class `itemClass`).
    static std::optional<PdfReportPlacement> of(UIViewPrintFormatter& content, const std::string& itemClass);
    // The page takes more than one PDF page, and holds the items that fit, cut below them.
    bool cutsPage(int pages) const { return pages >= 2 && laidOut > 1 && fitting > 0; }
    // The first item alone is taller than a page.
    bool firstOverflows(int pages) const { return pages >= 2 && laidOut > 1 && fitting == 0; }
};

struct PdfReportPageSections {
    std::string header;
    std::string content;
    std::string footer;
    std::optional<NSURL> baseURL;
    CGRect pageRect;
};

struct PdfReportPageLayout {
    // False when a section refers to images, which only the web views load: the page must be
    // laid out by them.
    bool laidOut = false;
    // The PDF pages the content takes under the header and footer.
    int pages = 0;
    std::optional<PdfReportPlacement> placement;
    // The PDF pages committing it adds: the items that fit, cut below them, when the content
    // overflows (one page); every page it takes otherwise. None when it places no marked item.
    std::vector<std::shared_ptr<RecordedDrawing>> recorded;

    // The page's documents come from, and go back to, the report's cache: earlier pages' serve again.
    static PdfReportPageLayout make(const PdfReportPageSections& sections, const std::string& itemClass,
                                    HTMLDocumentCache& documents);
};
