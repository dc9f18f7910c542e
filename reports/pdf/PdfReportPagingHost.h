#pragma once

// What a paging (PdfReportPaging) asks of the generator whose pages it lays out, on the main
// queue.

#include <optional>

#include "platform/foundation/NSError.h"
#include "reports/pdf/PdfReportPaging.h"

class PdfReportPagingHost {
public:
    virtual ~PdfReportPagingHost() = default;

    // The page's header, content and footer documents, rendered from the template for its
    // page, offset and count; none, with the error, when the template does not render.
    virtual std::optional<PdfReportPageSections> renderSections(const PdfReportPageKey& key, NSError* error) = 0;
    // The page asked for, laid out.
    virtual void pageLaidOut(const PdfReportLaidOutPage& page) = 0;
    // The page asked for could not be laid out: the report ends.
    virtual void pagingFailed(const NSError& error) = 0;
    // The page asked for cannot be laid out ahead (its sections refer to images, or it marks no
    // item): it and the rest of the report go through the web views.
    virtual void pageNeedsWebViews(const PdfReportPageKey& key) = 0;
};
