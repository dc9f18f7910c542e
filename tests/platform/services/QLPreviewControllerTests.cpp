#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <vector>

#include "platform/graphics/PDFContext.h"
#include "platform/graphics/TextLayout.h"
#include "platform/services/PDFPagesView.h"
#include "platform/services/QLPreviewController.h"
#include "platform/services/XLSWorkbook.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITextView.h"
#include "platform/web/WKWebView.h"
#include "reports/export/ReportSnapshot.h"
#include "reports/export/XlsExport.h"
#include "reports/xls/XlsWorkBook.h"
#include "tests/support/PillowPictures.h"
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

// A report as a grid hands it to the export: a title, three columns and rows whose values
// are texts, numbers or missing.
class SmallReport final : public ReportProtocol {
public:
    std::uint64_t reportRowsCount() override { return rows.size(); }
    Dictionary reportColumns() override {
        Dictionary columns;
        columns.set("Column1", Value("Name"));
        columns.set("Column2", Value("Size"));
        columns.set("Column3", Value("Note"));
        return columns;
    }
    std::vector<float> reportColumnWidths() override { return {120, 60, 200}; }
    Dictionary reportRow(std::uint64_t index) override {
        Dictionary row;
        for (std::size_t column = 0; column < 3; ++column)
            if (!rows[index][column].isNil()) row.set("Column" + std::to_string(column + 1), rows[index][column]);
        return row;
    }
    Dictionary reportRowFormatted(std::uint64_t index) override { return reportRow(index); }
    std::string reportTitle() override { return "Orders"; }

    std::vector<std::vector<Value>> rows = {
        {Value("disk"), Value(12), Value("<b>not bold</b> & \"quoted\"")},
        {Value("caf\xC3\xA9"), Value(), Value()},
        {Value(), Value(0.5), Value("last")},
    };
};

// Two sheets written by the application's spreadsheet writer: texts, whole and fractional
// numbers, a date, blank and never-written cells; and a third sheet left empty.
Bytes twoSheetWorkbook() {
    XlsWorkBook book(1700000000);
    XlsWorkSheet orders = book.workSheetWithName("Orders");
    orders.label("Item", 0, 0);
    orders.label("Count", 0, 1);
    orders.label("Price", 0, 2);
    orders.label("Shipped", 0, 3);
    orders.label("disk", 1, 0);
    orders.number(12, 1, 1);
    orders.number(-0.25, 1, 2);
    // m/d/yy, counted from 1904 as the writer's workbooks count dates: 2 March 2028.
    orders.number(45352, 1, 3, 14);
    orders.label("cable", 2, 0);
    orders.blank(2, 1);
    orders.number(1234.5, 2, 2);
    // Row 3 is never written; row 4 only in its last column.
    orders.label("end", 4, 3);
    XlsWorkSheet totals = book.workSheetWithName("Totals");
    totals.label("Sum", 0, 0);
    totals.number(1246.25, 0, 1);
    book.workSheetWithName("Empty");
    Bytes bytes;
    EXPECT_EQ(book.writeData(bytes), 0) << book.lastError();
    return bytes;
}

struct PreviewOn : ::testing::Test {
    explicit PreviewOn(const char* device) : driver(device) {}

    TemporaryDirectory folder;
    UIDriver driver;
    std::shared_ptr<OneFile> source;
    std::shared_ptr<QLPreviewController> preview;

    std::string path(const std::string& name) const { return folder.string() + "/" + name; }
    void show(const std::string& file) {
        source = std::make_shared<OneFile>(NSURL::fileURLWithPath(file));
        preview = std::make_shared<QLPreviewController>();
        preview->setDataSource(source);
        driver.setRoot(preview);
        driver.settle();
        if (auto* web = dynamic_cast<WKWebView*>(preview->previewView())) {
            EXPECT_TRUE(runUntil([web] { return !web->isLoading(); })) << "the page never finished loading";
        }
        driver.settle();
    }

