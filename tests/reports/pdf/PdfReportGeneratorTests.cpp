#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "platform/foundation/Clock.h"
#include "platform/foundation/NSException.h"
#include "platform/ui/UIGraphicsPDF.h"
#include "platform/web/HTMLDocument.h"
#include "reports/pdf/PdfReportFakeRenderer.h"
#include "reports/pdf/PdfReportGenerator.h"
#include "reports/pdf/PdfReportPageRenderer.h"
#include "tests/reports/pdf/ReportTesting.h"
#include "tests/support/CommandOutput.h"
#include "tests/support/RunLoopTesting.h"

namespace {

const char* const kItemsTemplate =
    "<body style='margin:0'>{{#documentHeader}}<h1>{{title}}</h1>{{/documentHeader}}"
    "{{#pageHeader}}<p>Head of the page</p>{{/pageHeader}}"
    "{{#pageContent}}{{#items}}<div class=\"item\" style=\"height:{{height}}px\">{{name}}</div>{{/items}}{{/pageContent}}"
    "{{#pageFooter}}<p>Page {{pageNumber}}</p>{{/pageFooter}}</body>";

// Items named "Item n", each `height` points tall; remembers every request for items.
class ItemSource final : public PdfReportGeneratorDataSource {
public:
    ItemSource(std::uint64_t total, int height = 10) : total_(total), height_(height) {}
    Value reportsGenerator(PdfReportGenerator&, const std::string& report, const std::string& tag, std::uint64_t page,
                           std::uint64_t offset, std::uint64_t count) override {
        if (tag == "title") return Value("Orders");
        if (tag != "items") return Value();
        requests.push_back({page, offset, count});
        Array items;
        for (std::uint64_t i = offset; i < std::min(offset + count, total_); ++i)
            items.push_back(Value::dictionary({{"name", Value(names.empty() ? "Item " + std::to_string(i) : names.at(i))},
                                               {"height", Value(heights.empty() ? height_ : heights.at(i))}}));
        return Value(std::move(items));
    }
    struct Request {
        std::uint64_t page, offset, count;
    };
    std::vector<Request> requests;
    std::vector<std::string> names;
    // Heights item by item, when they differ.
    std::vector<int> heights;

private:
    std::uint64_t total_;
    int height_;
};

struct ReportRun {
    std::shared_ptr<PdfReportGenerator> generator = std::make_shared<PdfReportGenerator>();
    std::shared_ptr<ItemSource> source;
    std::shared_ptr<FinishedReport> finished = std::make_shared<FinishedReport>();
    NSError error;

