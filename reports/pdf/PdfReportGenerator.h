#pragma once

// Turns a Mustache page template and a stream of items into a paginated PDF held in memory.
// Page after page it decides how many items the page holds, and a paging lays each page it
// tries out (PdfReportPaging): for a template that marks its items (class "reportItem"), the
// pages laid out ahead on other threads (PdfReportAheadPaging), until a page refers to images;
// the web views otherwise (PdfReportWebViewPaging).
//
// With marked items a page holds those that end within its content area, cut below the last
// of them (what follows the items, such as a table's closing border, shows where the last
// item of the report ends), and the next page tries a little more than this one held. A count
// tried that fits while more items are left is tried again with the items per page, unless it
// was that already. Without marked items, the halving search: the full items per page first;
// when they do not fit, halving until a count fits, then growing by one while it fits. An item
// too tall for a page alone goes on as many PDF pages as it needs.
//
// The template's sections "documentHeader" (page 1 only), "pageHeader", "pageContent" and
// "pageFooter" say which part of the page a text belongs to; "pageNumber" renders the page
// number from 1. Every other key is asked of the data source.
//
// One report at a time, on the main queue; its steps run as operations of the main operation
// queue.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dispatch/NSOperationQueue.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/Object.h"
#include "platform/web/UIViewPrintFormatter.h"
#include "reports/pdf/PdfReportError.h"
#include "reports/pdf/PdfReportGeneratorDataSource.h"
#include "reports/pdf/PdfReportGeneratorDelegate.h"
#include "reports/pdf/PdfReportPagingHost.h"
#include "reports/pdf/PdfReportRenderHtmlOperationDelegate.h"
#include "reports/pdf/PdfReportWebViewPaging.h"

class MustacheTemplate;

class PdfReportGenerator final : public Object,
                                 public PdfReportGeneratorDataSource,
                                 public PdfReportRenderHtmlOperationDelegate,
                                 private PdfReportPagingHost {
public:
    static constexpr const char* kErrorDomain = PdfReportError::kDomain;
    // Starting a report while another renders.
    static constexpr const char* kBusyMessage = "A report is already being generated.";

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

    // The steps of a page, each run as an operation of the rendering queue: the page of the
    // index tried; and, for the web views, the page measured once its sections have loaded.
    void createPage(std::uint64_t pageIndex);
    void renderPage();
    void internalRenderPage();
    void closePdfContext();

    // Section keys answer a rendering object; other keys go to the data source.
    Value valueForKey(const std::string& key) const override;
    Value reportsGenerator(PdfReportGenerator& generator, const std::string& dataForReport, const std::string& withTag,
                           std::uint64_t forPage, std::uint64_t offset, std::uint64_t itemsCount) override;
    // The web views' section loads. Raises "Invalid Section Type" for a type other than 0, 1
    // and 2.
    void didFinishLoadingSection(std::int64_t sectionType, const UIViewPrintFormatterPtr& withPrintFormatter) override;
    void didFailLoadingSection(std::int64_t sectionType, const NSError& error) override;

    std::weak_ptr<PdfReportGeneratorDataSource> dataSource() const { return dataSource_; }
    void setDataSource(std::weak_ptr<PdfReportGeneratorDataSource> dataSource) { dataSource_ = std::move(dataSource); }
    std::weak_ptr<PdfReportGeneratorDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<PdfReportGeneratorDelegate> delegate) { delegate_ = std::move(delegate); }
    const NSOperationQueuePtr& renderingQueue() const { return renderingQueue_; }

    // Replaces the count of PDF pages a page's content takes: the reports started after it go
    // through the web views and search their pages count by count (tests measure with a fake).
    void setPageCounter(PdfReportWebViewPaging::PageCounter counter) { pageCounter_ = std::move(counter); }
    // Layout passes of the report so far: one per count tried.
    std::uint64_t passes() const { return passes_; }

private:
    std::shared_ptr<PdfReportGenerator> self();
    void enqueue(std::function<void(PdfReportGenerator&)> step);

    // What the pagings may ask of the generator.
    PdfReportPagingHost& host() { return *this; }
    std::optional<PdfReportPageSections> renderSections(const PdfReportPageKey& key, NSError* error) override;
    void pageLaidOut(const PdfReportLaidOutPage& page) override;
    void pagingFailed(const NSError& error) override;
    void pageNeedsWebViews(const PdfReportPageKey& key) override;

    // The page's decision from its layout: the halving search, or the placement of marked
    // items.
    using AddPage = std::function<void(std::optional<double> cutBelow)>;
    void searchPage(int pages, const AddPage& addPage);
    void placePage(int pages, const PdfReportPlacement& placement, const AddPage& addPage);
    void retryPage();
    // Goes on with the next page from the items per page, the page just added.
    void commitPage();

    // From now on every page of this report goes through the web views.
    void useWebViews();
    // The paging of the report is done with.
    void endPaging();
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
    std::weak_ptr<PdfReportGeneratorDataSource> dataSource_;
    std::weak_ptr<PdfReportGeneratorDelegate> delegate_;
    NSOperationQueuePtr renderingQueue_;
    PdfReportWebViewPaging::PageCounter pageCounter_;
    std::uint64_t passes_ = 0;
    // The items the last page placed held, which the pages after it are guessed from.
    std::uint64_t lastHeld_ = 0;
    // How the report's pages are laid out; the web views' paging also where they are.
    std::shared_ptr<PdfReportPaging> paging_;
    std::shared_ptr<PdfReportWebViewPaging> webViews_;
};