    // The shown page's table cells, in order, as a person reads them: the text of each cell
    // holding text, "" for one with nothing drawn inside its borders.
    std::vector<std::string> shownCells() {
        auto* web = dynamic_cast<WKWebView*>(preview->previewView());
        if (!web || !web->document()) return {};
        const std::vector<std::string> texts = web->document()->cellTexts();
        const Bitmap picture = driver.render();
        std::vector<std::string> cells;
        std::size_t next = 0;
        for (const CGRect& cell : web->document()->elementRects("td")) {
            const CGRect inside = CGRectInset(web->convertRectToView(cell, nullptr), 3, 3);
            bool inked = false;
            for (int y = int(CGRectGetMinY(inside)); y < int(CGRectGetMaxY(inside)) && !inked; ++y)
                for (int x = int(CGRectGetMinX(inside)); x < int(CGRectGetMaxX(inside)) && !inked; ++x) {
                    const RGBA8 pixel = picture.pixel(x, y);
                    inked = pixel.r + pixel.g + pixel.b < 3 * 160;
                }
            cells.push_back(inked && next < texts.size() ? texts[next++] : "");
        }
        if (next != texts.size()) ADD_FAILURE() << texts.size() - next << " texts in no cell drawn";
        return cells;
    }
};

struct PreviewFixture : PreviewOn {
    PreviewFixture() : PreviewOn("ipad") {}
};

struct NotchedPhonePreview : PreviewOn {
    NotchedPhonePreview() : PreviewOn("iphone-notch") {}
};

