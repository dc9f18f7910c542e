/*
 * Turns a Mustache template and a data source's rows into one PDF, page by page. Starting a report
 * opens the PDF context and queues the first page; a paging object lays each page out, calling
 * back for its sections and then with the result, from which the item count is accepted or tried
 * again. Accepted items move an offset on until it reaches the total; then the context is closed
 * and the delegate gets the bytes. The steps share page number, offset and item count as members,
 * so only one report can run at a time.
 */
#include "reports/pdf/PdfReportGenerator.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "platform/foundation/NSException.h"
#include "platform/ui/UIGraphics.h"
#include "platform/ui/UIGraphicsPDF.h"
#include "reports/mustache/Mustache.h"
#include "reports/mustache/MustacheTag.h"
#include "reports/mustache/MustacheTemplate.h"
#include "reports/pdf/PdfReportAheadPaging.h"
#include "reports/pdf/PdfReportRenderHtmlOperation.h"
#include "reports/pdf/PdfReportSection.h"

namespace {

// Each rendered section is enclosed in comments naming it, so the page can be cut into its
// parts by what the template says, not by searching for the sections' texts (which the
// rows may hold too). Rendered values are escaped and cannot hold a comment.
std::string sectionStart(const std::string& key) { return "<!--report-section:" + key + "-->"; }
std::string sectionEnd(const std::string& key) { return "<!--/report-section:" + key + "-->"; }

// Cuts out each closed occurrence of a section, markers included. The search resumes at the same
// index, because the text after the cut has moved there; a start without its end leaves the rest
// as it is.
std::string withoutSection(std::string page, const std::string& key) {
    const std::string start = sectionStart(key), end = sectionEnd(key);
    for (std::size_t at = page.find(start); at != std::string::npos; at = page.find(start, at)) {
        const std::size_t close = page.find(end, at + start.size());
        if (close == std::string::npos) break;
        page.erase(at, close + end.size() - at);
    }
    return page;
}

std::string withoutSections(std::string page, std::initializer_list<const char*> keys) {
    for (const char* key : keys) page = withoutSection(std::move(page), key);
    return page;
}

}  // namespace

std::shared_ptr<PdfReportGenerator> PdfReportGenerator::sharedGenerator() {
    static const std::shared_ptr<PdfReportGenerator> generator = [] {
        // Called first so that the static list of keys is built before the generator and so
        // destroyed after it.
        sectionKeys();
        return std::make_shared<PdfReportGenerator>();
    }();
    return generator;
}

const std::vector<std::string>& PdfReportGenerator::sectionKeys() {
    static const std::vector<std::string> keys{"documentHeader", "pageHeader", "pageContent", "pageFooter", "pageNumber"};
    return keys;
}

PdfReportGenerator::PdfReportGenerator() : renderingQueue_(NSOperationQueue::mainQueue()) {
    renderingQueue_->setName("Rendering Queue");
    renderingQueue_->setMaxConcurrentOperationCount(1);
}

std::shared_ptr<PdfReportGenerator> PdfReportGenerator::self() {
    return std::static_pointer_cast<PdfReportGenerator>(shared_from_this());
}

void PdfReportGenerator::enqueue(std::function<void(PdfReportGenerator&)> step) {
    // A queued step holds the generator weakly: it does not keep it alive, and does nothing if it
    // is gone by then.
    std::weak_ptr<PdfReportGenerator> weak = self();
    renderingQueue_->addOperation(NSBlockOperation::blockOperationWithBlock([weak, step = std::move(step)] {
        if (auto generator = weak.lock()) step(*generator);
    }));
}

// Starting ------------------------------------------------------------------------------------

