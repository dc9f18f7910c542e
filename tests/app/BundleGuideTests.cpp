// The user guide the help menu previews, read by independent readers: its pages, its headings
// in the order of its text, and its fonts carried inside it.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TemporaryDirectory.h"
#include "platform/foundation/NSBundle.h"
#include "tests/support/CommandOutput.h"

namespace {

// The title and section headings of the guide's text, in order.
std::vector<std::string> headingsOfTheText() {
    std::ifstream in(sourceDirectory().string() + "/resources/guide/StelvaneUserGuide.txt");
    std::vector<std::string> headings;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("## ", 0) == 0) headings.push_back(line.substr(3));
        else if (line.rfind("# ", 0) == 0) headings.push_back(line.substr(2));
    }
    return headings;
}

class BundleGuideTest : public testing::Test {
protected:
    void SetUp() override {
        // Where the help menu finds it.
        const auto found = NSBundle::mainBundle().pathForResource("StelvaneUserGuide", "pdf");
        ASSERT_TRUE(found);
        path_ = "'" + *found + "'";
    }
    std::string path_;
};

TEST_F(BundleGuideTest, PagesAreA4AndEveryHeadingComesInOrder) {
    int status = -1;
    const std::string info = commandOutput("pdfinfo " + path_, &status);
    ASSERT_EQ(status, 0) << info;
    EXPECT_NE(info.find("Title:           Stelvane User Guide"), std::string::npos) << info;
    EXPECT_NE(info.find("Page size:       595.276 x 841.89 pts (A4)"), std::string::npos) << info;
    std::smatch pages;
    ASSERT_TRUE(std::regex_search(info, pages, std::regex(R"(Pages:\s+(\d+))"))) << info;
    const int pageCount = std::stoi(pages[1]);
    EXPECT_GE(pageCount, 3);
    EXPECT_LE(pageCount, 12);

    const std::string text = commandOutput("pdftotext -layout " + path_ + " -", &status);
    ASSERT_EQ(status, 0) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\f'), pageCount);
    const std::vector<std::string> headings = headingsOfTheText();
    ASSERT_EQ(headings.size(), 8u);
    EXPECT_EQ(headings.front(), "Stelvane User Guide");
    std::size_t at = 0;
    for (const std::string& heading : headings) {
        const std::size_t found = text.find(heading, at);
        EXPECT_NE(found, std::string::npos) << "\"" << heading << "\" is not after the heading before it";
        if (found != std::string::npos) at = found + heading.size();
    }
}

TEST_F(BundleGuideTest, EveryPictureTakenIsInTheGuide) {
    // "[picture NAME.png: caption]" lines of the text whose snap exists; the layout leaves out
    // those not taken yet.
    std::ifstream in(sourceDirectory().string() + "/resources/guide/StelvaneUserGuide.txt");
    const std::regex picture(R"(^\[picture ([^:\]]+):)");
    int taken = 0;
    std::string line;
    std::smatch match;
    while (std::getline(in, line))
        if (std::regex_search(line, match, picture) &&
            std::filesystem::exists(sourceDirectory() / "resources" / "guide" / "pictures" / match[1].str()))
            ++taken;
    EXPECT_GE(taken, 1);

    int status = -1;
    const std::string images = commandOutput("pdfimages -list " + path_, &status);
    ASSERT_EQ(status, 0) << images;
    // Two heading lines, then one line per image.
    const auto lines = std::count(images.begin(), images.end(), '\n');
    EXPECT_EQ(lines - 2, taken) << images;
}

TEST_F(BundleGuideTest, EveryFontIsDejaVuAndEmbedded) {
    int status = -1;
    const std::string fonts = commandOutput("pdffonts " + path_, &status);
    ASSERT_EQ(status, 0) << fonts;
    std::istringstream lines(fonts);
    std::string line;
    int rows = 0;
    std::getline(lines, line);  // the column names
    std::getline(lines, line);  // the rule under them
    while (std::getline(lines, line)) {
        if (line.empty()) continue;
        ++rows;
        EXPECT_NE(line.find("DejaVuSans"), std::string::npos) << line;
        // "emb" is the first of the three yes/no columns.
        EXPECT_TRUE(std::regex_search(line, std::regex(R"(\s+yes\s+(yes|no)\s+(yes|no)\s+\d+\s+\d+\s*$)"))) << line;
    }
    EXPECT_GE(rows, 2) << fonts;
}

}  // namespace
