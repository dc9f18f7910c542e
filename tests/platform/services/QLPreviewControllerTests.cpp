#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <vector>

#include "platform/graphics/PDFContext.h"
#include "platform/graphics/TextLayout.h"
#include "platform/services/PDFPagesView.h"
#include "platform/services/QLPreviewController.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/web/WKWebView.h"
#include "tests/support/RunLoopTesting.h"
#include "tests/support/TemporaryDirectory.h"
#include "tests/support/ui/UIDriver.h"

namespace {

void write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Pages of 612 x 792 points, but those `landscape` gives, of 792 x 612.
void writePDF(const std::string& path, int pages, const std::vector<int>& landscape = {}) {
    auto data = std::make_shared<Bytes>();
    {
        PDFContext pdf(data, CGRectMake(0, 0, 612, 792));
        TextStyle style;
        style.font.size = 36;
        for (int i = 1; i <= pages; ++i) {
            if (std::find(landscape.begin(), landscape.end(), i) != landscape.end()) pdf.beginPage(CGRectMake(0, 0, 792, 612));
            else pdf.beginPage();
            pdf.context().setFillColor({0.2, 0.4, 0.8, 1});
            pdf.context().fillRect(CGRectMake(50, 50, 512, 120));
            TextLayout::draw(pdf.context(), "Page " + std::to_string(i), CGRectMake(60, 250, 400, 50), style);
        }
    }
    write(path, std::string(data->begin(), data->end()));
}

// Previews one file at a time, as a caller of the previewer does.
class OneFile final : public QLPreviewControllerDataSource {
public:
    explicit OneFile(NSURL url) : url(std::move(url)) {}
    long numberOfPreviewItemsInPreviewController(QLPreviewController&) override { return 1; }
    std::optional<NSURL> previewControllerPreviewItemAtIndex(QLPreviewController&, long) override { return url; }
    NSURL url;
};

struct PreviewFixture : ::testing::Test {
    TemporaryDirectory folder;
    UIDriver driver{"ipad"};
    std::shared_ptr<OneFile> source;
    std::shared_ptr<QLPreviewController> preview;

    std::string path(const std::string& name) const { return folder.string() + "/" + name; }
    void show(const std::string& file) {
        source = std::make_shared<OneFile>(NSURL::fileURLWithPath(file));
        preview = std::make_shared<QLPreviewController>();
        preview->setDataSource(source);
        driver.setRoot(preview);
        driver.settle();
        if (auto* web = dynamic_cast<WKWebView*>(preview->previewView()))
            EXPECT_TRUE(runUntil([web] { return !web->isLoading(); })) << "the page never finished loading";
        driver.settle();
    }
};

TEST_F(PreviewFixture, TellsKindsByContentAndName) {
    writePDF(path("report.dat"), 1);
    const auto png = UIImagePNGRepresentation(UIImage::imageWithColor({1, 0, 0, 1}, {4, 4}));
    write(path("picture.bin"), std::string(png->begin(), png->end()));
    write(path("page.HTM"), "<p>hi</p>");
    write(path("notes.sql"), "select 1;");
    write(path("readme"), "plain words \xC3\xA9");
    write(path("binary.xls"), std::string("\xD0\xCF\x11\xE0\0\0\x01", 7));
    write(path("empty.xyz"), "");
    using Kind = QLPreviewController::PreviewKind;
    const std::pair<const char*, Kind> cases[] = {
        {"report.dat", Kind::PDF},  {"picture.bin", Kind::Image}, {"page.HTM", Kind::HTML},          {"notes.sql", Kind::Text},
        {"readme", Kind::Text},     {"binary.xls", Kind::Unsupported}, {"empty.xyz", Kind::Unsupported}, {"missing.txt", Kind::Text},
    };
    for (const auto& [name, kind] : cases) EXPECT_EQ(QLPreviewController::kindOfFile(path(name)), kind) << name;
}

TEST_F(PreviewFixture, ShowsThePagesOfAPDFAndRecordsWhatItShowed) {
    QLPreviewController::clearPreviewedURLs();
    writePDF(path("guide.pdf"), 3);
    show(path("guide.pdf"));
    ASSERT_EQ(preview->previewKind(), QLPreviewController::PreviewKind::PDF);
    auto* pages = dynamic_cast<PDFPagesView*>(preview->previewView());
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->pageCount(), 3);
    // The blue band of page 1, scaled to the screen's width.
    const CGRect first = pages->pageRect(0);
    const double scale = first.size.width / 612;
    const RGBA8 blue = driver.pixelAt(first.origin.x + 300 * scale, first.origin.y + 100 * scale);
    EXPECT_LT(blue.r, 80);
    EXPECT_GT(blue.b, 180);
    driver.snap("preview_pdf.png");
    EXPECT_EQ(QLPreviewController::previewedURLs(), (std::vector<std::string>{NSURL::fileURLWithPath(path("guide.pdf")).absoluteString()}));
    // Showing the same item again records nothing new.
    preview->viewWillAppear(false);
    EXPECT_EQ(QLPreviewController::previewedURLs().size(), 1u);
}

