// Cells of the PDF report as the grid shows them, read back by pdftotext: white space that
// wraps inside its own column, right-to-left words in visual order, characters no font has
// carried by the text, and a cell taller than a page broken between its lines.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "foundation/Theme.h"
#include "reports/pdf/PdfExport.h"
#include "tests/reports/pdf/ReportTesting.h"
#include "tests/support/CommandOutput.h"
#include "tests/support/RunLoopTesting.h"

namespace {

constexpr double kPageWidth = 1000, kMargin = 20;

struct Exported {
    FreshReportHome home;
    std::string path;
    std::vector<PageWord> words;
    int pages = 0;
};

// The grid exported to a PDF that the test reads back.
void exportGrid(const std::shared_ptr<GridReport>& grid, Exported& out) {
    auto pdf = std::make_shared<PdfExport>(grid, grid->reportColumns(), grid->reportColumnWidths(), grid->reportRowsCount(),
                                           grid->reportTitle());
    auto finished = std::make_shared<FinishedReport>();
    auto generator = std::make_shared<PdfReportGenerator>();
    pdf->generatePDF(Theme(), finished, generator);
    ASSERT_TRUE(runUntil([&] { return finished->done(); }));
    ASSERT_TRUE(finished->pdf) << (finished->error ? finished->error->localizedDescription() : "");
    out.path = writePDF(*finished->pdf, out.home.directory());
    out.words = pageWords(out.path);
    for (const PageWord& word : out.words) out.pages = std::max(out.pages, word.page);
}

std::vector<const PageWord*> find(const Exported& report, const std::string& text, int page = 0) {
    std::vector<const PageWord*> found;
    for (const PageWord& word : report.words)
        if (word.text == text && (page == 0 || word.page == page)) found.push_back(&word);
    return found;
}

// The left edges of the headers on a page, in column order; empty when one is missing.
std::vector<double> headerLefts(const Exported& report, const std::vector<std::string>& headers, int page) {
    std::vector<double> lefts;
    for (const std::string& header : headers) {
        const auto found = find(report, header, page);
        if (found.size() != 1) return {};
        lefts.push_back(found[0]->left);
    }
    return lefts;
}

// The column a word lies in, from the headers' left edges; -1 left of the first.
int columnOf(const PageWord& word, const std::vector<double>& lefts) {
    int column = -1;
    for (std::size_t i = 0; i < lefts.size(); ++i)
        if (word.left >= lefts[i] - 1) column = int(i);
    return column;
}

// A run of spaces or tabs (which show as spaces) wider than its column, leading, trailing or
// the padding of a fixed-width value, pushed the columns right of it off the page: it wraps
// inside its column now, and every column keeps its place on every page.
TEST(PdfCellText, WhiteSpaceWrapsInsideItsOwnColumn) {
    const std::vector<std::string> headers{"Alpha", "Bravo", "Charlie", "Delta"};
    auto grid = std::make_shared<GridReport>(
        headers, std::vector<float>{80, 200, 80, 60},
        std::vector<std::vector<std::string>>{{"a1", std::string(100, '\t') + "Y", "c1", "d1"},
                                              {"a2", std::string(300, ' ') + "X", "c2", "d2"},
                                              {"a3", "X" + std::string(300, ' '), "c3", "d3"},
                                              {"a4", "b4", "abc" + std::string(97, ' '), "d4"},
                                              {"a5", "b" + std::string(40, ' ') + "5", "c5", "d5"}});
    Exported report;
    exportGrid(grid, report);
    ASSERT_GE(report.pages, 1);
    std::vector<double> lefts;
    for (int page = 1; page <= report.pages; ++page) {
        lefts = headerLefts(report, headers, page);
        ASSERT_EQ(lefts.size(), headers.size()) << "page " << page << " lacks a column";
        EXPECT_LT(find(report, "Delta", page)[0]->right, kPageWidth - kMargin) << "page " << page;
    }
    // Each cell's words in their own column, the last column's at its left edge.
    const std::vector<std::pair<std::string, int>> cells{{"a1", 0}, {"Y", 1}, {"c1", 2}, {"d1", 3}, {"X", 1}, {"c3", 2},
                                                         {"d3", 3}, {"abc", 2}, {"d4", 3}, {"b", 1}, {"5", 1}, {"d5", 3}};
    for (const auto& [text, column] : cells) {
        const auto found = find(report, text);
        ASSERT_FALSE(found.empty()) << text;
        for (const PageWord* word : found) {
            EXPECT_EQ(columnOf(*word, headerLefts(report, headers, word->page)), column) << text;
            EXPECT_LT(word->right, kPageWidth - kMargin) << text;
        }
    }
    for (const char* text : {"d1", "d2", "d3", "d4", "d5"}) EXPECT_NEAR(find(report, text)[0]->left, lefts[3], 1) << text;
}

// Words of right-to-left sentences stood in their logical order from left to right; the grid
// (and other readers' PDFs of the same cells) put the last word on the left. Each line of a
// cell is laid out in visual order now; left-to-right words and digits keep theirs.
TEST(PdfCellText, RightToLeftWordsStandInVisualOrder) {
    const std::string peace = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", world = "\xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D";
    const std::string hello = "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7";
    const std::string theWorld = "\xD8\xA8\xD8\xA7\xD9\x84\xD8\xB9\xD8\xA7\xD9\x84\xD9\x85";
    auto grid = std::make_shared<GridReport>(
        std::vector<std::string>{"Id", "Text"}, std::vector<float>{60, 400},
        std::vector<std::vector<std::string>>{{"1", peace + " " + world}, {"2", "abc " + hello + " 123 " + theWorld + " xyz"}});
    Exported report;
    exportGrid(grid, report);
    // pdftotext places right-to-left text letter by letter: each word is found by a letter no
    // other word has (shin, ayin; hah, ain).
    std::map<std::string, double> left;
    for (const PageWord& word : report.words)
        if (!left.count(word.text)) left[word.text] = word.left;
    const std::string shin = "\xD7\xA9", ayin = "\xD7\xA2", hah = "\xD8\xAD", ain = "\xD8\xB9";
    for (const std::string& word : {shin, ayin, hah, ain, std::string("abc"), std::string("123"), std::string("xyz")})
        ASSERT_TRUE(left.count(word)) << word << " is missing";
    EXPECT_LT(left[ayin], left[shin]) << world << " left of " << peace;
    const std::vector<std::string> order{"abc", ain, "123", hah, "xyz"};
    for (std::size_t i = 1; i < order.size(); ++i) EXPECT_LT(left[order[i - 1]], left[order[i]]) << order[i - 1] << " before " << order[i];
    // Read back as a whole, the words are whole.
    const std::string text = commandOutput("pdftotext '" + report.path + "' - 2>/dev/null");
    for (const std::string& word : {hello, theWorld}) EXPECT_EQ(occurrences(text, word), 1) << word << " in\n" << text;
}

// Characters no installed font has are drawn as boxes showing their codes, as the grid draws
// them; the text of the page held the boxes' digits ("01F" for every emoji). It holds the
// characters themselves now, for copying, searching and reading out.
TEST(PdfCellText, CharactersWithoutAGlyphKeepTheirText) {
    const std::vector<std::string> texts{"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD",  // thumbs up, medium skin tone
                                         "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7",  // a family
                                         "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7",  // a flag
                                         "\xE6\xBC\xA2\xE5\xAD\x97",          // CJK
                                         "ok \xF0\x9F\x91\x8D fine"};
    std::vector<std::vector<std::string>> rows;
    for (const std::string& text : texts) rows.push_back({text});
    auto grid = std::make_shared<GridReport>(std::vector<std::string>{"Mood \xF0\x9F\x99\x82"}, std::vector<float>{300}, rows);
    Exported report;
    exportGrid(grid, report);
    const std::string text = commandOutput("pdftotext '" + report.path + "' - 2>/dev/null");
    for (const std::string& cell : texts) EXPECT_EQ(occurrences(text, cell), 1) << cell << " in\n" << text;
    EXPECT_EQ(occurrences(text, "Mood \xF0\x9F\x99\x82"), 1) << text;
    for (const char* digits : {"01F", "6F", "5B"}) EXPECT_EQ(occurrences(text, digits), 0) << digits << " in\n" << text;
}

// A cell taller than a page goes on over pages, cut between its lines, under the header row
// again: the last line of a page was halved by the footer and came again at the head of the
// next, so that its text was read twice.
TEST(PdfCellText, ACellTallerThanAPageBreaksBetweenLines) {
    std::string tall;
    std::vector<std::string> expected;
    for (int n = 1; tall.size() < 10000; ++n) {
        char word[16];
        std::snprintf(word, sizeof word, "w%05d", n);
        expected.push_back(word);
        tall += std::string(word) + " ";
    }
    const std::vector<std::string> headers{"First", "Tall", "Last"};
    auto grid = std::make_shared<GridReport>(headers, std::vector<float>{80, 200, 80},
                                             std::vector<std::vector<std::string>>{{"before", "short", "x"},
                                                                                   {"f1", tall, "l1"},
                                                                                   {"after", "short", "y"}});
    Exported report;
    exportGrid(grid, report);
    ASSERT_GE(report.pages, 3);
    std::vector<std::string> read;
    for (int page = 1; page <= report.pages; ++page) {
        ASSERT_EQ(headerLefts(report, headers, page).size(), headers.size()) << "page " << page << " lacks its header row";
        const auto footer = find(report, "Page", page);
        ASSERT_EQ(footer.size(), 1u) << "page " << page;
        std::vector<const PageWord*> words;
        for (const PageWord& word : report.words)
            if (word.page == page && word.text.size() == 6 && word.text[0] == 'w') words.push_back(&word);
        std::stable_sort(words.begin(), words.end(), [](const PageWord* a, const PageWord* b) {
            return a->top < b->top - 1 || (std::abs(a->top - b->top) <= 1 && a->left < b->left);
        });
        for (const PageWord* word : words) {
            // Whole lines, above the footer's rule.
            EXPECT_LT(word->bottom, footer[0]->top - 2) << word->text << " on page " << page;
            read.push_back(word->text);
        }
    }
    EXPECT_EQ(read, expected) << "each line once, in order";
}

}  // namespace