void PdfReportGenerator::createReportWithName1(const std::string& name, const std::string& templateString,
                                               std::uint64_t itemsPerPage, std::uint64_t totalItems,
                                               std::int64_t pageOrientation,
                                               std::weak_ptr<PdfReportGeneratorDataSource> dataSource,
                                               std::weak_ptr<PdfReportGeneratorDelegate> delegate, NSError* error,
                                               double width) {
    // Refused before any member changes, so the running report is undisturbed. Errors found in
    // this method go to the caller's error, not to the delegate.
    if (isRendering()) {
        if (error) *error = NSError::withDescription(kErrorDomain, PdfReportError::Busy, kBusyMessage);
        return;
    }
    // A page of zero items could be committed without moving the offset on, and the report would
    // never reach its end.
    if (itemsPerPage == 0) {
        if (error)
            *error = NSError::withDescription(kErrorDomain, PdfReportError::NoItemsPerPage, "A report needs at least one item per page.");
        return;
    }
    NSError compileError;
    // Compiled before the PDF context is opened, so a broken template leaves nothing to close.
    auto compiled = MustacheTemplate::templateFromString(templateString, &compileError);
    if (!compiled) {
        if (error) *error = compileError;
        return;
    }
    dataSource_ = std::move(dataSource);
    delegate_ = std::move(delegate);
    template_ = std::move(compiled);

    // A finite width above 1000 wins over the orientation: 1400 gives 1400 by 1000, and 2600 is
    // held to 2000 by 1000. Otherwise orientation 0 gives 800 by 1000 and any other value 1000 by
    // 800.
    CGSize size = CGSizeMake(800, 1000);
    if (std::isfinite(width) && width > 1000) size = CGSizeMake(std::min(width, 2000.0), 1000);
    else if (pageOrientation != 0) size = CGSizeMake(1000, 800);
    currentReportData_ = std::make_shared<Bytes>();
    UIGraphicsBeginPDFContextToData(currentReportData_, CGRectMake(0, 0, size.width, size.height));

    // The first try is the most a page may take. A minimum equal to the count tried tells
    // searchPage() that a fit is final, so a full page that fits is accepted at once.
    currentMaxItemsSinglePage_ = currentMinItemsSinglePage_ = currentReportItemsPerPage_ = currentNumberOfItems_ = itemsPerPage;
    currentReportTotalItems_ = totalItems;
    currentSuccessSinglePage_ = false;
    remainingItems_ = 0;
    passes_ = 0;
    lastHeld_ = 0;
    // A page counter stands in for the layout, which laying out ahead reads.
    if (pageCounter_) {
        useWebViews();
    } else {
        // The section callbacks and renderPage() act only when this is set, so it must be empty
        // while pages are laid out ahead.
        webViews_ = nullptr;
        paging_ = std::make_shared<PdfReportAheadPaging>(host(), renderingQueue_);
    }
    // From here on failures reach the delegate, since the caller's error pointer may no longer be
    // valid when the step runs.
    enqueue([](PdfReportGenerator& generator) { generator.createPage(0); });
}

