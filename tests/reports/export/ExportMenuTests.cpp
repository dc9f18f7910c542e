// The export menu as data, the codes its rows start, and the names documents are offered
// and attached under.

#include <gtest/gtest.h>

#include "reports/export/ExportCode.h"
#include "reports/export/ExportFileName.h"
#include "reports/exportscreens/ExportMenu.h"

namespace {

TEST(ExportMenu, SixRowsInOrder) {
    const ExportMenu menu;
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Save CSV", "savecsv"}, {"Save PDF", "savepdf"}, {"Save XLS", "savexls"},
        {"Mail CSV", "mailcsv"}, {"Mail PDF", "mailpdf"}, {"Mail XLS", "mailxls"},
    };
    ASSERT_EQ(menu.rows().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(menu.rows()[i].text, expected[i].first);
        EXPECT_EQ(menu.rows()[i].image, expected[i].second);
        // Row 0 starts 1001 and row 5 starts 1006.
        EXPECT_EQ(menu.codeForRow(i), 1001 + i);
    }
    // Index 6 is just past the last row and gives 0 instead of a code.
    EXPECT_EQ(menu.codeForRow(6), 0u);
    EXPECT_EQ(menu.title(), "Options");
    EXPECT_EQ(std::string(ExportMenu::screenId), "List Image Selector");
    EXPECT_EQ(menu.popupContentSize(), (CGSize{645, 275 + 44})) << "its rows, bar and search bar";
}

// Codes count through CSV, PDF and XLS within one destination before moving to the next: 1005 is
// 1001 + 3 + 1, one destination and one document on, so PDF by mail. The menu's rows end at 1006,
// so the cloud codes are covered only here.
TEST(ExportCode, EachCodeIsOneDocumentToOneDestination) {
    using D = ExportCode::Document;
    using To = ExportCode::Destination;
    const struct {
        std::uint64_t code;
        D document;
        To destination;
    } cases[] = {
        {1001, D::CSV, To::Local}, {1002, D::PDF, To::Local}, {1003, D::XLS, To::Local},
        {1004, D::CSV, To::Mail},  {1005, D::PDF, To::Mail},  {1006, D::XLS, To::Mail},
        {1007, D::CSV, To::Cloud}, {1008, D::PDF, To::Cloud}, {1009, D::XLS, To::Cloud},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(ExportCode::isExport(c.code));
        EXPECT_EQ(ExportCode::document(c.code), c.document) << c.code;
        EXPECT_EQ(ExportCode::destination(c.code), c.destination) << c.code;
    }
    // The nearest codes on either side of the range, to pin both bounds.
    EXPECT_FALSE(ExportCode::isExport(1000));
    EXPECT_FALSE(ExportCode::isExport(1010));
    EXPECT_EQ(ExportCode::mimeType(D::CSV), "text/csv");
    EXPECT_EQ(ExportCode::mimeType(D::PDF), "application/pdf");
    EXPECT_EQ(ExportCode::mimeType(D::XLS), "application/vnd.ms-excel");
    EXPECT_EQ(ExportCode::saveTitle(D::XLS), "Save XLS");
}

TEST(ExportFileName, TitlesBecomeNamesOfOneFile) {
    // Each slash or control character becomes one underscore, even U+0085 with its two bytes. Dots
    // are kept, so "../../etc/passwd" turns into a single name with three underscores. Empty, "."
    // and ".." cannot name a file and become "Export", while "..." can and stays, giving
    // "....xls". The title with a zero byte is built with its length, since the literal alone
    // would end at that byte.
    const struct {
        std::string title;
        std::string name;
    } cases[] = {
        {"Orders", "Orders.xls"},
        {"$/Project/a.cs", "$_Project_a.cs.xls"},
        {"../../etc/passwd", ".._.._etc_passwd.xls"},
        {std::string("a\0b", 3), "a_b.xls"},
        {"tab\there\nline\x7F", "tab_here_line_.xls"},
        {"c1 \xC2\x85 next", "c1 _ next.xls"},  // U+0085, a control character too
        {"caf\xC3\xA9 \xF0\x9F\x93\x8A", "caf\xC3\xA9 \xF0\x9F\x93\x8A.xls"},
        {"", "Export.xls"},
        {".", "Export.xls"},
        {"..", "Export.xls"},
        {"...", "....xls"},
        {"\xFF", "\xEF\xBF\xBD.xls"},  // an ill-formed byte becomes U+FFFD
    };
    for (const auto& c : cases) EXPECT_EQ(ExportFileName::forTitle(c.title, "xls"), c.name) << c.title;
}

TEST(ExportFileName, LongTitlesAreCutToAFileNameBetweenCharacters) {
    const std::string title(300, 'a');
    // 251 letters and the four bytes of ".csv" make 255, the usual limit for one file name on
    // Linux.
    EXPECT_EQ(ExportFileName::forTitle(title, "csv"), std::string(251, 'a') + ".csv");
    // "é" is two bytes: 251 bytes would end inside one.
    std::string accents;
    for (int i = 0; i < 200; ++i) accents += "\xC3\xA9";
    const std::string name = ExportFileName::forTitle(accents, "csv");
    // 200 accents are 400 bytes. A cut at 251 would split the 126th, so 125 stay: 250 bytes, and
    // 254 with the extension.
    EXPECT_EQ(name, accents.substr(0, 250) + ".csv");
}

}  // namespace