// Only the pages in sight are read when the document opens, the others on the layout passes
// that follow; once they are read, every page has its own size and place.
TEST_F(PreviewFixture, PagesOutOfSightAreReadLaterAndThenLaidOutExactly) {
    std::vector<int> landscape;
    for (int page = 4; page <= 30; page += 3) landscape.push_back(page);
    writePDF(path("mixed.pdf"), 30, landscape);
    auto opened = PDFPagesView::open(path("mixed.pdf"), CGRectMake(0, 0, 1024, 768));
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->pageCount(), 30);
    EXPECT_EQ(opened->measuredPageCount(), 1) << "page 1 fills the view";

    show(path("mixed.pdf"));
    auto* pages = dynamic_cast<PDFPagesView*>(preview->previewView());
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->measuredPageCount(), 30);
    const double width = pages->bounds().size.width - 20;
    double y = 10;
    for (int page = 1; page <= 30; ++page) {
        const bool wide = std::find(landscape.begin(), landscape.end(), page) != landscape.end();
        const double height = wide ? width * 612 / 792 : width * 792 / 612;
        const CGRect rect = pages->pageRect(page - 1);
        EXPECT_NEAR(rect.origin.y, y, 1e-6) << "page " << page;
        EXPECT_NEAR(rect.size.height, height, 1e-6) << "page " << page;
        EXPECT_EQ(rect.size.width, width);
        y += height + 10;
    }
    EXPECT_NEAR(pages->contentSize().height, y, 1e-6);

    // Scrolled to where the first landscape page begins: the gap above it is the background's,
    // the page below it white.
    const CGRect wide = pages->pageRect(3);
    pages->setContentOffset(CGPointMake(0, wide.origin.y - 100));
    driver.settle();
    driver.snap("preview_pdf_mixed_sizes.png");
    EXPECT_EQ(driver.pixelAt(512, 95), (RGBA8{217, 217, 217, 255}));
    EXPECT_EQ(driver.pixelAt(512, 105), (RGBA8{255, 255, 255, 255}));
}

TEST_F(PreviewFixture, ShowsPicturesTextAndPages) {
    const auto png = UIImagePNGRepresentation(UIImage::imageWithColor({0, 0.6, 0, 1}, {200, 100}));
    write(path("chart.png"), std::string(png->begin(), png->end()));
    show(path("chart.png"));
    EXPECT_EQ(preview->previewKind(), QLPreviewController::PreviewKind::Image);
    EXPECT_NE(dynamic_cast<UIImageView*>(preview->previewView()), nullptr);
    EXPECT_EQ(driver.pixelAt(512, 384), (RGBA8{0, 153, 0, 255}));

    // Latin-1 text reads as the same letters as its UTF-8 form: the same picture.
    write(path("latin.txt"), "Caf\xE9 cr\xE8me <b>not bold</b>\nsecond line");
    show(path("latin.txt"));
    EXPECT_EQ(preview->previewKind(), QLPreviewController::PreviewKind::Text);
    const Bitmap latin = driver.render();
    driver.snap("preview_text.png");
    write(path("utf8.txt"), "Caf\xC3\xA9 cr\xC3\xA8me <b>not bold</b>\nsecond line");
    show(path("utf8.txt"));
    EXPECT_EQ(driver.render().rgbaBytes(), latin.rgbaBytes());

    write(path("page.html"), "<html><head><title>Local page</title></head><body><h1>Local page</h1></body></html>");
    show(path("page.html"));
    auto* web = dynamic_cast<WKWebView*>(preview->previewView());
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->title(), "Local page");
}

TEST_F(PreviewFixture, AnythingElseGetsAPageWithItsNameAndSize) {
    write(path("Orders.xls"), std::string(2560, '\0'));
    show(path("Orders.xls"));
    EXPECT_EQ(preview->previewKind(), QLPreviewController::PreviewKind::Unsupported);
    const auto texts = driver.visibleTexts();
    for (const char* expected : {"Orders.xls", "2.5 KB", "No preview available."})
        EXPECT_NE(std::find(texts.begin(), texts.end(), expected), texts.end()) << expected;
    driver.snap("preview_unsupported.png");
    // A PDF that is not one falls back to the same page.
    write(path("broken.pdf"), "%PDF-1.4 but nothing after");
    show(path("broken.pdf"));
    EXPECT_EQ(preview->previewKind(), QLPreviewController::PreviewKind::Unsupported);
}

}  // namespace