void PdfReportGenerator::createReportWithName(const std::string& name, const std::string& templateURLString,
                                              std::uint64_t itemsPerPage, std::uint64_t totalItems,
                                              std::int64_t pageOrientation,
                                              std::weak_ptr<PdfReportGeneratorDataSource> dataSource,
                                              std::weak_ptr<PdfReportGeneratorDelegate> delegate, NSError* error) {
    NSError readError;
    auto compiled = MustacheTemplate::templateFromContentsOfFile(templateURLString, &readError);
    if (!compiled) {
        if (error) *error = readError;
        return;
    }
    // Compiled again from its text by the common road; a file template has no width.
    std::ifstream file(templateURLString, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    createReportWithName1(name, text, itemsPerPage, totalItems, pageOrientation, std::move(dataSource), std::move(delegate),
                          error, 0);
}

// One page -------------------------------------------------------------------------------------

void PdfReportGenerator::createPage(std::uint64_t pageIndex) {
    if (!isRendering()) return;
    // The offset may pass the total, because a page that fits commits the count it tried: 250 rows
    // at 100 a page can end at 300. A total of zero closes the document without a page.
    if (remainingItems_ >= currentReportTotalItems_) {
        enqueue([](PdfReportGenerator& generator) { generator.closePdfContext(); });
        return;
    }
    // The argument counts from 0, the stored page from 1. So retryPage() passes the stored page
    // less one, and commitPage() passes it unchanged to reach the next page.
    currentReportPage_ = pageIndex + 1;
    paging_->layOutPage({{currentReportPage_, remainingItems_, currentNumberOfItems_}, lastHeld_, currentReportTotalItems_});
}

void PdfReportGenerator::renderPage() { internalRenderPage(); }

void PdfReportGenerator::internalRenderPage() {
    if (isRendering() && webViews_) webViews_->renderPage();
}

// Answers the names the template looks up: section names get this class's rendering block, other
// names go to the data source. Both receive the page, offset and count set at that moment, which
// renderSections() switches for each page.
Value PdfReportGenerator::valueForKey(const std::string& key) const {
    auto* generator = const_cast<PdfReportGenerator*>(this);
    const auto& sections = sectionKeys();
    if (std::find(sections.begin(), sections.end(), key) != sections.end())
        return generator->reportsGenerator(*generator, currentReportName_, key, currentReportPage_, remainingItems_,
                                           currentNumberOfItems_);
    if (auto source = dataSource_.lock())
        return source->reportsGenerator(*generator, currentReportName_, key, currentReportPage_, remainingItems_,
                                        currentNumberOfItems_);
    return Value();
}

Value PdfReportGenerator::reportsGenerator(PdfReportGenerator& generator, const std::string&, const std::string& withTag,
                                           std::uint64_t forPage, std::uint64_t, std::uint64_t) {
    // The block keeps a plain pointer, so the generator must outlive the rendering.
    PdfReportGenerator* owner = &generator;
    return Mustache::renderingObjectWithBlock(
        [owner, key = withTag, forPage](const MustacheTag& tag, const std::shared_ptr<MustacheContext>& context, bool* HTMLSafe,
                                        NSError* error) -> std::optional<std::string> {
            std::optional<std::string> text;
            // The page number gets no markers, so it is not cut out by itself but stays or goes
            // with the section around it.
            if (key == "pageNumber") {
                text = std::to_string(forPage);
            } else {
                if (key == "documentHeader" && forPage > 1) text = "";
                else text = tag.renderContentWithContext(context, HTMLSafe, error);
                if (!text) return std::nullopt;
                text = sectionStart(key) + *text + sectionEnd(key);
            }
            // Without this the engine would escape the text, and the markers that the cutting
            // looks for would be lost.
            if (HTMLSafe) *HTMLSafe = true;
            owner->renderedTags_[key] = *text;
            return text;
        });
}

std::optional<PdfReportPageSections> PdfReportGenerator::renderSections(const PdfReportPageKey& key, NSError* error) {
    // The template reads the page, offset and count from the generator while it renders.
    const auto page = std::exchange(currentReportPage_, key.page);
    const auto offset = std::exchange(remainingItems_, key.offset);
    const auto count = std::exchange(currentNumberOfItems_, key.count);
    renderedTags_.clear();
    NSError renderError;
    const std::optional<std::string> rendered = template_->renderObject(Value(shared_from_this()), &renderError);
    // Put back before the result is checked: a page rendered ahead must not move the page being
    // decided, even when its rendering fails.
    currentReportPage_ = page;
    remainingItems_ = offset;
    currentNumberOfItems_ = count;
    if (!rendered) {
        if (error) *error = renderError;
        return std::nullopt;
    }
    PdfReportPageSections sections;
    // Text outside the marked sections, such as styles, stays in all three documents. The document
    // header and page header share the first one.
    sections.header = withoutSections(*rendered, {"pageContent", "pageFooter"});
    sections.content = withoutSections(*rendered, {"documentHeader", "pageHeader", "pageFooter"});
    sections.footer = withoutSections(*rendered, {"documentHeader", "pageHeader", "pageContent"});
    sections.baseURL = PdfReportRenderHtmlOperation::baseURL();
    sections.pageRect = UIGraphicsGetPDFContextBounds();
    return sections;
}

void PdfReportGenerator::didFinishLoadingSection(std::int64_t sectionType, const UIViewPrintFormatterPtr& withPrintFormatter) {
    const std::optional<PdfReportSection> section = pdfReportSectionOfType(sectionType);
    // The exception leaves the method here, so the section read below is known to have a value.
    if (!section) NSException::raise("Invalid Section Type", "Section Type: " + std::to_string(sectionType) + " is invalid");
    if (webViews_) webViews_->sectionLoaded(*section, withPrintFormatter);
}

void PdfReportGenerator::didFailLoadingSection(std::int64_t, const NSError& error) {
    if (webViews_) webViews_->sectionFailed(error);
}

// Deciding the page --------------------------------------------------------------------------

void PdfReportGenerator::pageLaidOut(const PdfReportLaidOutPage& page) {
    if (!isRendering()) return;
    ++passes_;
    if (page.pages < 1) {
        fail(PdfReportError::noRoom());
        return;
    }
    // A placement says how many items end within the page, so the count can be read from it. With
    // a page count alone, it has to be found by trying.
    if (page.placement) placePage(page.pages, *page.placement, page.add);
    else searchPage(page.pages, page.add);
}

void PdfReportGenerator::pagingFailed(const NSError& error) { fail(error); }

void PdfReportGenerator::pageNeedsWebViews(const PdfReportPageKey& key) {
    if (!isRendering()) return;
    // The switch holds for the rest of the report. Nothing of this page has been committed, so it
    // starts again at the same offset.
    useWebViews();
    createPage(key.page - 1);
}

void PdfReportGenerator::useWebViews() {
    // The paging ended here may be the one calling; it holds a shared pointer to itself during
    // that call, so dropping ours does not destroy it under its own feet.
    endPaging();
    const std::weak_ptr<PdfReportRenderHtmlOperationDelegate> sectionDelegate = self();
    webViews_ = std::make_shared<PdfReportWebViewPaging>(host(), renderingQueue_, sectionDelegate, pageCounter_);
    paging_ = webViews_;
}

void PdfReportGenerator::endPaging() {
    if (paging_) paging_->end();
    paging_ = nullptr;
    webViews_ = nullptr;
}

// Halves the count until the items fit, then adds one at a time until they overflow, and steps
// back. With at most 100 and room for 30: 100, 50 and 25, which fits, then 26 up to 31, which
// overflows, then 30 again. That last fit equals the recorded minimum and is accepted.
void PdfReportGenerator::searchPage(int pages, const AddPage& addPage) {
    if (pages >= 2 && currentNumberOfItems_ > 1) {
        currentNumberOfItems_ = currentSuccessSinglePage_ ? currentNumberOfItems_ - 1 : currentNumberOfItems_ / 2;
        retryPage();
        return;
    }
    // An item that alone overflows a page goes on as many PDF pages as it takes.
    if (pages >= 2 || currentMinItemsSinglePage_ == currentNumberOfItems_) {
        addPage(std::nullopt);
        commitPage();
        return;
    }
    currentMinItemsSinglePage_ = currentNumberOfItems_;
    currentNumberOfItems_ += 1;
    currentSuccessSinglePage_ = true;
    retryPage();
}

void PdfReportGenerator::placePage(int pages, const PdfReportPlacement& placed, const AddPage& addPage) {
    const std::uint64_t tried = currentNumberOfItems_;
    std::uint64_t held = tried;
    if (placed.firstOverflows(pages)) {
        // The first item alone overflows: it goes on as many PDF pages as it takes.
        currentNumberOfItems_ = currentMinItemsSinglePage_ = 1;
        retryPage();
        return;
    }
    if (placed.cutsPage(pages)) {
        // The items that end within the page, from this layout, cut below the last of them.
        held = currentNumberOfItems_ = placed.fitting;
        // The cut leaves out the items below this height; they come first on the next page,
        // because only the fitting count is committed.
        addPage(placed.end);
        commitPage();
    } else if (pages < 2 && tried < currentMaxItemsSinglePage_ && tried != currentMinItemsSinglePage_ &&
               placed.laidOut == tried && remainingItems_ + tried < currentReportTotalItems_) {
        // A guess that fits with items left over: the page may hold more.
        currentNumberOfItems_ = currentMinItemsSinglePage_ = currentMaxItemsSinglePage_;
        // A guess of 34 that fits is laid out again with the full 100. The count then equals the
        // maximum, so this branch cannot be taken twice for a page.
        retryPage();
        return;
    } else {
        addPage(std::nullopt);
        commitPage();
    }
    // Set after commitPage(), which resets the count to the maximum; the guess below must replace
    // that value. This works because the next page is only queued, not yet started.
    lastHeld_ = held;
    // Rows of a grid are much alike: the next page is tried with a little more than this one
    // held, which shows where it overflows without laying out the most a page may take. A
    // count that showed it here, by a few, stays: the pages laid out ahead with it serve, and
    // so do the documents of their markup.
    const bool showedIt = tried > held && tried >= held + held / 16 + 1 && tried <= held + held / 4 + 2;
    // With 30 held, a try of 32 to 39 counts as close and stays, so 34 is used again; after a try
    // of 100 the next is 30 + 3 + 1 = 34.
    currentNumberOfItems_ = std::min(currentMaxItemsSinglePage_, showedIt ? tried : held + held / 8 + 1);
}

void PdfReportGenerator::retryPage() {
    const std::uint64_t retry = currentReportPage_ - 1;
    enqueue([retry](PdfReportGenerator& generator) { generator.createPage(retry); });
}

void PdfReportGenerator::commitPage() {
    // Callers must first set the count to what the page really holds: a larger one would skip
    // rows, a smaller one repeat them.
    remainingItems_ += currentNumberOfItems_;
    currentNumberOfItems_ = currentMinItemsSinglePage_ = currentMaxItemsSinglePage_;
    currentSuccessSinglePage_ = false;
    const std::uint64_t next = currentReportPage_;
    enqueue([next](PdfReportGenerator& generator) { generator.createPage(next); });
}

// Ending ---------------------------------------------------------------------------------------

void PdfReportGenerator::closePdfContext() {
    if (!isRendering()) return;
    // Ended before the paging, which keeps the recordings played into the last page until the PDF
    // has written it.
    UIGraphicsEndPDFContext();
    endPaging();
    // A local pointer holds the bytes and the members are emptied before the delegate is called,
    // so a report started from its callback cannot replace the data being delivered.
    const std::shared_ptr<Bytes> data = std::move(currentReportData_);
    currentReportData_ = nullptr;
    template_ = nullptr;
    if (auto delegate = delegate_.lock()) delegate->reportsGenerator(*this, *data);
}

// Ends the report as closePdfContext() does, in the same order, but drops the unfinished bytes and
// gives the delegate the error instead.
void PdfReportGenerator::fail(const NSError& error) {
    if (!isRendering()) return;
    UIGraphicsEndPDFContext();
    endPaging();
    currentReportData_ = nullptr;
    template_ = nullptr;
    if (auto delegate = delegate_.lock()) delegate->reportsGenerator(*this, error);
}