TEST_F(PreviewFixture, TellsKindsByContentAndName) {
    writePDF(path("report.dat"), 1);
    const auto png = UIImagePNGRepresentation(UIImage::imageWithColor({1, 0, 0, 1}, {4, 4}));
    write(path("picture.bin"), std::string(png->begin(), png->end()));
    write(path("page.HTM"), "<p>hi</p>");
    write(path("notes.sql"), "select 1;");
    write(path("readme"), "plain words \xC3\xA9");
    write(path("binary.xls"), std::string("\xD0\xCF\x11\xE0\0\0\x01", 7));
    write(path("words.XLS"), "not a workbook");
    write(path("empty.xyz"), "");
    const Bytes gif = picturesByPillow({{"GIF", 4, 4, "#ff0000"}}).front();
    write(path("scan.dat"), std::string(gif.begin(), gif.end()));
    write(path("cars"), "BMW and others");
    using Kind = QLPreviewController::PreviewKind;
    const std::pair<const char*, Kind> cases[] = {
        {"report.dat", Kind::PDF},  {"picture.bin", Kind::Image}, {"page.HTM", Kind::HTML},          {"notes.sql", Kind::Text},
        {"readme", Kind::Text},     {"binary.xls", Kind::Spreadsheet}, {"words.XLS", Kind::Spreadsheet},
        {"empty.xyz", Kind::Unsupported}, {"missing.txt", Kind::Text}, {"scan.dat", Kind::Image},
        // Text that starts as a BMP does.
        {"cars", Kind::Text},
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

// A log of thousands of lines shows its first lines at once, as they are, tabs as spaces to the
// next stop of eight; scrolled to its end, its last line shows at the bottom of the page, and
// the page holds nothing below it.
TEST_F(PreviewFixture, ALongLogShowsItsFirstLinesAndScrollsToItsLast) {
    std::string log;
    for (int line = 1; line <= 5000; ++line) log += "12:00:" + std::to_string(line % 60) + "\tINFO\tline " + std::to_string(line) + "\n";
    write(path("service.log"), log);
    show(path("service.log"));
    ASSERT_EQ(preview->previewKind(), QLPreviewController::PreviewKind::Text);
    auto* page = dynamic_cast<UITextView*>(preview->previewView());
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->isEditable());
    EXPECT_EQ(page->text().substr(0, 23), "12:00:1 INFO    line 1\n");
    const Bitmap shown = driver.render();
    int ink = 0;
    for (int y = 8; y < 26; ++y)
        for (int x = 8; x < 60; ++x) ink += shown.pixel(x, y).r < 128;
    EXPECT_GT(ink, 40) << "the first line at the top of the page";
    driver.snap("preview_long_log_start.png");

    do {
        page->setContentOffset(page->maximumContentOffset());
        driver.settle();
    } while (page->contentOffset() != page->maximumContentOffset());
    const std::size_t length = page->text().size();
    const CGRect lastLine = page->caretRectForPosition(length - 1);
    EXPECT_TRUE(CGRectEqualToRect(CGRectIntersection(page->bounds(), lastLine), lastLine)) << "the last line is not in view";
    EXPECT_NEAR(CGRectGetMaxY(page->caretRectForPosition(length)) + page->textContainerInset().bottom,
                page->contentSize().height, 0.5)
        << "the page goes on below the text";
    driver.snap("preview_long_log_end.png");
}

// Blanks show as they stand, tabs as the spaces to the next stop of eight, but a run of them no
// further than many of a page's lines hold: a file of a megabyte of tabs is a few blank lines,
// not a hundred thousand, and the words on either side of such a run both show on the first page.
TEST_F(PreviewFixture, ARunOfBlanksLongerThanAnyLineShowsAsAFewBlankLines) {
    const struct {
        const char* name;
        std::string text;
        std::string shown;
    } cases[] = {
        {"tabs to their stops", "a\tbc\t\td\n\te", "a       bc              d\n        e"},
        {"only tabs", std::string(1 << 20, '\t'), std::string(512, ' ')},
        {"words about spaces and tabs", "x" + std::string(100000, ' ') + std::string(100000, '\t') + "y\n\tz",
         "x" + std::string(512, ' ') + "y\n        z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write(path("blanks.txt"), c.text);
        show(path("blanks.txt"));
        ASSERT_EQ(preview->previewKind(), QLPreviewController::PreviewKind::Text);
        auto* page = dynamic_cast<UITextView*>(preview->previewView());
        ASSERT_TRUE(page);
        EXPECT_EQ(page->text(), c.shown);
        EXPECT_LT(page->contentSize().height, page->bounds().size.height) << "the page does not scroll";
        const CGRect last = page->caretRectForPosition(c.shown.size() - 1);
        EXPECT_TRUE(CGRectEqualToRect(CGRectIntersection(page->bounds(), last), last)) << "the last word is not in view";
    }
}

// Each format the decoder reads previews as its picture, upright: the JPEG, stored 200x100
// with the orientation of a phone held upright (6), is shown 100 wide and 200 high.
TEST_F(PreviewFixture, APictureOfEachFormatIsShownUpright) {
    const struct {
        const char* name;
        PillowPicture picture;
        RGBA8 colour;
    } cases[] = {
        {"photo.jpg", {"JPEG", 200, 100, "#0066cc", 6}, {0, 102, 204, 255}},
        {"pic.gif", {"GIF", 200, 100, "#cc6600"}, {204, 102, 0, 255}},
        {"pic.bmp", {"BMP", 200, 100, "#6600cc"}, {102, 0, 204, 255}},
        {"pic.tiff", {"TIFF", 200, 100, "#009966"}, {0, 153, 102, 255}},
        {"pic.ico", {"ICO", 64, 32, "#cc0066"}, {204, 0, 102, 255}},
    };
    std::vector<PillowPicture> wanted;
    for (const auto& c : cases) wanted.push_back(c.picture);
    const std::vector<Bytes> files = picturesByPillow(wanted);
    for (std::size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        write(path(cases[i].name), std::string(files[i].begin(), files[i].end()));
        show(path(cases[i].name));
        EXPECT_EQ(preview->previewKind(), QLPreviewController::PreviewKind::Image);
        auto* shown = dynamic_cast<UIImageView*>(preview->previewView());
        ASSERT_NE(shown, nullptr);
        ASSERT_TRUE(shown->image());
        const bool turned = cases[i].picture.orientation == 6;
        EXPECT_EQ(shown->image()->size(), CGSizeMake(turned ? cases[i].picture.height : cases[i].picture.width,
                                                     turned ? cases[i].picture.width : cases[i].picture.height));
        const RGBA8 middle = driver.pixelAt(512, 384);
        for (auto [actual, expected] : {std::pair{middle.r, cases[i].colour.r}, {middle.g, cases[i].colour.g}, {middle.b, cases[i].colour.b}})
            EXPECT_NEAR(actual, expected, 4);
        if (turned) driver.snap("preview_jpeg_upright.png");
    }
}

TEST_F(PreviewFixture, AnythingElseGetsAPageWithItsNameAndSize) {
    write(path("Orders.doc"), std::string(2560, '\0'));
    show(path("Orders.doc"));
    EXPECT_EQ(preview->previewKind(), QLPreviewController::PreviewKind::Unsupported);
    const auto texts = driver.visibleTexts();
    for (const char* expected : {"Orders.doc", "2.5 KB", "No preview available."})
        EXPECT_NE(std::find(texts.begin(), texts.end(), expected), texts.end()) << expected;
    driver.snap("preview_unsupported.png");
    // A PDF that is not one falls back to the same page.
    write(path("broken.pdf"), "%PDF-1.4 but nothing after");
    show(path("broken.pdf"));
    EXPECT_EQ(preview->previewKind(), QLPreviewController::PreviewKind::Unsupported);
}

TEST_F(PreviewFixture, ASavedReportShowsItsCells) {
    SmallReport report;
    const auto xls = XlsExport::toExcelData(*ReportSnapshot::take(report));
    ASSERT_TRUE(xls);
    write(path("Orders.xls"), std::string(xls->begin(), xls->end()));
    show(path("Orders.xls"));
    ASSERT_EQ(preview->previewKind(), QLPreviewController::PreviewKind::Spreadsheet);
    // The export writes each value as the grid shows it; markup in a cell is its text.
    const std::vector<std::string> expected = {
        "Name", "Size", "Note",  //
        "disk", "12",   "<b>not bold</b> & \"quoted\"",
        "caf\xC3\xA9", "", "",
        "",     "0.5",  "last",
    };
    EXPECT_EQ(shownCells(), expected);
    driver.snap("preview_xls_report.png");
}

TEST_F(PreviewFixture, AWorkbookShowsEverySheetAsATable) {
    write(path("book.xls"), [] {
        const Bytes bytes = twoSheetWorkbook();
        return std::string(bytes.begin(), bytes.end());
    }());
    std::string why;
    const auto book = XLSWorkbook::read(path("book.xls"), &why);
    ASSERT_TRUE(book) << why;
    ASSERT_EQ(book->sheets().size(), 3u);
    using Cell = XLSWorkbook::Cell;
    const Cell empty;
    const XLSWorkbook::Sheet& orders = book->sheets()[0];
    EXPECT_EQ(orders.name, "Orders");
    const std::vector<std::vector<Cell>> ordersCells = {
        {{"Item"}, {"Count"}, {"Price"}, {"Shipped"}},
        {{"disk"}, {"12", true}, {"-0.25", true}, {"2028-03-02", true}},
        {{"cable"}, empty, {"1234.5", true}, empty},
        {empty, empty, empty, empty},
        {empty, empty, empty, {"end"}},
    };
    EXPECT_EQ(orders.rows, ordersCells);
    EXPECT_EQ(book->sheets()[1].name, "Totals");
    EXPECT_EQ(book->sheets()[1].rows, (std::vector<std::vector<Cell>>{{{"Sum"}, {"1246.25", true}}}));
    EXPECT_EQ(book->sheets()[2].name, "Empty");
    EXPECT_TRUE(book->sheets()[2].rows.empty());
    EXPECT_TRUE(book->sheets()[2].isWhole());

    show(path("book.xls"));
    ASSERT_EQ(preview->previewKind(), QLPreviewController::PreviewKind::Spreadsheet);
    std::vector<std::string> expected;
    for (const auto& row : ordersCells)
        for (const Cell& cell : row) expected.push_back(cell.text);
    expected.insert(expected.end(), {"Sum", "1246.25"});
    EXPECT_EQ(shownCells(), expected);
    auto* web = dynamic_cast<WKWebView*>(preview->previewView());
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->document()->elementRects("h2").size(), 3u) << "a heading per sheet";
    EXPECT_EQ(web->document()->elementRects("table").size(), 2u);
    driver.snap("preview_xls_sheets.png");
}

// The file comes from outside: however it is broken, one message under its name, never a
// crash, and nothing of it shown.
TEST_F(PreviewFixture, ADamagedOrForeignWorkbookGetsOneClearMessage) {
    const Bytes good = twoSheetWorkbook();
    const std::string whole(good.begin(), good.end());
    // The workbook stream's records end early (the rest zeroed), the container whole: its
    // directory entry (found by its name in UTF-16) gives the stream's first sector and its
    // length; the writer lays a stream's sectors out in a row and pads its records with zeros.
    const std::size_t entry = whole.find(std::string("W\0o\0r\0k\0b\0o\0o\0k\0", 16));
    ASSERT_NE(entry, std::string::npos);
    std::uint32_t firstSector, length;
    std::memcpy(&firstSector, whole.data() + entry + 0x74, 4);
    std::memcpy(&length, whole.data() + entry + 0x78, 4);
    const std::size_t streamStart = (firstSector + 1) * 512;
    ASSERT_LE(streamStart + length, whole.size());
    const std::size_t records = whole.find_last_not_of('\0', streamStart + length - 1) + 1 - streamStart;
    auto streamCutAt = [&](double part) {
        std::string cut = whole;
        const std::size_t from = streamStart + std::size_t(double(records) * part);
        std::fill(cut.begin() + std::ptrdiff_t(from), cut.begin() + std::ptrdiff_t(streamStart + length), '\0');
        return cut;
    };
    // The records scrambled after the container's first sector.
    std::string scrambled = whole;
    for (std::size_t i = 512; i < scrambled.size(); i += 7) scrambled[i] = char(scrambled[i] * 31 + 17);
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"zero bytes", ""},
        {"the header alone", whole.substr(0, 512)},
        {"cut in half", whole.substr(0, whole.size() / 2)},
        {"cut before its last byte", whole.substr(0, whole.size() - 1)},
        {"a renamed text file", "Name,Size\ndisk,12\n"},
        {"a renamed PDF's text", "%PDF is not at the start here"},
        {"the stream cut in the workbook's globals", streamCutAt(0.5)},
        {"the stream cut in the first sheet", streamCutAt(0.75)},
        {"scrambled", scrambled},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        write(path("Broken.xls"), each.bytes);
        EXPECT_FALSE(XLSWorkbook::read(path("Broken.xls")));
        show(path("Broken.xls"));
        EXPECT_EQ(preview->previewKind(), QLPreviewController::PreviewKind::Unsupported);
        const auto texts = driver.visibleTexts();
        for (const char* expected : {"Broken.xls", QLPreviewController::unreadableSpreadsheetMessage})
            EXPECT_NE(std::find(texts.begin(), texts.end(), expected), texts.end()) << expected;
        EXPECT_EQ(std::find(texts.begin(), texts.end(), "No preview available."), texts.end());
    }
    driver.snap("preview_xls_damaged.png");
}

