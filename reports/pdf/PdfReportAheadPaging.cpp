#include "reports/pdf/PdfReportAheadPaging.h"

#include <algorithm>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/ui/UIGraphics.h"
#include "platform/ui/UIGraphicsPDF.h"
#include "platform/web/HTMLDocumentCache.h"

namespace {

// Freeing a page's documents costs about a third of what drawing the page costs here: another
// thread does it.
void freeElsewhere(std::shared_ptr<const PdfReportPageLayout> layout) {
    if (layout) DispatchQueue::global()->async([layout = std::move(layout)]() mutable { layout.reset(); });
}

// A page's layout on its way to the main queue, freed elsewhere when no paging is left to
// take it.
struct ArrivingLayout {
    std::shared_ptr<const PdfReportPageLayout> layout;
    ~ArrivingLayout() { freeElsewhere(std::move(layout)); }
};

}  // namespace

PdfReportAheadPaging::PdfReportAheadPaging(PdfReportPagingHost& host, NSOperationQueuePtr renderingQueue)
    : host_(host), renderingQueue_(std::move(renderingQueue)), firstPages_(DispatchQueue::serial("Report pages")),
      documents_(std::make_shared<HTMLDocumentCache>()) {}

void PdfReportAheadPaging::layOutPage(const PdfReportPageRequest& request) {
    const std::shared_ptr<PdfReportAheadPaging> self = shared_from_this();  // the host may end it
    const PdfReportPageKey key = request.key;
    asked_ = key;
    // Pages behind this one, and guesses that missed it, are never used.
    for (auto entry = laidOut_.begin(); entry != laidOut_.end();)
        if (entry->first.page < key.page || entry->first.offset < key.offset) {
            freeElsewhere(std::move(entry->second));
            entry = laidOut_.erase(entry);
        } else {
            ++entry;
        }
    NSError error;
    if (!layOutAhead(key, &error)) {
        host_.pagingFailed(error);
        return;
    }
    // The next pages, guessed to hold as many items as the last one did; a few at first, so
    // that the pages after them find documents to serve again (HTMLDocumentCache). The first
    // page holds the document's header and fewer items: the guesses start from the second.
    const std::uint64_t window = key.page < 3 ? 0 : std::min<std::uint64_t>(kPagesAhead, key.page - 1);
    for (std::uint64_t ahead = 1; request.lastHeld > 0 && ahead <= window; ++ahead) {
        const PdfReportPageKey next{key.page + ahead, key.offset + ahead * request.lastHeld, key.count};
        if (next.offset >= request.totalItems || !layOutAhead(next, nullptr)) break;
    }
    if (laidOut_.count(key)) handOver(key);
    else awaited_ = key;
}

bool PdfReportAheadPaging::layOutAhead(const PdfReportPageKey& key, NSError* error) {
    if (laidOut_.count(key) || layingOut_.count(key)) return true;
    std::optional<PdfReportPageSections> sections = host_.renderSections(key, error);
    if (!sections) return false;
    layingOut_.insert(key);
    std::weak_ptr<PdfReportAheadPaging> weak = weak_from_this();
    // A thread's first page costs several of its next (its fonts, its documents): the first
    // pages are laid out one after another, so that a short report pays for one thread; the
    // pages of a long one after them spread over the pool.
    const DispatchQueuePtr& queue = key.page <= kOneByOnePages ? firstPages_ : DispatchQueue::global();
    queue->async([weak, key, sections = std::move(*sections), documents = documents_] {
        auto arriving = std::make_shared<ArrivingLayout>();
        arriving->layout =
            std::make_shared<const PdfReportPageLayout>(PdfReportPageLayout::make(sections, kItemClass, *documents));
        DispatchQueue::main()->asyncFor(weak, [key, arriving](PdfReportAheadPaging& paging) {
            paging.laidOut(key, std::move(arriving->layout));
        });
    });
    return true;
}

void PdfReportAheadPaging::laidOut(const PdfReportPageKey& key, std::shared_ptr<const PdfReportPageLayout> layout) {
    layingOut_.erase(key);
    if (ended_ || !asked_ || key.page < asked_->page || key.offset < asked_->offset) {
        freeElsewhere(std::move(layout));
        return;
    }
    laidOut_[key] = std::move(layout);
    if (awaited_ == key) {
        awaited_.reset();
        std::weak_ptr<PdfReportAheadPaging> weak = weak_from_this();
        renderingQueue_->addOperation(NSBlockOperation::blockOperationWithBlock([weak, key] {
            if (auto paging = weak.lock()) paging->handOver(key);
        }));
    }
}

void PdfReportAheadPaging::handOver(const PdfReportPageKey& key) {
    const std::shared_ptr<PdfReportAheadPaging> self = shared_from_this();  // the host may end it
    if (ended_) return;
    const auto found = laidOut_.find(key);
    if (found == laidOut_.end()) return;
    std::shared_ptr<const PdfReportPageLayout> layout = std::move(found->second);
    laidOut_.erase(found);
    if (!layout->laidOut || (layout->pages >= 1 && !layout->placement)) {
        host_.pageNeedsWebViews(key);
    } else {
        // The layout cut the page where the placement says, and drew its PDF pages.
        PdfReportLaidOutPage page{layout->pages, layout->placement, [this, layout](std::optional<double>) {
                                      for (const std::shared_ptr<RecordedDrawing>& recorded : layout->recorded) {
                                          UIGraphicsBeginPDFPage();
                                          // Beginning a page wrote the one before: its recording is done with.
                                          played_.clear();
                                          if (CGContext* context = UIGraphicsGetCurrentContext()) recorded->playInto(*context);
                                          played_.push_back(recorded);
                                      }
                                  }};
        host_.pageLaidOut(page);
    }
    freeElsewhere(std::move(layout));
}

void PdfReportAheadPaging::end() {
    ended_ = true;
    // The documents this report kept for its pages to come are done with.
    documents_->clear();
    layingOut_.clear();
    for (auto& [key, layout] : laidOut_) freeElsewhere(std::move(layout));
    laidOut_.clear();
    awaited_.reset();
    played_.clear();
}
