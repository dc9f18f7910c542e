// A table cell holding only text is laid out as one paragraph: its white space as the cell's
// "white-space" says, wrapped inside the cell where "overflow-wrap" lets it, right-to-left
// runs in visual order. Pages of a document are cut between lines of text.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/web/HTMLDocument.h"
#include "platform/web/UIPrintPageRenderer.h"
#include "platform/web/UIViewPrintFormatter.h"

namespace {

const NSURL kCellPage = *NSURL::URLWithString("http://host/page.html");

// A cell of a 90-pixel column in a table of two columns, the second column's cell "next".
std::string twoCells(const std::string& style, const std::string& text) {
    return "<body style='margin:0;font:12px sans-serif'><table style='border-collapse:collapse'><tr>"
           "<td style='width:90px;padding:0 5px;line-height:20px;" + style + "'>" + text +
           "</td><td style='padding:0'>next</td></tr></table></body>";
}

CGRect cell(HTMLDocument& document, std::size_t index) {
    document.layout(800);
    const std::vector<CGRect> cells = document.elementRects("td");
    return cells.size() > index ? cells[index] : CGRectZero;
}

TEST(HTMLCellText, WhiteSpaceKeptOrCollapsedAsTheCellSaysAndWrappedWhereItMay) {
    const std::string spaces(300, ' ');
    struct Case {
        const char* name;
        std::string style, text;
        int lines;        // the cell's height in lines of 20 pixels; 0: any number above 3
        bool keepsWidth;  // the cell stays 100 wide, so the next column stays where it is
    };
    const Case cases[] = {
        {"a short text", "white-space:pre-wrap", "Item 12", 1, true},
        {"a run of spaces, wrapped", "white-space:pre-wrap;overflow-wrap:anywhere", "X" + spaces + "Y", 0, true},
        {"leading spaces, wrapped", "white-space:pre-wrap;overflow-wrap:anywhere", spaces + "Y", 0, true},
        {"a long word, broken", "white-space:pre-wrap;overflow-wrap:anywhere", std::string(60, 'w'), 0, true},
        {"a long word, whole without leave", "white-space:pre-wrap", std::string(60, 'w'), 1, false},
        {"line ends kept", "white-space:pre-wrap", "a\nb\nc", 3, true},
        {"spaces collapsed", "white-space:normal", "  a" + spaces + "b  ", 1, true},
        {"line ends collapsed", "", "a\nb\nc", 1, true},
        {"line ends kept, spaces collapsed", "white-space:pre-line", "a   \n   b", 2, true},
        {"no wrapping", "white-space:nowrap", "one two three four five six seven eight", 1, false},
        {"words wrapped", "", "one two three four five six seven eight", 0, true},
    };
    HTMLDocument empty(twoCells("", ""), kCellPage);
    const double column = cell(empty, 1).origin.x;
    for (const Case& c : cases) {
        HTMLDocument document(twoCells(c.style, c.text), kCellPage);
        const CGRect first = cell(document, 0), next = cell(document, 1);
        if (c.lines > 0) EXPECT_EQ(first.size.height, 20 * c.lines) << c.name;
        else EXPECT_GT(first.size.height, 60) << c.name;
        if (c.keepsWidth) EXPECT_EQ(next.origin.x, column) << c.name;
        else EXPECT_GT(next.origin.x, column) << c.name;
    }
}

// A word broken for want of room (an address, a path) holds only its own characters on its
// lines, as a label's does: a column ten letters wide takes forty letters on four lines. A
// hyphen added at each break took a letter's room and made five.
TEST(HTMLCellText, AWordBrokenForWantOfRoomGetsNoHyphens) {
    auto oneCell = [](const std::string& style, const std::string& text) {
        return "<body style='margin:0'><table style='border-collapse:collapse'><tr><td style='padding:0;font:10px monospace;"
               "line-height:20px;" + style + "'>" + text + "</td></tr></table></body>";
    };
    HTMLDocument tenLetters(oneCell("white-space:nowrap", "abcdefghij"), kCellPage);
    const double width = std::ceil(cell(tenLetters, 0).size.width);
    ASSERT_GT(width, 0);
    const std::string word = "abcdefghijklmnopqrstuvwxyzabcdefghijklmn";
    HTMLDocument broken(oneCell("width:" + std::to_string(int(width)) + "px;white-space:pre-wrap;overflow-wrap:anywhere", word),
                        kCellPage);
    EXPECT_EQ(cell(broken, 0).size.height, 4 * 20);
}

// A page band ends at the top of the line it would cut; where lines overlap all the way up
// (text taller than its boxes), at its full height.
TEST(HTMLCellText, PagesAreCutBetweenLines) {
    std::string words;
    for (int i = 0; i < 200; ++i) words += "w" + std::to_string(1000 + i) + " ";
    HTMLDocument paragraph(twoCells("", words), kCellPage);
    paragraph.layout(800);
    EXPECT_EQ(paragraph.pageBreak(0, 95), 80);
    EXPECT_EQ(paragraph.pageBreak(0, 100), 100);
    EXPECT_EQ(paragraph.pageBreak(80, 170), 160);
    // Plain text of the page, not in a cell, too: between its words' boxes, which are shorter
    // than the lines.
    HTMLDocument text("<body style='margin:0;font:12px sans-serif;line-height:20px'><div style='width:90px'>" + words + "</div></body>",
                      kCellPage);
    text.layout(800);
    EXPECT_NEAR(text.pageBreak(0, 95), 80, 3);
    std::string squeezed = "<body style='margin:0;font:12px sans-serif'>";
    for (int i = 0; i < 50; ++i) squeezed += "<div style='height:5px'>Item " + std::to_string(i) + "</div>";
    HTMLDocument overlapping(squeezed + "</body>", kCellPage);
    overlapping.layout(800);
    EXPECT_EQ(overlapping.pageBreak(0, 101), 101);
}

class TallPages final : public UIPrintPageRenderer {
public:
    explicit TallPages(double height) : height_(height) {}
    CGRect paperRect() const override { return CGRectMake(0, 0, 200, height_); }

private:
    double height_;
};

// A paragraph taller than a page goes on over pages of whole lines; the part of the page above
// the rows, shown again on every page after the first, takes its room from them.
TEST(HTMLCellText, PrintedPagesHoldWholeLinesUnderTheRepeatedHead) {
    std::string words;
    for (int i = 0; i < 100; ++i) words += "w" + std::to_string(1000 + i) + " ";
    auto document = std::make_shared<HTMLDocument>(
        "<body style='margin:0;font:12px sans-serif'><div style='height:30px'>Head</div>" + twoCells("", words) + "</body>", kCellPage);
    auto formatter = std::make_shared<UIViewPrintFormatter>(document);
    TallPages pages(195);
    pages.addPrintFormatter(formatter, 0);
    const int whole = pages.numberOfPages();
    formatter->setRepeatedHeadHeight(30);
    pages.prepareForDrawingPages({0, 1});
    EXPECT_GT(pages.numberOfPages(), whole);
    // A head taller than a quarter of the page is not repeated.
    formatter->setRepeatedHeadHeight(60);
    pages.prepareForDrawingPages({0, 1});
    EXPECT_EQ(pages.numberOfPages(), whole);
}

}  // namespace