// Whatever size a file claims, the page holds the first 10,000 cells, in whole rows, and says
// what it leaves out: laying out more would hold the screen for seconds.
TEST_F(PreviewFixture, ALargeWorkbookShowsItsFirstCellsAndSaysWhatItLeavesOut) {
    XlsWorkBook book(1700000000);
    XlsWorkSheet big = book.workSheetWithName("Big");
    for (int row = 0; row < 150; ++row)
        for (int column = 0; column < 100; ++column) big.number(row * 100 + column, std::size_t(row), std::size_t(column));
    XlsWorkSheet after = book.workSheetWithName("After");
    after.label("never shown", 0, 0);
    Bytes bytes;
    ASSERT_EQ(book.writeData(bytes), 0) << book.lastError();
    write(path("big.xls"), std::string(bytes.begin(), bytes.end()));

    std::string why;
    const auto read = XLSWorkbook::read(path("big.xls"), &why);
    ASSERT_TRUE(read) << why;
    ASSERT_EQ(read->sheets().size(), 2u);
    const XLSWorkbook::Sheet& first = read->sheets()[0];
    EXPECT_EQ(first.rowCount, 150u);
    ASSERT_EQ(first.rows.size(), 100u);
    EXPECT_EQ(first.rows.back().size(), 100u);
    EXPECT_EQ(first.rows.back().back().text, "9999");
    EXPECT_TRUE(read->sheets()[1].rows.empty());
    const std::string page = read->pageHTML("big.xls");
    EXPECT_NE(page.find("Showing 100 of 150 rows: the preview shows 10,000 cells at most."), std::string::npos);
    EXPECT_NE(page.find("<h2>After</h2><p class=\"left\">Not shown: the preview shows 10,000 cells at most.</p>"), std::string::npos);
    EXPECT_EQ(page.find("never shown"), std::string::npos);
}

