#include "reports/pdf/PdfReportGenerator.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/NSException.h"
#include "platform/ui/UIGraphics.h"
#include "platform/ui/UIGraphicsPDF.h"
#include "reports/mustache/Mustache.h"
#include "reports/mustache/MustacheTag.h"
#include "reports/mustache/MustacheTemplate.h"
#include "platform/web/HTMLDocumentCache.h"
#include "reports/pdf/PdfReportFakeRenderer.h"
#include "reports/pdf/PdfReportPageRenderer.h"

namespace {

enum ErrorCode { Busy = 1, SectionTimeout = 2, NoItemsPerPage = 3, NoRoom = 4, NoLayout = 5 };

// Each rendered section is enclosed in comments naming it, so the page can be cut into its
// parts by what the template says, not by searching for the sections' texts (which the
// rows may hold too). Rendered values are escaped and cannot hold a comment.
std::string sectionStart(const std::string& key) { return "<!--report-section:" + key + "-->"; }
std::string sectionEnd(const std::string& key) { return "<!--/report-section:" + key + "-->"; }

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
    if (isRendering()) {
        if (error) *error = NSError::withDescription(kErrorDomain, Busy, kBusyMessage);
        return;
    }
    if (itemsPerPage == 0) {
        if (error) *error = NSError::withDescription(kErrorDomain, NoItemsPerPage, "A report needs at least one item per page.");
        return;
    }
    NSError compileError;
    auto compiled = MustacheTemplate::templateFromString(templateString, &compileError);
    if (!compiled) {
        if (error) *error = compileError;
        return;
    }
    dataSource_ = std::move(dataSource);
    delegate_ = std::move(delegate);
    template_ = std::move(compiled);

    CGSize size = CGSizeMake(800, 1000);
    if (std::isfinite(width) && width > 1000) size = CGSizeMake(std::min(width, 2000.0), 1000);
    else if (pageOrientation != 0) size = CGSizeMake(1000, 800);
    currentReportData_ = std::make_shared<Bytes>();
    UIGraphicsBeginPDFContextToData(currentReportData_, CGRectMake(0, 0, size.width, size.height));

    currentMaxItemsSinglePage_ = currentMinItemsSinglePage_ = currentReportItemsPerPage_ = currentNumberOfItems_ = itemsPerPage;
    currentReportTotalItems_ = totalItems;
    currentSuccessSinglePage_ = false;
    remainingItems_ = 0;
    passes_ = 0;
    ++report_;
    layingOutAhead_ = !pageCounter_;
    lastHeld_ = 0;
    layingOut_.clear();
    laidOut_.clear();
    awaited_.reset();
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
    if (remainingItems_ >= currentReportTotalItems_) {
        enqueue([](PdfReportGenerator& generator) { generator.closePdfContext(); });
        return;
    }
    currentReportPage_ = pageIndex + 1;
    if (layingOutAhead_) {
        const PageKey key{currentReportPage_, remainingItems_, currentNumberOfItems_};
        // Pages behind this one, and guesses that missed it, are never used.
        for (auto entry = laidOut_.begin(); entry != laidOut_.end();)
            if (entry->first.page < key.page || entry->first.offset < key.offset) {
                release(std::move(entry->second));
                entry = laidOut_.erase(entry);
            } else {
                ++entry;
            }
        NSError error;
        if (!layOutAhead(key, &error)) {
            fail(error);
            return;
        }
        // The next pages, guessed to hold as many items as the last one did; a few at first,
        // so that the pages after them find documents to serve again (HTMLDocumentCache). The
        // first page holds the document's header and fewer items: the guesses start from the
        // second.
        const std::uint64_t window = key.page < 3 ? 0 : std::min<std::uint64_t>(kPagesAhead, key.page - 1);
        for (std::uint64_t ahead = 1; lastHeld_ > 0 && ahead <= window; ++ahead) {
            const PageKey next{key.page + ahead, key.offset + ahead * lastHeld_, key.count};
            if (next.offset >= currentReportTotalItems_ || !layOutAhead(next, nullptr)) break;
        }
        if (laidOut_.count(key)) placeLaidOutPage(key);
        else awaited_ = key;
        return;
    }
    renderedTags_.clear();
    headerFormatter_ = contentFormatter_ = footerFormatter_ = nullptr;
    sectionError_.reset();

