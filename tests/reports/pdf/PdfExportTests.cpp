#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "foundation/Theme.h"
#include "platform/foundation/NSBundle.h"
#include "reports/mustache/MustacheTemplate.h"
#include "reports/pdf/PdfExport.h"
#include "tests/reports/pdf/ReportTesting.h"
#include "tests/support/CommandOutput.h"
#include "tests/support/RunLoopTesting.h"

namespace {

Theme themeWith(UIColor toolbar, UIColor image, UIColor alternate = UIColor::colorWithRed(0.9, 0.9, 1, 1)) {
    Theme theme;
    theme.setToolbarColor(std::move(toolbar));
    theme.setImageColor(std::move(image));
    theme.setRowBackColor(std::move(alternate));
    return theme;
}

std::shared_ptr<PdfExport> exportOf(const std::shared_ptr<GridReport>& grid) {
    return std::make_shared<PdfExport>(grid, grid->reportColumns(), grid->reportColumnWidths(), grid->reportRowsCount(),
                                       grid->reportTitle());
}

// Runs an export to its end through a generator of its own.
FinishedReport exported(const std::shared_ptr<GridReport>& grid, const Theme& theme = themeWith(UIColor::colorWithRed(0.1, 0.3, 0.5, 1),
                                                                                             UIColor::colorWithRed(0.9, 0.6, 0.2, 1))) {
    auto pdf = exportOf(grid);
    auto finished = std::make_shared<FinishedReport>();
    auto generator = std::make_shared<PdfReportGenerator>();
    pdf->generatePDF(theme, finished, generator);
    EXPECT_TRUE(runUntil([&] { return finished->done(); }));
    return *finished;
}

TEST(ReportParameters, FollowTheTheme) {
    // Grey levels: luminance equals the level.
    auto grid = std::make_shared<GridReport>(std::vector<std::string>{"A", "B", "C"}, std::vector<float>{115, 115, 115},
                                             std::vector<std::vector<std::string>>{});
    auto pdf = exportOf(grid);
    pdf->makeReportParameters(themeWith(UIColor::colorWithRed(0.3, 0.3, 0.3, 1), UIColor::colorWithRed(0.6, 0.6, 0.6, 1),
                                        UIColor::colorWithRed(1, 0.5, 0, 1)));
    const Dictionary& values = pdf->reportParameters();
    EXPECT_EQ(values.get("htmlColorHex").stringValue(), "4C4C4C");
    EXPECT_EQ(values.get("headerColorHex").stringValue(), "FFFFFF");
    EXPECT_EQ(values.get("rowalternateColorHex").stringValue(), "FF7F00");
    EXPECT_EQ(values.get("tableWidth").stringValue(), "345.000000");
    EXPECT_EQ(values.get("title").stringValue(), "Orders");
    EXPECT_FALSE(values.get("currentDate").stringValue().empty());
    // The image colour when it is the darker one; a darker colour of luminance exactly 0.8 (in
    // single precision, as the threshold is) takes black type.
    pdf->makeReportParameters(themeWith(UIColor::colorWithRed(0.9, 0.9, 0.9, 1), UIColor::colorWithWhite(double(0.8f), 1)));
    EXPECT_EQ(pdf->reportParameters().get("htmlColorHex").stringValue(), "CCCCCC");
    EXPECT_EQ(pdf->reportParameters().get("headerColorHex").stringValue(), "000000");

    const std::string filled = pdf->htmlTemplate("<tr>{{{Header}}}</tr>{{#items}}<tr>{{{Content}}}</tr>{{/items}}");
    EXPECT_EQ(occurrences(filled, "<th style=\"width:115.000000px;\">\r\nB \r\n</th>\r\n"), 1);
    EXPECT_EQ(occurrences(filled, "<th style=\"width:115.000000px;\">"), 3);
    // A row's cells are markup made for the page, white space and all; the header's cells
    // give the columns their widths.
    EXPECT_EQ(occurrences(filled, "<td>{{{Column2}}}</td><td>{{{Column3}}}</td>"), 1);
    // Without the placeholders the template stays as it is.
    EXPECT_EQ(pdf->htmlTemplate("<p>{{title}}</p>"), "<p>{{title}}</p>");
}

TEST(ReportParameters, ItemsStopAtTheLastRow) {
    auto grid = GridReport::numbered(130, 2);
    auto pdf = exportOf(grid);
    PdfReportGenerator generator;
    struct Case {
        std::uint64_t offset, count;
        std::size_t rows;
    };
    for (const Case& c : {Case{0, 100, 100}, Case{100, 100, 30}, Case{129, 5, 1}, Case{130, 100, 0}, Case{500, 100, 0}}) {
        const Value items = pdf->reportsGenerator(generator, "", "items", 1, c.offset, c.count);
        ASSERT_TRUE(items.isArray());
        EXPECT_EQ(items.asArray().size(), c.rows) << c.offset;
    }
    const Value last = pdf->reportsGenerator(generator, "", "items", 2, 100, 100);
    EXPECT_EQ(last.asArray().back().asDictionary().get("Column2").stringValue(), "r129c2");
    EXPECT_TRUE(pdf->reportsGenerator(generator, "", "nothing", 1, 0, 100).isNil());
}

// The person's report: 250 rows of ten columns on 1000 x 800 pages, read back by qpdf,
// pdfinfo, pdftotext and pdffonts.
TEST(PdfExport, TwoHundredFiftyRowsMakeAReportOthersRead) {
    FreshReportHome home;
    auto grid = GridReport::numbered(250, 10);
    grid->widths_.assign(10, 75);
    const FinishedReport finished = exported(grid);
    ASSERT_TRUE(finished.pdf) << (finished.error ? finished.error->localizedDescription() : "");
    const std::string path = writePDF(*finished.pdf, home.directory());
    commandOutput("pdftoppm -r 50 -png '" + path + "' /tmp/stelvane-report-page");

    EXPECT_EQ(occurrences(commandOutput("qpdf --check '" + path + "'"), "No syntax or stream encoding errors"), 1);
    const std::string info = commandOutput("pdfinfo '" + path + "'");
    std::smatch pages;
    ASSERT_TRUE(std::regex_search(info, pages, std::regex("Pages:\\s+(\\d+)")));
    const int pageCount = std::stoi(pages[1]);
    EXPECT_GE(pageCount, 3);
    EXPECT_TRUE(std::regex_search(info, std::regex("Page size:\\s+1000 x 800 pts"))) << info;
    EXPECT_EQ(info.find("Title:"), std::string::npos);
    const std::string fonts = commandOutput("pdffonts '" + path + "'");
    EXPECT_NE(fonts.find("DejaVuSans"), std::string::npos) << fonts;
    EXPECT_EQ(fonts.find(" no  "), std::string::npos) << "every font embedded:\n" << fonts;

    const std::vector<std::string> text = pdfPages(path);
    ASSERT_EQ(int(text.size()), pageCount);
    std::string all;
    for (int page = 0; page < pageCount; ++page) {
        all += text[page];
        EXPECT_EQ(occurrences(text[page], "Header 1 "), 1) << "header row on page " << page + 1;
        EXPECT_EQ(occurrences(text[page], "Header 10"), 1) << "header row on page " << page + 1;
        EXPECT_EQ(occurrences(text[page], "Page " + std::to_string(page + 1) + "\n"), 1) << text[page];
    }
    EXPECT_EQ(occurrences(all, "Orders"), 1);
    EXPECT_EQ(occurrences(all, " 20"), 1) << "the date once";  // the year of the date
    for (int row = 0; row < 250; ++row)
        for (int column = 1; column <= 10; ++column) {
            const std::string cell = "r" + std::to_string(row) + "c" + std::to_string(column);
            ASSERT_EQ(occurrences(all, cell + " ") + occurrences(all, cell + "\n"), 1) << cell;
        }
}

// Headers and cells come from the bridge: they are shown as they are, never read as markup
// or as template tags.
TEST(PdfExport, HeadersAndCellsAreShownLiterally) {
    FreshReportHome home;
    auto grid = std::make_shared<GridReport>(std::vector<std::string>{"a<b {{x}} {{>p}}", "R&D"}, std::vector<float>{200, 200},
                                             std::vector<std::vector<std::string>>{{"<b>&amp;", "{{title}}"}});
    const std::string filled = exportOf(grid)->htmlTemplate("<tr>{{{Header}}}</tr>");
    EXPECT_EQ(occurrences(filled, "a&lt;b &#123;&#123;x&#125;&#125; &#123;&#123;&gt;p&#125;&#125; "), 1) << filled;
    const FinishedReport finished = exported(grid);
    ASSERT_TRUE(finished.pdf) << (finished.error ? finished.error->localizedDescription() : "");
    const std::vector<std::string> pages = pdfPages(writePDF(*finished.pdf, home.directory()));
    ASSERT_EQ(pages.size(), 1u);
    for (const char* text : {"a<b {{x}} {{>p}}", "R&D", "<b>&amp;", "{{title}}"}) EXPECT_EQ(occurrences(pages[0], text), 1) << text;
}

// Words of a page text as pdftotext -bbox places them.
struct PlacedWord {
    double x, y;
    std::string text;
};
std::vector<PlacedWord> placedWords(const std::string& path) {
    std::vector<PlacedWord> words;
    const std::string xml = commandOutput("pdftotext -bbox '" + path + "' -");
    const std::regex word("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), word); it != std::sregex_iterator(); ++it)
        words.push_back({std::stod((*it)[1]), std::stod((*it)[2]), (*it)[3]});
    return words;
}

const PlacedWord* wordOf(const std::vector<PlacedWord>& words, const std::string& text) {
    for (const PlacedWord& word : words)
        if (word.text == text) return &word;
    return nullptr;
}

// A 220-character address without a space pushed the columns after it off the page, with
// their headers and rows. It wraps inside its own column now, and every column stays.
TEST(PdfExport, ALongUnbreakableValueWrapsInsideItsColumn) {
    FreshReportHome home;
    const std::string address = "https://files.example.com/" + std::string(190, 'x') + "/end";
    auto grid = std::make_shared<GridReport>(std::vector<std::string>{"Id", "Address", "Note", "Amount", "Long", "Mixed"},
                                             std::vector<float>{60, 115, 115, 80, 115, 80},
                                             std::vector<std::vector<std::string>>{{"1", address, "n1", "12", "long1", "m1"},
                                                                                   {"2", "short", "n2", "13", "long2", "m2"}});
    const FinishedReport finished = exported(grid);
    ASSERT_TRUE(finished.pdf);
    const std::string path = writePDF(*finished.pdf, home.directory());
    commandOutput("pdftoppm -r 60 -png '" + path + "' /tmp/stelvane-report-address");
    const std::vector<PlacedWord> words = placedWords(path);
    // Each column's header, and its cells right under it, inside the page.
    const std::vector<std::vector<std::string>> columns{{"Id", "1", "2"},     {"Address", "short"}, {"Note", "n1", "n2"},
                                                        {"Amount", "12", "13"}, {"Long", "long1", "long2"}, {"Mixed", "m1", "m2"}};
    double left = 0;
    for (const auto& column : columns) {
        const PlacedWord* header = wordOf(words, column[0]);
        ASSERT_TRUE(header) << column[0] << " is missing";
        EXPECT_GT(header->x, left) << column[0];
        EXPECT_LT(header->x, 1000 - 20) << column[0];
        for (std::size_t cell = 1; cell < column.size(); ++cell) {
            const PlacedWord* word = wordOf(words, column[cell]);
            ASSERT_TRUE(word) << column[cell];
            EXPECT_NEAR(word->x, header->x, 1) << column[cell];
        }
        left = header->x;
    }
    // The address, whole and in order, on lines of its own column.
    const double addressLeft = wordOf(words, "Address")->x, noteLeft = wordOf(words, "Note")->x;
    std::string wrapped;
    int lines = 0;
    const double below = wordOf(words, "Address")->y;
    for (const PlacedWord& word : words)
        if (word.y > below && word.x >= addressLeft - 1 && word.x < noteLeft && word.text != "short") {
            wrapped += word.text;
            ++lines;
        }
    EXPECT_EQ(wrapped, address);
    EXPECT_GT(lines, 5);
}

// White space inside a cell was collapsed. It is kept: leading and inner runs of spaces, tabs
// (to stops of four characters), line ends as line breaks; a NUL or control character shows
// as U+FFFD instead of vanishing.
TEST(PdfExport, CellsKeepTheirWhiteSpace) {
    FreshReportHome home;
    auto grid = std::make_shared<GridReport>(
        std::vector<std::string>{"Text"}, std::vector<float>{300},
        std::vector<std::vector<std::string>>{{"A0"}, {"    A4"}, {"X0 X1"}, {"X0     X5"}, {"\tC4"}, {"D0\r\nD1\rD2\nD3"},
                                              {std::string("E0\0E1\x01", 6)}});
    const FinishedReport finished = exported(grid);
    ASSERT_TRUE(finished.pdf);
    const std::string path = writePDF(*finished.pdf, home.directory());
    commandOutput("pdftoppm -r 60 -png '" + path + "' /tmp/stelvane-report-spaces");
    const std::vector<PlacedWord> words = placedWords(path);
    for (const char* text : {"A0", "A4", "X1", "X5", "C4", "D0", "D1", "D2", "D3"}) ASSERT_TRUE(wordOf(words, text)) << text;
    const double left = wordOf(words, "A0")->x;
    // Four leading spaces; five spaces inside where one was before.
    const double space = (wordOf(words, "A4")->x - left) / 4;
    EXPECT_GT(space, 2);
    EXPECT_NEAR(wordOf(words, "X5")->x - wordOf(words, "X1")->x, 4 * space, 0.5);
    // A tab goes to the next stop of four characters.
    EXPECT_NEAR(wordOf(words, "C4")->x - left, 4 * space, 0.5);
    // Line ends break the line, each once.
    EXPECT_NEAR(wordOf(words, "D1")->x, left, 0.5);
    EXPECT_GT(wordOf(words, "D1")->y, wordOf(words, "D0")->y);
    EXPECT_GT(wordOf(words, "D2")->y, wordOf(words, "D1")->y);
    EXPECT_GT(wordOf(words, "D3")->y, wordOf(words, "D2")->y);
    EXPECT_LT(wordOf(words, "D3")->y - wordOf(words, "D0")->y, 4 * (wordOf(words, "D1")->y - wordOf(words, "D0")->y));
    EXPECT_TRUE(wordOf(words, "E0\xEF\xBF\xBD" "E1\xEF\xBF\xBD"));
}

// Forty columns of 115 points are scaled onto the widest page: none is cut off.
TEST(PdfExport, ColumnsWiderThanThePageAreScaledToFit) {
    FreshReportHome home;
    auto grid = GridReport::numbered(3, 40);
    grid->widths_.assign(40, 115);
    auto pdf = exportOf(grid);
    EXPECT_EQ(pdf->pageWidth(), 2000);
    double total = 0;
    for (double width : pdf->pageColumnWidths()) total += width + PdfExport::kCellAllowance;
    EXPECT_LE(total, 2000 - PdfExport::kPageMargins + 1e-6);
    const FinishedReport finished = exported(grid);
    ASSERT_TRUE(finished.pdf);
    const std::string path = writePDF(*finished.pdf, home.directory());
    commandOutput("pdftoppm -r 40 -png '" + path + "' /tmp/stelvane-report-wide");
    const std::vector<std::string> pages = pdfPages(path);
    ASSERT_EQ(pages.size(), 1u);
    for (int column = 1; column <= 40; ++column) {
        EXPECT_EQ(occurrences(pages[0], "Header " + std::to_string(column) + " ") + occurrences(pages[0], "Header " + std::to_string(column) + "\n"),
                  1) << column;
        EXPECT_EQ(occurrences(pages[0], "r2c" + std::to_string(column) + " ") + occurrences(pages[0], "r2c" + std::to_string(column) + "\n"),
                  1) << column;
    }
}

TEST(PdfExport, AGridWithoutRowsGetsOnePageWithItsTitleAndHeader) {
    FreshReportHome home;
    auto grid = GridReport::numbered(0, 3);
    const FinishedReport finished = exported(grid);
    ASSERT_TRUE(finished.pdf);
    const std::vector<std::string> pages = pdfPages(writePDF(*finished.pdf, home.directory()));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(occurrences(pages[0], "Orders"), 1);
    EXPECT_EQ(occurrences(pages[0], "Header 3"), 1);
    EXPECT_EQ(occurrences(pages[0], "Page 1"), 1);
}

// Whatever keeps the PDF from starting reaches the delegate, so the screen can hide its
// indicator and say why.
TEST(PdfExport, WhatKeepsTheReportFromStartingReachesTheDelegate) {
    auto grid = GridReport::numbered(5, 2);
    const std::string resources = NSBundle::mainBundle().resourcePath();
    {  // No template to read.
        TemporaryDirectory empty;
        NSBundle::mainBundle().setResourcePath(empty.string());
        const FinishedReport finished = exported(grid);
        NSBundle::mainBundle().setResourcePath(resources);
        ASSERT_TRUE(finished.error);
        EXPECT_FALSE(finished.pdf);
        EXPECT_NE(finished.error->localizedDescription().find("report.mustache"), std::string::npos);
    }
    {  // A template that does not compile.
        TemporaryDirectory broken;
        std::ofstream((broken.path() / "report.mustache").string()) << "{{#items}}<tr>{{{Content}}}</tr>";
        NSBundle::mainBundle().setResourcePath(broken.string());
        const FinishedReport finished = exported(grid);
        NSBundle::mainBundle().setResourcePath(resources);
        ASSERT_TRUE(finished.error);
        EXPECT_EQ(finished.error->domain(), "MustacheErrorDomain");
    }
    {  // The generator is busy with another report.
        auto generator = std::make_shared<PdfReportGenerator>();
        auto first = std::make_shared<FinishedReport>(), second = std::make_shared<FinishedReport>();
        const Theme theme = themeWith(UIColor::blackColor(), UIColor::whiteColor());
        auto one = exportOf(grid), two = exportOf(grid);
        one->generatePDF(theme, first, generator);
        two->generatePDF(theme, second, generator);
        ASSERT_TRUE(runUntil([&] { return first->done() && second->done(); }));
        EXPECT_TRUE(first->pdf);
        ASSERT_TRUE(second->error);
        EXPECT_EQ(second->error->localizedDescription(), "A report is already being generated.");
    }
}

}  // namespace

