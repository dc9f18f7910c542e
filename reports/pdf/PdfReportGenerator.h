#pragma once

// Turns a Mustache page template and a stream of items into a paginated PDF held in memory.
// For every page it renders the whole template, cuts the result into a header, a content and
// a footer document, has a web view lay out each, and searches for the largest number of
// items whose content fits on one PDF page before it commits the page: the full items per
// page first; when they do not fit, halving until a count fits, then growing by one while it
// fits. An item too tall for a page alone goes on as many PDF pages as it needs.
//
// The template's sections "documentHeader" (page 1 only), "pageHeader", "pageContent" and
// "pageFooter" say which part of the page a text belongs to; "pageNumber" renders the page
// number from 1. Every other key is asked of the data source.
//
// A template that gives each item's element the class "reportItem" (kItemClass) lets a page
// be placed from one layout instead: when the items tried do not fit, the page holds those
// that end within its content area, drawn from that same layout and cut below the last of
// them (what follows the items, such as a table's closing border, shows where the last item
// of the report ends). The next page is tried with a little more than this one held, so a
// page costs about one layout of its own rows. A count tried that fits while more items are
// left is tried again with the items per page, unless it was that already. The halving search
// stays for templates without marked items.
//
// Pages of a template that marks its items are laid out ahead, on other threads, from what
// the pages before them held (rows of a grid are much alike; the first page, which holds the
// document's header, is not guessed from): a bounded window of the pages to come (growing
// over the first pages), each trying the same count, its three documents laid out (documents
// of earlier pages serving again, see HTMLDocumentCache) and its PDF pages drawn into
// recordings. The main
// thread renders the template for them and plays the recorded pages into the PDF in order; a
// page whose rows the guess missed is laid out when it comes. A page whose sections refer to
// images, and a template that marks no item, take the web views instead, one page after
// another.
//
// One report at a time; every step but the laying out ahead runs on the main thread as an
// operation of the main operation queue, and the section loads hold the queue until their web
// views finish.

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/dispatch/NSOperationQueue.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/Object.h"
#include "platform/graphics/RecordedDrawing.h"
#include "platform/web/UIViewPrintFormatter.h"
#include "reports/pdf/PdfReportGeneratorDataSource.h"
#include "reports/pdf/PdfReportGeneratorDelegate.h"
#include "reports/pdf/PdfReportPageLayout.h"
#include "reports/pdf/PdfReportRenderHtmlOperation.h"

class MustacheTemplate;
class PdfReportPageRenderer;

class PdfReportGenerator final : public Object,
                                 public PdfReportGeneratorDataSource,
                                 public PdfReportRenderHtmlOperationDelegate {
public:
    static constexpr const char* kErrorDomain = "PdfReportErrorDomain";
    // Starting a report while another renders.
    static constexpr const char* kBusyMessage = "A report is already being generated.";
    // The class of the element that holds one item in the content of a page.
    static constexpr const char* kItemClass = "reportItem";
    // The most pages laid out ahead at once.
    static constexpr std::size_t kPagesAhead = 8;

    static std::shared_ptr<PdfReportGenerator> sharedGenerator();
    // "documentHeader", "pageHeader", "pageContent", "pageFooter", "pageNumber".
    static const std::vector<std::string>& sectionKeys();

    PdfReportGenerator();

    // Starts a report of `totalItems` items (0 gives a document without pages). Pages are 800 x
    // 1000 points, 1000 x 800 when the orientation is not 0, or `width` (at most 2,000) x 1000
    // when the width is above 1,000. Fails into `error`, starting nothing, when the template
    // does not compile, items per page is 0, or a report is rendering.
    void createReportWithName1(const std::string& name, const std::string& templateString, std::uint64_t itemsPerPage,
                               std::uint64_t totalItems, std::int64_t pageOrientation,
                               std::weak_ptr<PdfReportGeneratorDataSource> dataSource,
                               std::weak_ptr<PdfReportGeneratorDelegate> delegate, NSError* error, double width);
    // The same with the template read from a file, without a width.
    void createReportWithName(const std::string& name, const std::string& templateURLString, std::uint64_t itemsPerPage,
                              std::uint64_t totalItems, std::int64_t pageOrientation,
                              std::weak_ptr<PdfReportGeneratorDataSource> dataSource,
                              std::weak_ptr<PdfReportGeneratorDelegate> delegate, NSError* error);

    bool isRendering() const { return currentReportData_ != nullptr; }

    // The steps of a page, each run as an operation of the rendering queue.
    void createPage(std::uint64_t pageIndex);
    void renderPage();
    void internalRenderPage();
    void closePdfContext();

    // Section keys answer a rendering object; other keys go to the data source.
    Value valueForKey(const std::string& key) const override;
    Value reportsGenerator(PdfReportGenerator& generator, const std::string& dataForReport, const std::string& withTag,
                           std::uint64_t forPage, std::uint64_t offset, std::uint64_t itemsCount) override;
    // Raises "Invalid Section Type" for a type other than 0, 1 and 2.
    void didFinishLoadingSection(std::int64_t sectionType, const UIViewPrintFormatterPtr& withPrintFormatter) override;
    void didFailLoadingSection(std::int64_t sectionType, const NSError& error) override;

    std::weak_ptr<PdfReportGeneratorDataSource> dataSource() const { return dataSource_; }
    void setDataSource(std::weak_ptr<PdfReportGeneratorDataSource> dataSource) { dataSource_ = std::move(dataSource); }
    std::weak_ptr<PdfReportGeneratorDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<PdfReportGeneratorDelegate> delegate) { delegate_ = std::move(delegate); }
    const NSOperationQueuePtr& renderingQueue() const { return renderingQueue_; }

    // How many PDF pages the page's content takes under its header and footer: the page
    // renderer's count unless replaced (tests measure with a fake).
    using PageCounter = std::function<int(PdfReportPageRenderer& renderer, const std::string& contentDocument)>;
    void setPageCounter(PageCounter counter) { pageCounter_ = std::move(counter); }
    // Layout passes of the report so far: one per count tried.
    std::uint64_t passes() const { return passes_; }