    NSError error;
    const std::optional<std::string> page = template_->renderObject(Value(shared_from_this()), &error);
    if (!page) {
        fail(error);
        return;
    }
    const std::string header = withoutSections(*page, {"pageContent", "pageFooter"});
    contentDocument_ = withoutSections(*page, {"documentHeader", "pageHeader", "pageFooter"});
    const std::string footer = withoutSections(*page, {"documentHeader", "pageHeader", "pageContent"});

    headerOperation_ = std::make_shared<PdfReportRenderHtmlOperation>(header, 0);
    contentOperation_ = std::make_shared<PdfReportRenderHtmlOperation>(contentDocument_, 1);
    footerOperation_ = std::make_shared<PdfReportRenderHtmlOperation>(footer, 2);
    const std::shared_ptr<PdfReportGenerator> generator = self();
    for (const auto& operation : {headerOperation_, contentOperation_, footerOperation_}) operation->setDelegate(generator);
    std::weak_ptr<PdfReportGenerator> weak = generator;
    auto render = NSBlockOperation::blockOperationWithBlock([weak] {
        if (auto generator = weak.lock()) generator->renderPage();
    });
    renderingQueue_->addOperations({headerOperation_, contentOperation_, footerOperation_, render}, false);
}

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
    PdfReportGenerator* owner = &generator;
    return Mustache::renderingObjectWithBlock(
        [owner, key = withTag, forPage](const MustacheTag& tag, const std::shared_ptr<MustacheContext>& context, bool* HTMLSafe,
                                        NSError* error) -> std::optional<std::string> {
            std::optional<std::string> text;
            if (key == "pageNumber") {
                text = std::to_string(forPage);
            } else {
                if (key == "documentHeader" && forPage > 1) text = "";
                else text = tag.renderContentWithContext(context, HTMLSafe, error);
                if (!text) return std::nullopt;
                text = sectionStart(key) + *text + sectionEnd(key);
            }
            if (HTMLSafe) *HTMLSafe = true;
            owner->renderedTags_[key] = *text;
            return text;
        });
}

void PdfReportGenerator::didFinishLoadingSection(std::int64_t sectionType, const UIViewPrintFormatterPtr& withPrintFormatter) {
    switch (sectionType) {
    case 0: headerFormatter_ = withPrintFormatter; break;
    case 1: contentFormatter_ = withPrintFormatter; break;
    case 2: footerFormatter_ = withPrintFormatter; break;
    default: NSException::raise("Invalid Section Type", "Section Type: " + std::to_string(sectionType) + " is invalid");
    }
}

void PdfReportGenerator::didFailLoadingSection(std::int64_t, const NSError& error) {
    if (!sectionError_) sectionError_ = error;
}

void PdfReportGenerator::renderPage() { internalRenderPage(); }

void PdfReportGenerator::internalRenderPage() {
    if (!isRendering()) return;
    ++passes_;
    if (sectionError_) {
        fail(*sectionError_);
        return;
    }
    if (!headerFormatter_ || !contentFormatter_ || !footerFormatter_) {
        fail(NSError::withDescription(kErrorDomain, NoLayout, "A page of the report could not be laid out."));
        return;
    }
    PdfReportFakeRenderer headerMeasure;
    headerMeasure.addPrintFormatter(headerFormatter_, 0);
    const double headerHeight = double(headerMeasure.contentHeight());
    PdfReportFakeRenderer footerMeasure;
    footerMeasure.addPrintFormatter(footerFormatter_, 0);
    const double footerHeight = double(footerMeasure.contentHeight());
    PdfReportPageRenderer renderer(headerFormatter_, headerHeight, contentFormatter_, footerFormatter_, footerHeight);
    const int pages = pageCounter_ ? pageCounter_(renderer, contentDocument_) : renderer.numberOfPages();
    if (pages < 1) {
        fail(NSError::withDescription(kErrorDomain, NoRoom, "The page header and footer leave no room for the rows."));
        return;
    }

    // Placement reads the real layout, which a page counter stands in for.
    const std::optional<PdfReportPlacement> placed =
        pageCounter_ ? std::nullopt : PdfReportPlacement::of(*contentFormatter_, kItemClass);
    if (!placed) {
        searchPage(renderer, pages);
        return;
    }
    contentFormatter_->setRepeatedHeadHeight(placed->head);
    placePage(pages, *placed, [&](std::optional<double> cutBelow) {
        played_.clear();
        if (cutBelow) {
            const double room = contentFormatter_->rectForPageAtIndex(contentFormatter_->startPage()).size.height;
            contentFormatter_->setPerPageContentInsets(UIEdgeInsetsMake(0, 0, std::max(0.0, room - *cutBelow), 0));
            contentFormatter_->setCutsBetweenLines(false);
            renderer.addPagesToPdfContext(1);
        } else {
            renderer.addPagesToPdfContext();
        }
    });
}

