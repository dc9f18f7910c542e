/*
 * Draws pages through PDFContext into a shared byte buffer, then checks the finished bytes with
 * command-line PDF tools instead of the class's own code. Each test keeps its own reference to the
 * buffer, so the bytes can still be read once the context has gone. The buffer is read only after
 * the document is complete, either because the context left its scope or because close() was
 * called. The bytes then go to a file in a temporary folder, whose path is put into the commands.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/graphics/PDFContext.h"
#include "platform/graphics/TextLayout.h"
#include "tests/support/CommandOutput.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

// The stream is a temporary, so it is flushed and closed at the end of its statement, before the
// path is returned to a reader. The name is fixed: a second call with the same folder overwrites
// the first document.
std::string writeFile(const TemporaryDirectory& folder, const Bytes& bytes) {
    const std::string path = folder.string() + "/document.pdf";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

TEST(PDFContext, WritesPagesOfTheirOwnSizesThatIndependentReadersAccept) {
    auto data = std::make_shared<Bytes>();
    {
        PDFContext pdf(data, CGRectMake(0, 0, 800, 1000));
        EXPECT_EQ(pdf.bounds(), CGRectMake(0, 0, 800, 1000));
        pdf.beginPage();
        TextStyle style;
        style.font.size = 20;
        TextLayout::draw(pdf.context(), "Orders of the day", CGRectMake(40, 40, 400, 30), style);
        // A transform left behind on one page does not reach the next.
        pdf.context().translate(500, 500);
        // A rectangle given here sets the size of this page alone. The next beginPage() without
        // one goes back to the constructor's 800 x 1000, which the size check for page 3 relies
        // on.
        pdf.beginPage(CGRectMake(0, 0, 1000, 800));
        TextLayout::draw(pdf.context(), "Second page", CGRectMake(40, 40, 400, 30), style);
        pdf.beginPage();
        EXPECT_EQ(pdf.pageCount(), 3);
        EXPECT_TRUE(data->empty()) << "the bytes come when the document is complete";
    }
    // Stops the test here, as the tools below would have no document to read.
    ASSERT_FALSE(data->empty());
    TemporaryDirectory folder;
    const std::string path = writeFile(folder, *data);
    int status = 0;
    const std::string check = commandOutput("qpdf --check '" + path + "'", &status);
    EXPECT_EQ(status, 0) << check;
    const std::string info = commandOutput("pdfinfo -f 1 -l 3 '" + path + "'");
    // The spaces are part of the match: these strings follow pdfinfo's column padding exactly.
    EXPECT_NE(info.find("Pages:           3"), std::string::npos) << info;
    EXPECT_NE(info.find("Page    1 size:  800 x 1000 pts"), std::string::npos) << info;
    EXPECT_NE(info.find("Page    2 size:  1000 x 800 pts"), std::string::npos) << info;
    EXPECT_NE(info.find("Page    3 size:  800 x 1000 pts"), std::string::npos) << info;
    EXPECT_EQ(info.find("Title:"), std::string::npos) << info;
    EXPECT_EQ(info.find("Author:"), std::string::npos) << info;
    const std::string text = commandOutput("pdftotext -layout '" + path + "' -");
    EXPECT_NE(text.find("Orders of the day"), std::string::npos) << text;
    EXPECT_NE(text.find("Second page"), std::string::npos) << text;
    const std::string fonts = commandOutput("pdffonts '" + path + "'");
    EXPECT_NE(fonts.find("DejaVuSans"), std::string::npos) << fonts;
    EXPECT_NE(fonts.find(" yes "), std::string::npos) << "embedded: " << fonts;
}

// A character no font has is drawn as a box with its code; the text of the page holds the
// character, not the code's digits. Text of both directions reads back whole.
TEST(PDFContext, TextKeepsCharactersThatAreDrawnAsBoxes) {
    const std::vector<std::string> lines{"Mood \xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD fine", "\xE6\xBC\xA2\xE5\xAD\x97 kanji",
                                         "caf\xC3\xA9 \xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7"};
    auto data = std::make_shared<Bytes>();
    {
        PDFContext pdf(data, CGRectMake(0, 0, 400, 300));
        pdf.beginPage();
        TextStyle style;
        style.font.size = 14;
        // Tops fall at 20, 50 and 80, so the three lines stay apart and well inside the 300-point
        // page.
        for (std::size_t i = 0; i < lines.size(); ++i)
            TextLayout::draw(pdf.context(), lines[i], CGRectMake(20, 20 + 30 * double(i), 360, 30), style);
    }
    TemporaryDirectory folder;
    std::string text = commandOutput("pdftotext '" + writeFile(folder, *data) + "' -");
    // pdftotext marks the right-to-left runs it finds.
    for (const char* mark : {"\xE2\x80\xAB", "\xE2\x80\xAC"})
        for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark)) text.erase(at, 3);
    for (const std::string& line : lines) EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
    // The box for U+1F44D shows its code as 01F over 44D, and the one for U+6F22 as 6F over 22.
    // Finding those digits would mean the code was written as text in place of the character.
    EXPECT_EQ(text.find("01F"), std::string::npos) << text;
    EXPECT_EQ(text.find("6F"), std::string::npos) << text;
}

TEST(PDFContext, ADocumentWithoutPagesIsAValidEmptyDocument) {
    auto data = std::make_shared<Bytes>();
    PDFContext pdf(data, CGRectMake(0, 0, 800, 1000));
    pdf.context().fillRect(CGRectMake(0, 0, 10, 10));  // before any page: kept nowhere
    // Completes the bytes while the context is still alive, so this test needs no inner scope
    // before reading them.
    pdf.close();
    pdf.beginPage();  // after the close: nothing
    EXPECT_EQ(pdf.pageCount(), 0);
    TemporaryDirectory folder;
    const std::string path = writeFile(folder, *data);
    int status = 0;
    const std::string check = commandOutput("qpdf --check '" + path + "'", &status);
    EXPECT_EQ(status, 0) << check;
    // poppler refuses a document without pages outright; qpdf counts them.
    EXPECT_EQ(commandOutput("qpdf --show-npages '" + path + "'"), "0\n");
}

}  // namespace
