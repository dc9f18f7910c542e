#pragma once

// One way of laying out a report's pages for the generator, which decides how many items each
// page holds (PdfReportPagingHost): asked for the page of a count of items from an offset, a
// paging lays it out and hands it to the host with the PDF pages it takes, where its marked
// items end, and how to add it to the document. The web views lay out one page after another
// (PdfReportWebViewPaging); the pages of a template that marks its items are laid out ahead on
// other threads (PdfReportAheadPaging). Used on the main queue.

#include <compare>
#include <cstdint>
#include <functional>
#include <optional>

#include "reports/pdf/PdfReportPageLayout.h"

// A page of the report: its number from 1, its first item and how many items it tries.
struct PdfReportPageKey {
    std::uint64_t page = 0;
    std::uint64_t offset = 0;
    std::uint64_t count = 0;
    friend auto operator<=>(const PdfReportPageKey&, const PdfReportPageKey&) = default;
};

// The page to lay out, and what the pages after it may be guessed from: the items the last
// page placed held (0 before the first) and the report's items.
struct PdfReportPageRequest {
    PdfReportPageKey key;
    std::uint64_t lastHeld = 0;
    std::uint64_t totalItems = 0;
};

struct PdfReportLaidOutPage {
    // The PDF pages the content takes under the header and footer.
    int pages = 0;
    // Where the marked items end; none for a template that marks no item.
    std::optional<PdfReportPlacement> placement;
    // Adds the page to the document, now: cut below the items that fit when told where, every
    // PDF page it takes otherwise.
    std::function<void(std::optional<double> cutBelow)> add;
};

class PdfReportPaging {
public:
    // The class of the element that holds one item in the content of a page.
    static constexpr const char* kItemClass = "reportItem";

    virtual ~PdfReportPaging() = default;

    // Lays out the page, now or later, and hands it to the host.
    virtual void layOutPage(const PdfReportPageRequest& request) = 0;
    // The report ends, or goes on another way: nothing more reaches the host.
    virtual void end() = 0;
};