void PdfReportGenerator::searchPage(PdfReportPageRenderer& renderer, int pages) {
    if (pages >= 2 && currentNumberOfItems_ > 1) {
        currentNumberOfItems_ = currentSuccessSinglePage_ ? currentNumberOfItems_ - 1 : currentNumberOfItems_ / 2;
        retryPage();
        return;
    }
    // An item that alone overflows a page goes on as many PDF pages as it takes.
    if (pages >= 2 || currentMinItemsSinglePage_ == currentNumberOfItems_) {
        played_.clear();
        renderer.addPagesToPdfContext();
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
        addPage(placed.end);
        commitPage();
    } else if (pages < 2 && tried < currentMaxItemsSinglePage_ && tried != currentMinItemsSinglePage_ &&
               placed.laidOut == tried && remainingItems_ + tried < currentReportTotalItems_) {
        // A guess that fits with items left over: the page may hold more.
        currentNumberOfItems_ = currentMinItemsSinglePage_ = currentMaxItemsSinglePage_;
        retryPage();
        return;
    } else {
        addPage(std::nullopt);
        commitPage();
    }
    lastHeld_ = held;
    // Rows of a grid are much alike: the next page is tried with a little more than this one
    // held, which shows where it overflows without laying out the most a page may take. A
    // count that showed it here, by a few, stays: the pages laid out ahead with it serve, and
    // so do the documents of their markup.
    const bool showedIt = tried > held && tried >= held + held / 16 + 1 && tried <= held + held / 4 + 2;
    currentNumberOfItems_ = std::min(currentMaxItemsSinglePage_, showedIt ? tried : held + held / 8 + 1);
}

void PdfReportGenerator::retryPage() {
    const std::uint64_t retry = currentReportPage_ - 1;
    enqueue([retry](PdfReportGenerator& generator) { generator.createPage(retry); });
}

void PdfReportGenerator::commitPage() {
    remainingItems_ += currentNumberOfItems_;
    currentNumberOfItems_ = currentMinItemsSinglePage_ = currentMaxItemsSinglePage_;
    currentSuccessSinglePage_ = false;
    const std::uint64_t next = currentReportPage_;
    enqueue([next](PdfReportGenerator& generator) { generator.createPage(next); });
}

// Laying out ahead ----------------------------------------------------------------------------

std::optional<PdfReportPageSections> PdfReportGenerator::renderSections(const PageKey& key, NSError* error) {
    // The template reads the page, offset and count from the generator while it renders.
    const auto page = std::exchange(currentReportPage_, key.page);
    const auto offset = std::exchange(remainingItems_, key.offset);
    const auto count = std::exchange(currentNumberOfItems_, key.count);
    renderedTags_.clear();
    NSError renderError;
    const std::optional<std::string> rendered = template_->renderObject(Value(shared_from_this()), &renderError);
    currentReportPage_ = page;
    remainingItems_ = offset;
    currentNumberOfItems_ = count;
    if (!rendered) {
        if (error) *error = renderError;
        return std::nullopt;
    }
    PdfReportPageSections sections;
    sections.header = withoutSections(*rendered, {"pageContent", "pageFooter"});
    sections.content = withoutSections(*rendered, {"documentHeader", "pageHeader", "pageFooter"});
    sections.footer = withoutSections(*rendered, {"documentHeader", "pageHeader", "pageContent"});
    sections.baseURL = PdfReportRenderHtmlOperation::baseURL();
    sections.pageRect = UIGraphicsGetPDFContextBounds();
    return sections;
}