private:
    std::shared_ptr<PdfReportGenerator> self();
    void enqueue(std::function<void(PdfReportGenerator&)> step);
    // The page's decision from its layout: the halving search, or the placement of marked
    // items. `addPage` adds the page to the document: cut below the items that fit when told
    // where, whole otherwise.
    using AddPage = std::function<void(std::optional<double> cutBelow)>;
    void searchPage(PdfReportPageRenderer& renderer, int pages);
    void placePage(int pages, const PdfReportPlacement& placement, const AddPage& addPage);
    void retryPage();
    // Goes on with the next page from the items per page, the page just added.
    void commitPage();

    // Pages laid out ahead: which page, from which item, with how many items tried.
    struct PageKey {
        std::uint64_t page = 0;
        std::uint64_t offset = 0;
        std::uint64_t count = 0;
        friend auto operator<=>(const PageKey&, const PageKey&) = default;
    };
    // The page's three sections from the template, for the page, offset and count of the key.
    std::optional<PdfReportPageSections> renderSections(const PageKey& key, NSError* error);
    // Starts laying out the page of the key on another thread, unless it is under way or done.
    bool layOutAhead(const PageKey& key, NSError* error);
    void pageLaidOut(std::uint64_t report, const PageKey& key, std::shared_ptr<const PdfReportPageLayout> layout);
    // The current page, laid out ahead: placed and added, or handed to the web views.
    void placeLaidOutPage(const PageKey& key);
    void addLaidOutPage(const PageKey& key, const PdfReportPageLayout& layout);
    // Frees the layout on another thread.
    static void release(std::shared_ptr<const PdfReportPageLayout> layout);
    // From now on every page of this report goes through the web views.
    void stopLayingOutAhead();
    // Ends the report without a document and tells the delegate why.
    void fail(const NSError& error);

    std::string currentReportName_;
    std::uint64_t currentReportPage_ = 0;
    std::uint64_t currentReportItemsPerPage_ = 0;
    std::uint64_t currentReportTotalItems_ = 0;
    std::uint64_t currentNumberOfItems_ = 0;
    std::uint64_t remainingItems_ = 0;
    std::uint64_t currentMaxItemsSinglePage_ = 0;
    std::uint64_t currentMinItemsSinglePage_ = 0;
    bool currentSuccessSinglePage_ = false;
    std::shared_ptr<Bytes> currentReportData_;
    std::shared_ptr<MustacheTemplate> template_;
    // Filled by the section renderings while the template renders (a lookup, so const).
    mutable std::map<std::string, std::string> renderedTags_;
    std::string contentDocument_;
    UIViewPrintFormatterPtr headerFormatter_;
    UIViewPrintFormatterPtr contentFormatter_;
    UIViewPrintFormatterPtr footerFormatter_;
    std::shared_ptr<PdfReportRenderHtmlOperation> headerOperation_;
    std::shared_ptr<PdfReportRenderHtmlOperation> contentOperation_;
    std::shared_ptr<PdfReportRenderHtmlOperation> footerOperation_;
    std::optional<NSError> sectionError_;
    std::weak_ptr<PdfReportGeneratorDataSource> dataSource_;
    std::weak_ptr<PdfReportGeneratorDelegate> delegate_;
    NSOperationQueuePtr renderingQueue_;
    PageCounter pageCounter_;
    std::uint64_t passes_ = 0;
    // Laying out ahead: on for a report unless a page counter stands in for the layout.
    bool layingOutAhead_ = false;
    // Numbers the reports, so that a page laid out for an earlier one is dropped.
    std::uint64_t report_ = 0;
    std::uint64_t lastHeld_ = 0;
    std::set<PageKey> layingOut_;
    std::map<PageKey, std::shared_ptr<const PdfReportPageLayout>> laidOut_;
    std::optional<PageKey> awaited_;
    // The recordings played into the PDF page being made, kept (and freed here) until the
    // document writes the page.
    std::vector<std::shared_ptr<RecordedDrawing>> played_;
};