// A saved CSV whose note holds a 220-character address without a space, previewed on the notched
// phone: the address ran past the page's right edge, where nothing could scroll to it. It wraps
// at the edge, upright and turned, and every line of the file reads whole.
TEST_F(NotchedPhonePreview, AWordWiderThanThePageWrapsAtItsEdge) {
    std::string address = "https://files.example.com/archive/";
    for (int i = 0; address.size() < 220; ++i) address += char('a' + i % 26);
    // A run of tabs after it wraps as spaces do.
    write(path("Browse.csv"), "Id,Note\n1," + address + std::string(60, '\t') + "end\n2,last\n");
    for (const auto orientation : {UIInterfaceOrientation::Portrait, UIInterfaceOrientation::LandscapeLeft}) {
        const bool upright = orientation == UIInterfaceOrientation::Portrait;
        SCOPED_TRACE(upright ? "upright" : "turned");
        UIDevice::currentDevice().setOrientation(orientation);
        show(path("Browse.csv"));
        ASSERT_EQ(preview->previewKind(), QLPreviewController::PreviewKind::Text);
        auto* text = dynamic_cast<UITextView*>(preview->previewView());
        ASSERT_TRUE(text);
        EXPECT_FALSE(text->isEditable());
        const CGRect page = text->convertRectToView(text->bounds(), nullptr);
        EXPECT_LE(text->contentSize().width, page.size.width) << "nothing to scroll to sideways";
        // Rows of ink down the page: the lines of text. Nothing is drawn in the page's right
        // margin, where a cut word ran to the edge.
        const Bitmap shown = driver.render();
        int lines = 0, marginInk = 0;
        bool inLine = false;
        for (int y = int(CGRectGetMinY(page)); y < int(CGRectGetMaxY(page)); ++y) {
            bool inked = false;
            for (int x = int(CGRectGetMinX(page)); x < int(CGRectGetMaxX(page)); ++x) {
                const RGBA8 pixel = shown.pixel(x, y);
                if (pixel.r + pixel.g + pixel.b >= 3 * 160) continue;
                inked = true;
                if (x >= int(CGRectGetMaxX(page)) - 4) ++marginInk;
            }
            lines += inked && !inLine;
            inLine = inked;
        }
        EXPECT_EQ(marginInk, 0);
        // The header, the address over several lines, and the last row.
        EXPECT_GE(lines, upright ? 6 : 4);
        driver.snap(std::string("preview_csv_long_word_") + (upright ? "upright" : "turned") + "_iphone-notch.png");
    }
}

}  // namespace