bool PdfReportGenerator::layOutAhead(const PageKey& key, NSError* error) {
    if (laidOut_.count(key) || layingOut_.count(key)) return true;
    std::optional<PdfReportPageSections> sections = renderSections(key, error);
    if (!sections) return false;
    layingOut_.insert(key);
    std::weak_ptr<PdfReportGenerator> weak = self();
    DispatchQueue::global()->async([weak, report = report_, key, sections = std::move(*sections)] {
        auto layout = std::make_shared<const PdfReportPageLayout>(PdfReportPageLayout::make(sections, kItemClass));
        DispatchQueue::main()->async([weak, report, key, layout = std::move(layout)]() mutable {
            if (auto generator = weak.lock()) generator->pageLaidOut(report, key, std::move(layout));
        });
    });
    return true;
}

void PdfReportGenerator::pageLaidOut(std::uint64_t report, const PageKey& key, std::shared_ptr<const PdfReportPageLayout> layout) {
    if (report != report_ || !isRendering() || !layingOutAhead_) {
        release(std::move(layout));
        return;
    }
    layingOut_.erase(key);
    if (key.page < currentReportPage_ || key.offset < remainingItems_) {
        release(std::move(layout));
        return;
    }
    laidOut_[key] = std::move(layout);
    if (awaited_ == key) {
        awaited_.reset();
        enqueue([key](PdfReportGenerator& generator) { generator.placeLaidOutPage(key); });
    }
}

void PdfReportGenerator::placeLaidOutPage(const PageKey& key) {
    if (!isRendering() || !layingOutAhead_) return;
    const auto found = laidOut_.find(key);
    if (found == laidOut_.end()) return;
    std::shared_ptr<const PdfReportPageLayout> layout = std::move(found->second);
    laidOut_.erase(found);
    addLaidOutPage(key, *layout);
    release(std::move(layout));
}

void PdfReportGenerator::release(std::shared_ptr<const PdfReportPageLayout> layout) {
    // Freeing a page's documents costs about a third of what drawing the page costs here:
    // another thread does it.
    if (layout) DispatchQueue::global()->async([layout = std::move(layout)]() mutable { layout.reset(); });
}

void PdfReportGenerator::addLaidOutPage(const PageKey& key, const PdfReportPageLayout& layout) {
    if (!layout.laidOut || (layout.pages >= 1 && !layout.placement)) {
        stopLayingOutAhead();
        createPage(key.page - 1);
        return;
    }
    ++passes_;
    if (layout.pages < 1) {
        fail(NSError::withDescription(kErrorDomain, NoRoom, "The page header and footer leave no room for the rows."));
        return;
    }
    // The layout cut the page where the placement says, and drew its PDF pages.
    placePage(layout.pages, *layout.placement, [&](std::optional<double>) {
        for (const std::shared_ptr<RecordedDrawing>& page : layout.recorded) {
            UIGraphicsBeginPDFPage();
            // Beginning a page wrote the one before: its recording is done with.
            played_.clear();
            if (CGContext* context = UIGraphicsGetCurrentContext()) page->playInto(*context);
            played_.push_back(page);
        }
    });
}

void PdfReportGenerator::stopLayingOutAhead() {
    layingOutAhead_ = false;
    // The documents kept for the pages to come are done with.
    HTMLDocumentCache::clear();
    // What is still being laid out belongs to no report now.
    ++report_;
    layingOut_.clear();
    for (auto& [key, layout] : laidOut_) release(std::move(layout));
    laidOut_.clear();
    awaited_.reset();
}

// Ending ---------------------------------------------------------------------------------------

void PdfReportGenerator::closePdfContext() {
    if (!isRendering()) return;
    UIGraphicsEndPDFContext();
    played_.clear();
    stopLayingOutAhead();
    const std::shared_ptr<Bytes> data = std::move(currentReportData_);
    currentReportData_ = nullptr;
    template_ = nullptr;
    headerFormatter_ = contentFormatter_ = footerFormatter_ = nullptr;
    if (auto delegate = delegate_.lock()) delegate->reportsGenerator(*this, *data);
}

void PdfReportGenerator::fail(const NSError& error) {
    if (!isRendering()) return;
    UIGraphicsEndPDFContext();
    played_.clear();
    stopLayingOutAhead();
    currentReportData_ = nullptr;
    template_ = nullptr;
    headerFormatter_ = contentFormatter_ = footerFormatter_ = nullptr;
    if (auto delegate = delegate_.lock()) delegate->reportsGenerator(*this, error);
}
