// The documents folder as the user sees it: listing, folders, text files, dated logs, and names
// that would leave the folder.

#include <filesystem>
#include <fstream>

#include "foundation/FileManager.h"
#include "foundation/NSDate+Extras.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NSException.h"
#include "platform/foundation/NSFileManager.h"
#include "tests/foundation/StoreHome.h"

namespace {

namespace fs = std::filesystem;

class DocumentsTest : public StoreHome {
protected:
    void TearDown() override {
        NSFileManager::setBeforeRenameHookForTesting(nullptr);
        Clock::unpin();
        StoreHome::TearDown();
    }
    std::string documents() const { return home() + "/Documents"; }
    static void put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    static std::string contents(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // A node for `name` inside `folder`.
    static FileInfoPtr child(const FileInfoPtr& folder, const std::string& name) {
        return std::make_shared<FileInfo>(name, false, folder, "");
    }
    // The reason of the STVException the call raises, or "" when it raises none.
    static std::string raised(const std::function<void()>& call) {
        try {
            call();
        } catch (const NSException& exception) {
            EXPECT_EQ(exception.name(), "STVException");
            return exception.reason();
        }
        return "";
    }
};

TEST_F(DocumentsTest, ListingGivesOneNodePerEntryUnderItsFolder) {
    const auto home = FileManager::getHomeDirectory();
    EXPECT_EQ(home->name(), "Documents");
    EXPECT_EQ(home->fullName(), documents());
    EXPECT_TRUE(home->isDir());
    EXPECT_FALSE(home->parent());
    EXPECT_TRUE(FileManager::getChilds(home).empty());

    put(documents() + "/query.sql", "select 1");
    put(documents() + "/.hidden", "");
    fs::create_directory(documents() + "/reports");
    const auto children = FileManager::getChilds(home);
    ASSERT_EQ(children.size(), 3u);
    for (const auto& node : children) {
        SCOPED_TRACE(node->name());
        EXPECT_EQ(node->parent(), home);
        EXPECT_EQ(node->fullName(), documents() + "/" + node->name());
        EXPECT_EQ(node->isDir(), node->name() == "reports");
    }
    EXPECT_EQ(FileManager::getHomeDirectoryContents().size(), 3u);

    const auto missing = std::make_shared<FileInfo>("gone", true, home, documents() + "/gone");
    EXPECT_NE(raised([&] { FileManager::getChilds(missing); }), "");
}

TEST_F(DocumentsTest, CreatingAFolderAnswersNoOverAnythingThere) {
    const auto home = FileManager::getHomeDirectory();
    auto folder = child(home, "Scripts");
    EXPECT_TRUE(FileManager::createDirectory(folder));
    EXPECT_TRUE(fs::is_directory(documents() + "/Scripts"));
    EXPECT_EQ(folder->fullName(), documents() + "/Scripts");
    EXPECT_TRUE(FileManager::isFileExists(folder));
    EXPECT_TRUE(alerts().empty());

    put(documents() + "/notes.txt", "keep me");
    for (const char* name : {"Scripts", "notes.txt"}) {
        SCOPED_TRACE(name);
        MessageHelper::recorder().clear();
        EXPECT_FALSE(FileManager::createDirectory(child(home, name)));
        ASSERT_EQ(alerts().size(), 1u);
        EXPECT_EQ(alerts()[0].message, "Folder already exists.");
        EXPECT_FALSE(alerts()[0].isError);
    }
    EXPECT_EQ(contents(documents() + "/notes.txt"), "keep me");

    // No intermediate folders: a missing parent is a file-system error.
    auto orphan = child(std::make_shared<FileInfo>("missing", true, home, documents() + "/missing"), "inner");
    EXPECT_NE(raised([&] { FileManager::createDirectory(orphan); }), "");
    EXPECT_FALSE(fs::exists(documents() + "/missing"));

    EXPECT_EQ(FileManager::createDirectoryName("logs"), documents() + "/logs");
    EXPECT_EQ(FileManager::createDirectoryName("logs"), documents() + "/logs");
    EXPECT_EQ(FileManager::createDirectoryName("notes.txt"), std::nullopt);
    EXPECT_EQ(FileManager::createDirectoryName("a/b"), std::nullopt);
}

TEST_F(DocumentsTest, TextFilesRoundTripAndRemoval) {
    const auto home = FileManager::getHomeDirectory();
    auto file = child(home, "greeting.sql");
    FileManager::writeToTextFile(file, "Grüße ✓\nselect 1;");
    EXPECT_EQ(FileManager::readtTextFile(file), "Grüße ✓\nselect 1;");
    FileManager::writeToTextFile(file, "shorter");
    EXPECT_EQ(FileManager::readtTextFile(file), "shorter");

    // The platform detects the encoding: UTF-16 with a byte-order mark, Latin-1 bytes.
    put(documents() + "/utf16.txt", std::string("\xFF\xFE" "G\0r\0\xFC\0", 8));
    EXPECT_EQ(FileManager::readtTextFile(child(home, "utf16.txt")), "Grü");
    put(documents() + "/latin1.txt", "Gr\xFC\xDF" "e");
    EXPECT_EQ(FileManager::readtTextFile(child(home, "latin1.txt")), "Grüße");
    EXPECT_NE(raised([&] { FileManager::readtTextFile(child(home, "absent.sql")); }), "");

    fs::create_directories(documents() + "/old/deep");
    put(documents() + "/old/deep/x.sql", "x");
    auto folder = child(home, "old");
    FileManager::removeFileInfo(folder);
    EXPECT_FALSE(fs::exists(documents() + "/old"));
    EXPECT_EQ(folder->fullName(), documents() + "/old");
    FileManager::removeFileInfo(folder);  // already gone: nothing happens
    EXPECT_FALSE(FileManager::isFileExists(folder));
}

TEST_F(DocumentsTest, AFailedWriteLeavesTheSavedFileWhole) {
    const auto home = FileManager::getHomeDirectory();
    auto file = child(home, "report.sql");
    FileManager::writeToTextFile(file, "select * from orders;");
    NSFileManager::setBeforeRenameHookForTesting([](const std::string&) { return false; });
    EXPECT_NE(raised([&] { FileManager::writeToTextFile(file, "half"); }), "");
    NSFileManager::setBeforeRenameHookForTesting(nullptr);
    EXPECT_EQ(contents(documents() + "/report.sql"), "select * from orders;");
    // No temporary file is left among the user's files.
    EXPECT_EQ(FileManager::getHomeDirectoryContents().size(), 1u);
}

TEST_F(DocumentsTest, NamesThatWouldLeaveTheFolderAreRefused) {
    fs::create_directories(documents() + "/inner");
    put(home() + "/outside.txt", "outside");
    put(documents() + "/inner/kept.txt", "kept");
    const auto inner = std::make_shared<FileInfo>("inner", true, FileManager::getHomeDirectory(), documents() + "/inner");

    const std::string names[] = {"", ".", "..", "../../outside.txt", "a/b", std::string("x\0y", 3), "/tmp"};
    for (const std::string& name : names) {
        SCOPED_TRACE("name \"" + name + "\"");
        MessageHelper::recorder().clear();
        EXPECT_FALSE(FileManager::createDirectory(child(inner, name)));
        ASSERT_EQ(alerts().size(), 1u);
        EXPECT_EQ(alerts()[0].message, "Invalid File Name.");
        EXPECT_EQ(raised([&] { FileManager::writeToTextFile(child(inner, name), "overwritten"); }), "Invalid File Name.");
        EXPECT_EQ(raised([&] { FileManager::removeFileInfo(child(inner, name)); }), "Invalid File Name.");
        EXPECT_FALSE(FileManager::isFileExists(child(inner, name)));
    }
    // A root node has no folder to hold it: removing it is refused too.
    EXPECT_EQ(raised([&] { FileManager::removeFileInfo(FileManager::getHomeDirectory()); }), "Invalid File Name.");

    EXPECT_EQ(contents(home() + "/outside.txt"), "outside");
    EXPECT_EQ(contents(documents() + "/inner/kept.txt"), "kept");
    EXPECT_TRUE(fs::is_directory(documents()));
    EXPECT_FALSE(fs::exists(documents() + "/a"));
}

TEST_F(DocumentsTest, DatedLogFilesGetANameTheFileSystemTakes) {
    Clock::pin(Date{1765522920});  // 12 December 2025, 07:02 UTC
    const std::string dateText = getDateTimeString(Clock::now());
    ASSERT_NE(dateText.find(':'), std::string::npos) << "the time of day should hold a colon: " << dateText;
    std::string expected = "Query_" + dateText + ".txt";
    for (char& c : expected)
        if (c == ':' || c == '/') c = '-';

    const std::string path = FileManager::writeLogFile("Query", "Grüße ✓");
    EXPECT_EQ(path, documents() + "/logs/" + expected);
    EXPECT_EQ(contents(path), "Grüße ✓");

    // The folder exists now; a second log of the same minute replaces the first.
    EXPECT_EQ(FileManager::writeLogFile("Query", "second"), path);
    EXPECT_EQ(contents(path), "second");
}

}  // namespace
