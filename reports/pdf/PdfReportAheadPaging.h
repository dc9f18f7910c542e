#pragma once

// The pages of a template that marks its items laid out ahead on other threads, guessed from
// what the pages before them held (rows of a grid are much alike; the first page, which holds
// the document's header, is not guessed from): besides the page asked for, a window of the
// pages after it (growing over the first pages, at most kPagesAhead), each trying the same
// count; the first kOneByOnePages one after another, the rest on the pool's threads at once.
// Each page's three documents are laid out there (documents of the report's earlier pages
// serving again, from its own HTMLDocumentCache, dropped at its end) and its PDF pages drawn
// into recordings (PdfReportPageLayout); the host renders their sections from the template
// here, on the main queue. The page asked for is handed to the host as soon as it is laid out,
// on the rendering queue, and adding it plays its recordings into the PDF. A page the guesses
// missed is laid out when it is asked for; one whose sections refer to images, or that marks
// no item, goes back to the host for the web views.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/NSOperationQueue.h"
#include "platform/foundation/NSError.h"
#include "platform/graphics/RecordedDrawing.h"
#include "platform/web/HTMLDocumentCache.h"
#include "reports/pdf/PdfReportPageLayout.h"
#include "reports/pdf/PdfReportPaging.h"
#include "reports/pdf/PdfReportPagingHost.h"

class PdfReportAheadPaging final : public PdfReportPaging, public std::enable_shared_from_this<PdfReportAheadPaging> {
public:
    // The most pages laid out ahead at once.
    static constexpr std::size_t kPagesAhead = 8;
    // The first pages, laid out one after another on one queue.
    static constexpr std::uint64_t kOneByOnePages = 64;

    PdfReportAheadPaging(PdfReportPagingHost& host, NSOperationQueuePtr renderingQueue);

    void layOutPage(const PdfReportPageRequest& request) override;
    void end() override;

private:
    // Starts laying out the page of the key on another thread, unless it is under way or done.
    bool layOutAhead(const PdfReportPageKey& key, NSError* error);
    void laidOut(const PdfReportPageKey& key, std::shared_ptr<const PdfReportPageLayout> layout);
    // The page asked for, laid out: handed to the host, or back for the web views.
    void handOver(const PdfReportPageKey& key);

    PdfReportPagingHost& host_;
    NSOperationQueuePtr renderingQueue_;
    // Where the first pages are laid out.
    DispatchQueuePtr firstPages_;
    // The report's documents, shared with the threads laying its pages out.
    std::shared_ptr<HTMLDocumentCache> documents_;
    bool ended_ = false;
    std::optional<PdfReportPageKey> asked_;
    std::set<PdfReportPageKey> layingOut_;
    std::map<PdfReportPageKey, std::shared_ptr<const PdfReportPageLayout>> laidOut_;
    std::optional<PdfReportPageKey> awaited_;
    // The recordings played into the PDF page being made, kept (and freed here) until the
    // document writes the page.
    std::vector<std::shared_ptr<RecordedDrawing>> played_;
};