    ReportRun(std::uint64_t total, std::uint64_t perPage, int height = 10) : source(std::make_shared<ItemSource>(total, height)) { (void)perPage; }
    void start(std::uint64_t total, std::uint64_t perPage, std::int64_t orientation = 1, double width = 0,
               const std::string& page = kItemsTemplate) {
        generator->createReportWithName1("ignored", page, perPage, total, orientation, source, finished, &error, width);
    }
    bool finish() { return runUntil([&] { return finished->done(); }); }
};

// How many items the fake measure sees in the content document.
int itemsIn(const std::string& content) { return occurrences(content, "class=\"item\""); }

TEST(PageSearch, TriedCounts) {
    struct Case {
        std::uint64_t total;
        int fit;
        std::vector<int> rendered;  // items on the content document, attempt after attempt
        int pages;
    };
    std::vector<int> sixty{100, 50};
    for (int n = 51; n <= 61; ++n) sixty.push_back(n);
    sixty.push_back(60);                    // commit of page 1
    sixty.insert(sixty.end(), {70, 50});    // page 2 from 100: the 70 left do not fit
    for (int n = 51; n <= 61; ++n) sixty.push_back(n);
    sixty.push_back(60);                    // commit of page 2
    sixty.push_back(10);                    // page 3: the last 10
    const Case cases[] = {
        {130, 100, {100, 30}, 2},
        {130, 60, sixty, 3},
        {0, 100, {}, 0},
    };
    for (const Case& c : cases) {
        // Items one point tall: whatever the fake says, the pages drawn hold them.
        ReportRun run(c.total, 100, 1);
        std::vector<int> rendered;
        run.generator->setPageCounter([&](PdfReportPageRenderer&, const std::string& content) {
            rendered.push_back(itemsIn(content));
            return rendered.back() > c.fit ? 2 : 1;
        });
        run.start(c.total, 100);
        ASSERT_TRUE(run.finish());
        ASSERT_TRUE(run.finished->pdf) << c.fit;
        EXPECT_EQ(rendered, c.rendered) << c.total << " items, " << c.fit << " fit";
        EXPECT_EQ(run.generator->passes(), c.rendered.size());
        TemporaryDirectory folder;
        const std::string path = writePDF(*run.finished->pdf, folder);
        EXPECT_EQ(commandOutput("qpdf --show-npages '" + path + "'"), std::to_string(c.pages) + "\n");
        EXPECT_FALSE(run.generator->isRendering());
    }
    // Page 2 of the 60 case asked for 100 items from offset 60.
    ReportRun run(130, 100);
    run.generator->setPageCounter([](PdfReportPageRenderer&, const std::string& content) { return itemsIn(content) > 60 ? 2 : 1; });
    run.start(130, 100);
    ASSERT_TRUE(run.finish());
    auto second = std::find_if(run.source->requests.begin(), run.source->requests.end(), [](auto& r) { return r.page == 2; });
    ASSERT_NE(second, run.source->requests.end());
    EXPECT_EQ(second->offset, 60u);
    EXPECT_EQ(second->count, 100u);
}

// A template that marks its items is placed from one layout a page: the items tried that end
// within the page stay on it, cut below the last of them, and the rest start the next page.
// Every item shows once, whole, on one page; the search would have laid out each page a dozen
// times.
TEST(PagePlacement, MarkedItemsTakeOneLayoutAPageAndShowOnceEach) {
    std::string marked = kItemsTemplate;
    marked = std::regex_replace(marked, std::regex("class=\"item\""), "class=\"reportItem\"");
    struct Case {
        std::uint64_t total;
        int height;
        std::vector<int> tallItems;  // items 30 times as tall
    };
    for (const Case& c : {Case{300, 10, {}}, Case{250, 13, {7, 8, 120}}, Case{40, 10, {}}}) {
        SCOPED_TRACE(c.total);
        ReportRun run(c.total, 100, c.height);
        for (std::uint64_t i = 0; i < c.total; ++i) {
            const bool tall = std::find(c.tallItems.begin(), c.tallItems.end(), int(i)) != c.tallItems.end();
            run.source->names.push_back("Item " + std::to_string(i));
            run.source->heights.push_back(tall ? 30 * c.height : c.height);
        }
        run.start(c.total, 100, 1, 0, marked);
        ASSERT_TRUE(run.finish());
        ASSERT_TRUE(run.finished->pdf);
        TemporaryDirectory folder;
        const std::vector<std::string> pages = pdfPages(writePDF(*run.finished->pdf, folder));
        ASSERT_GE(pages.size(), 1u);
        // One layout a page, and one more where a guess fell short of a page of tall items.
        EXPECT_LE(run.generator->passes(), pages.size() + c.tallItems.size());
        std::uint64_t next = 0;
        for (std::size_t number = 0; number < pages.size(); ++number) {
            EXPECT_EQ(occurrences(pages[number], "Head of the page"), 1) << "page " << number + 1;
            // The page's items in order, from where the last page ended.
            std::uint64_t first = next;
            while (next < c.total && occurrences(pages[number], "Item " + std::to_string(next) + "\n") == 1)
                ++next;
            EXPECT_GT(next, first) << "page " << number + 1 << " holds no item:\n" << pages[number];
        }
        EXPECT_EQ(next, c.total) << "every item once, in order";
        std::string all;
        for (const std::string& text : pages) all += text;
        EXPECT_EQ(occurrences(all, "Item "), int(c.total)) << "no item twice";
    }
}

// Pages of a template that marks its items are laid out ahead on other threads, guessing each
// page holds what the last one did; a section with an image goes through the web views, one
// page after another. Both must make the same pages, also where the guesses miss: rows that
// change height, tall rows, a last page that is short.
TEST(PagePlacement, PagesLaidOutAheadAreThePagesTheWebViewsMake) {
    std::string marked = std::regex_replace(std::string(kItemsTemplate), std::regex("class=\"item\""), "class=\"reportItem\"");
    // An image that loads nothing takes no room, but only the web views load images.
    const std::string withImage = std::regex_replace(marked, std::regex("Head of the page"), "Head of the page<img src=\"none.png\">");
    std::vector<int> heights;
    for (int i = 0; i < 700; ++i) heights.push_back(i % 97 == 5 ? 300 : i < 200 ? 10 : i < 400 ? 17 : 12);
    auto pagesOf = [&](const std::string& page) {
        ReportRun run(heights.size(), 100);
        run.source->heights = heights;
        for (std::size_t i = 0; i < heights.size(); ++i) run.source->names.push_back("Item " + std::to_string(i));
        run.start(heights.size(), 100, 1, 0, page);
        EXPECT_TRUE(run.finish());
        TemporaryDirectory folder;
        return run.finished->pdf ? pdfPages(writePDF(*run.finished->pdf, folder)) : std::vector<std::string>{};
    };
    const std::vector<std::string> ahead = pagesOf(marked), oneByOne = pagesOf(withImage);
    ASSERT_GT(ahead.size(), 10u);
    ASSERT_EQ(ahead.size(), oneByOne.size());
    for (std::size_t i = 0; i < ahead.size(); ++i) EXPECT_EQ(ahead[i], oneByOne[i]) << "page " << i + 1;

    // A header that leaves no room ends the report with the reason, laid out ahead too.
    ReportRun run(5, 100);
    run.start(5, 100, 1, 0, std::regex_replace(marked, std::regex("<p>Head of the page</p>"), "<div style=\"height:2000px\"></div>"));
    ASSERT_TRUE(run.finish());
    ASSERT_TRUE(run.finished->error);
    EXPECT_EQ(run.finished->error->localizedDescription(), "The page header and footer leave no room for the rows.");
    EXPECT_FALSE(run.generator->isRendering());
}

// Pages are laid out ahead from guesses of where they start and how many items they try. The
// first page holds the document's header, and fewer items: guessed from it, the next pages
// started too early and were laid out for nothing, and a count that changed by one with each
// page's fill missed the pages laid out with the one before. Items alike, each page is laid
// out once, and all but the first two try the same count.
TEST(PagePlacement, EveryPageIsLaidOutOnceWhenItemsAreAlike) {
    const std::string marked = std::regex_replace(std::string(kItemsTemplate), std::regex("class=\"item\""), "class=\"reportItem\"");
    const std::string tallTitle = std::regex_replace(marked, std::regex("<h1>"), "<h1 style=\"height:95px\">");
    for (const std::string& page : {marked, tallTitle}) {
        ReportRun run(3000, 100, 13);
        run.start(3000, 100, 0, 0, page);
        ASSERT_TRUE(run.finish());
        ASSERT_TRUE(run.finished->pdf);
        TemporaryDirectory folder;
        const std::size_t pages = pdfPages(writePDF(*run.finished->pdf, folder)).size();
        ASSERT_GT(pages, 20u);
        std::vector<std::uint64_t> counts;
        for (const auto& request : run.source->requests)
            if (request.page > 2) counts.push_back(request.count);
        // A guess past the last page may be laid out besides.
        EXPECT_LE(run.source->requests.size(), pages + 1);
        ASSERT_FALSE(counts.empty());
        EXPECT_EQ(std::count(counts.begin(), counts.end(), counts.front()), std::ptrdiff_t(counts.size()));
    }
}

TEST(PageSearch, PageSizesFollowTheWidthAndOrientation) {
    struct Case {
        double width;
        std::int64_t orientation;
        const char* size;
    };
    for (const Case& c : {Case{1500, 1, "1500 x 1000"}, Case{2500, 1, "2000 x 1000"}, Case{900, 1, "1000 x 800"},
                          Case{900, 0, "800 x 1000"}}) {
        ReportRun run(1, 100);
        run.start(1, 100, c.orientation, c.width);
        ASSERT_TRUE(run.finish());
        ASSERT_TRUE(run.finished->pdf);
        TemporaryDirectory folder;
        const std::string info = commandOutput("pdfinfo '" + writePDF(*run.finished->pdf, folder) + "'");
        EXPECT_TRUE(std::regex_search(info, std::regex(std::string("Page size:\\s+") + c.size + " pts"))) << c.width << "\n" << info;
    }
}

// One item taller than a page goes alone over as many PDF pages as it takes; every one of
// them has the page header, and the document header shows on the first only.
TEST(PageSearch, AnItemTallerThanAPageSpreadsOverPagesUnderTheHeader) {
    ReportRun run(3, 100, 10);
    run.source->names = {"First", "Second", "Third"};
    std::string page = kItemsTemplate;
    // The second item is 2,000 points tall.
    page = std::regex_replace(page, std::regex("height:\\{\\{height\\}\\}px"), "height:{{height}}px{{#tall}};height:2000px{{/tall}}");
    auto source = std::make_shared<ItemSource>(3, 10);
    run.source = source;
    class TallSecond final : public PdfReportGeneratorDataSource {
    public:
        explicit TallSecond(std::shared_ptr<ItemSource> inner) : inner_(std::move(inner)) {}
        Value reportsGenerator(PdfReportGenerator& g, const std::string& r, const std::string& tag, std::uint64_t page,
                               std::uint64_t offset, std::uint64_t count) override {
            Value value = inner_->reportsGenerator(g, r, tag, page, offset, count);
            if (tag != "items") return value;
            Array items = value.asArray();
            for (std::size_t i = 0; i < items.size(); ++i) {
                Dictionary item = items[i].asDictionary();
                item.set("name", Value(std::vector<std::string>{"First", "Second", "Third"}.at(offset + i)));
                if (offset + i == 1) item.set("tall", Value(true));
                items[i] = Value(item);
            }
            return Value(items);
        }

    private:
        std::shared_ptr<ItemSource> inner_;
    };
    auto tall = std::make_shared<TallSecond>(source);
    run.generator->createReportWithName1("", page, 100, 3, 0, tall, run.finished, &run.error, 0);
    ASSERT_TRUE(run.finish());
    ASSERT_TRUE(run.finished->pdf);
    TemporaryDirectory folder;
    const std::vector<std::string> pages = pdfPages(writePDF(*run.finished->pdf, folder));
    ASSERT_GE(pages.size(), 4u);  // First; Second over at least two; Third
    for (const std::string& text : pages) EXPECT_EQ(occurrences(text, "Head of the page"), 1) << text;
    EXPECT_EQ(occurrences(pages.front(), "Orders"), 1);
    for (std::size_t i = 1; i < pages.size(); ++i) EXPECT_EQ(occurrences(pages[i], "Orders"), 0);
    EXPECT_NE(pages.front().find("First"), std::string::npos);
    EXPECT_NE(pages.back().find("Third"), std::string::npos);
    EXPECT_NE(pages.back().find("Page 3"), std::string::npos) << "report pages count from 1";
}

// Sections are cut out by what the template says: rows that read like the page header or the
// page number stay in the content.
TEST(PageSearch, RowsEqualToTheHeaderOrThePageNumberSurvive) {
    const std::string page =
        "<body style='margin:0'>{{#pageHeader}}{{title}}{{/pageHeader}}"
        "{{#pageContent}}{{#items}}<div class=\"item\">{{name}}</div>{{/items}}{{/pageContent}}"
        "{{#pageFooter}}{{pageNumber}}{{/pageFooter}}</body>";
    ReportRun run(4, 2);
    run.source->names = {"Orders", "a", "2", "b"};
    run.start(4, 2, 1, 0, page);
    ASSERT_TRUE(run.finish());
    ASSERT_TRUE(run.finished->pdf);
    TemporaryDirectory folder;
    const std::vector<std::string> pages = pdfPages(writePDF(*run.finished->pdf, folder));
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(occurrences(pages[0], "Orders"), 2) << pages[0];
    EXPECT_EQ(std::count(pages[1].begin(), pages[1].end(), '2'), 2) << pages[1];
}

TEST(PageSearch, ReportsThatCannotStartOrBeLaidOutEndWithAnError) {
    {  // A template that does not compile starts nothing.
        ReportRun run(5, 100);
        run.start(5, 100, 1, 0, "{{#items}}");
        EXPECT_EQ(run.error.domain(), "MustacheErrorDomain");
        EXPECT_FALSE(run.generator->isRendering());
    }
    {  // No items per page could ever fit.
        ReportRun run(5, 0);
        run.start(5, 0);
        EXPECT_EQ(run.error.localizedDescription(), "A report needs at least one item per page.");
        EXPECT_FALSE(run.generator->isRendering());
    }
    {  // A second report while one renders is refused in words; the first goes on.
        ReportRun run(5, 100);
        run.start(5, 100);
        auto second = std::make_shared<FinishedReport>();
        NSError busy;
        run.generator->createReportWithName1("", kItemsTemplate, 100, 5, 1, run.source, second, &busy, 0);
        EXPECT_EQ(busy.localizedDescription(), "A report is already being generated.");
        ASSERT_TRUE(run.finish());
        EXPECT_TRUE(run.finished->pdf);
        EXPECT_FALSE(second->done());
    }
    {  // Header and footer leaving no room: the report ends with the error and no document.
        ReportRun run(5, 100);
        run.generator->setPageCounter([](PdfReportPageRenderer&, const std::string&) { return 0; });
        run.start(5, 100);
        ASSERT_TRUE(run.finish());
        EXPECT_FALSE(run.finished->pdf);
        ASSERT_TRUE(run.finished->error);
        EXPECT_EQ(run.finished->error->localizedDescription(), "The page header and footer leave no room for the rows.");
        EXPECT_FALSE(run.generator->isRendering());
        EXPECT_EQ(UIGraphicsGetPDFContextBounds(), CGRectZero) << "the PDF context is closed";
    }
}

TEST(PdfReportGenerator, RefusesASectionTypeItDoesNotKnow) {
    PdfReportGenerator generator;
    try {
        generator.didFinishLoadingSection(3, nullptr);
        FAIL() << "no exception";
    } catch (const NSException& exception) {
        EXPECT_EQ(exception.name(), "Invalid Section Type");
        EXPECT_EQ(exception.reason(), "Section Type: 3 is invalid");
    }
}

TEST(PdfReportRenderers, MeasureSectionsAndKeepTwentyPointsOfMargin) {
    UIGraphicsBeginPDFContextToData(std::make_shared<Bytes>(), CGRectMake(0, 0, 800, 1000));
    auto document = std::make_shared<HTMLDocument>("<body style='margin:0'><div style='height:300px'></div></body>", std::nullopt);
    PdfReportFakeRenderer measure;
    measure.addPrintFormatter(std::make_shared<UIViewPrintFormatter>(document), 0);
    EXPECT_EQ(measure.contentHeight(), 320u);
    PdfReportPageRenderer page;
    EXPECT_EQ(page.printableRect(), CGRectMake(20, 20, 760, 960));
    UIGraphicsEndPDFContext();
}

TEST(PdfReportRenderHtmlOperation, ASectionThatNeverLoadsFailsInsteadOfHoldingTheQueue) {
    class Listener final : public PdfReportRenderHtmlOperationDelegate {
    public:
        void didFinishLoadingSection(std::int64_t, const UIViewPrintFormatterPtr&) override { finished = true; }
        void didFailLoadingSection(std::int64_t type, const NSError& error) override { failedType = type; }
        bool finished = false;
        std::int64_t failedType = -1;
    };
    auto listener = std::make_shared<Listener>();
    auto operation = std::make_shared<PdfReportRenderHtmlOperation>("<p>never shown</p>", 2);
    operation->setDelegate(listener);
    TimeScale::setFactor(0.001);
    operation->start();
    EXPECT_TRUE(operation->isExecuting());
    operation->renderingWebView()->stopLoading();
    EXPECT_TRUE(runUntil([&] { return operation->isFinished(); }));
    TimeScale::setFactor(1);
    EXPECT_FALSE(operation->isExecuting());
    EXPECT_FALSE(listener->finished);
    EXPECT_EQ(listener->failedType, 2);
}

}  // namespace
