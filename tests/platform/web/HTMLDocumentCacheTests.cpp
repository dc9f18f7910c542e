// Pages alike but for their cells' texts get a document made before, with the new texts; it
// lays out and draws as a document made fresh from the page would.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/CGContext.h"
#include "platform/web/HTMLDocument.h"
#include "platform/web/HTMLDocumentCache.h"

namespace {

const NSURL kCachedPage = *NSURL::URLWithString("http://host/report.html");

std::string rowsPage(const std::vector<std::string>& cells) {
    std::string html = "<body style='margin:0;font:12px sans-serif'><table><tr><th style=\"width:80px;\">\r\nName \r\n</th></tr>";
    for (const std::string& cell : cells) html += "<tr class=\"reportItem\"><td>" + cell + "</td></tr>";
    return html + "</table><div>page footer</div></body>";
}

Bitmap drawnWhole(HTMLDocument& document) {
    const CGSize size = document.layout(300, 400);
    Bitmap bitmap(300, int(size.height) + 1);
    CGContext context(bitmap);
    context.setFillColor({1, 1, 1, 1});
    context.fillRect(CGRectMake(0, 0, 300, size.height + 1));
    document.draw(context, CGRectMake(0, 0, 300, size.height + 1));
    return bitmap;
}

TEST(HTMLDocumentCache, SplitsAPageIntoItsMarkupAndTheTextsOfItsCells) {
    const auto split = HTMLDocumentCache::split("<table><tr><TH class='x>y'>\r\nHead \r\n</th><td>a &amp; b&lt;c&gt; &quot;&apos;&#39;&#123;&#125;</td>"
                                                "<td></td><td>x<b>bold</b></td></tr></table>");
    ASSERT_TRUE(split);
    EXPECT_EQ(split->texts, (std::vector<std::string>{"\nHead \n", "a & b<c> \"''{}"}));
    // Cells of other kinds stay in the markup: empty ones, and those holding elements.
    EXPECT_NE(split->skeleton.find("<td></td><td>x<b>bold</b></td>"), std::string::npos) << split->skeleton;
    // A reference the split does not read leaves the page to be parsed anew.
    EXPECT_FALSE(HTMLDocumentCache::split("<td>caf&eacute;</td>"));
    EXPECT_FALSE(HTMLDocumentCache::split("<td>&#233;</td>"));
}

TEST(HTMLDocumentCache, APageAlikeButForItsCellsGetsTheDocumentMadeBeforeWithItsTexts) {
    HTMLDocumentCache documents;
    const std::string first = rowsPage({"alpha", "beta &amp; co", "gamma"});
    const std::string second = rowsPage({"delta", "a much longer text that wraps over lines", "zeta"});
    // The first page of a markup serves the next: a report's second page made its documents
    // anew when the first was dropped for having been asked for once.
    HTMLDocumentPtr made = documents.take(first, kCachedPage);
    std::weak_ptr<HTMLDocument> kept = made;
    documents.giveBack(std::move(made));
    ASSERT_FALSE(kept.expired());
    HTMLDocumentPtr reused = documents.take(second, kCachedPage);
    EXPECT_EQ(reused, kept.lock());
    EXPECT_EQ(reused->cellTexts(), (std::vector<std::string>{"\nName \n", "delta", "a much longer text that wraps over lines", "zeta"}));
    // Laid out and drawn as the page made fresh.
    HTMLDocument fresh(second, kCachedPage);
    EXPECT_EQ(reused->layout(300, 400), fresh.layout(300, 400));
    EXPECT_EQ(reused->elementRects(".reportItem"), fresh.elementRects(".reportItem"));
    EXPECT_TRUE(drawnWhole(*reused).rgbaBytes() == drawnWhole(fresh).rgbaBytes());
    // Held elsewhere when given back, it is not kept; another markup gets a document of its own.
    HTMLDocumentPtr held = reused;
    documents.giveBack(std::move(reused));
    EXPECT_NE(documents.take(second, kCachedPage), held);
    documents.giveBack(std::move(held));
    EXPECT_NE(documents.take(rowsPage({"one", "two"}), kCachedPage).get(), nullptr);
}

// Over the count kept, the documents of a markup asked for once (a footer with its page
// number) go first, the oldest first; one asked for again stays, however old.
TEST(HTMLDocumentCache, DocumentsAskedForOnceGoFirst) {
    HTMLDocumentCache documents;
    const std::string rows = rowsPage({"one", "two"});
    documents.giveBack(documents.take(rows, kCachedPage));
    HTMLDocumentPtr again = documents.take(rowsPage({"three", "four"}), kCachedPage);
    std::weak_ptr<HTMLDocument> alike = again;
    documents.giveBack(std::move(again));
    std::vector<std::weak_ptr<HTMLDocument>> footers;
    for (std::size_t page = 1; page <= HTMLDocumentCache::kKept; ++page) {
        HTMLDocumentPtr footer =
            documents.take("<body><div class='footer'>Page " + std::to_string(page) + "</div></body>", kCachedPage);
        footers.push_back(footer);
        documents.giveBack(std::move(footer));
    }
    EXPECT_FALSE(alike.expired());
    EXPECT_TRUE(footers.front().expired());
    for (std::size_t page = 2; page <= footers.size(); ++page) EXPECT_FALSE(footers[page - 1].expired()) << "page " << page;
}

// A document made on one thread serves a page on another, where it lays out and draws with
// that thread's fonts as a document made there would.
TEST(HTMLDocumentCache, ADocumentServesPagesOnAnyThread) {
    HTMLDocumentCache documents;
    const std::string page = rowsPage({"Item 1", "Item 2 \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", "Item 3"});
    const std::string next = rowsPage({"Item 4", "Item 5", "Item 6 \xF0\x9F\x91\x8D"});
    documents.giveBack(documents.take(page, kCachedPage));
    HTMLDocumentPtr made = documents.take(page, kCachedPage);
    const HTMLDocument* address = made.get();
    std::thread([&] { drawnWhole(*made); }).join();
    documents.giveBack(std::move(made));
    std::vector<std::uint8_t> elsewhere, fresh;
    std::thread([&] {
        HTMLDocumentPtr reused = documents.take(next, kCachedPage);
        EXPECT_EQ(reused.get(), address);
        elsewhere = drawnWhole(*reused).rgbaBytes();
        HTMLDocument made(next, kCachedPage);
        fresh = drawnWhole(made).rgbaBytes();
    }).join();
    EXPECT_TRUE(elsewhere == fresh);
}

// Each report keeps its own: the end of one drops its documents, not those of another.
TEST(HTMLDocumentCache, ClearingOneCacheLeavesAnothersDocuments) {
    HTMLDocumentCache ending, going;
    const std::string page = rowsPage({"one", "two"});
    ending.giveBack(ending.take(page, kCachedPage));
    HTMLDocumentPtr made = going.take(page, kCachedPage);
    std::weak_ptr<HTMLDocument> kept = made;
    going.giveBack(std::move(made));
    ending.clear();
    EXPECT_FALSE(kept.expired());
    EXPECT_EQ(going.take(rowsPage({"three", "four"}), kCachedPage), kept.lock());
}

}  // namespace
