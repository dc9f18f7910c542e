/*
 * Runs the file logger, its file manager and the per-file record against real files in a scratch
 * folder. The fixture wires a manager that records archive and roll notices to a logger registered
 * with the log facade, and messages sent through the facade end up in files the tests read back.
 * Age is steered by pinning the clock, by back-dating files or by shrinking timers, and two
 * switches make the file system appear to lack birth times or extended attributes. These settings
 * are shared by the whole process, so teardown restores them once the logger's queue is idle.
 */
#include <mutex>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/xattr.h>

#include "platform/foundation/Clock.h"
#include "platform/foundation/NSTimeZone.h"
#include "tests/support/RunLoopTesting.h"
#include "tests/webserver/logging/LogFolder.h"
#include "webserver/logging/FileLogger.h"
#include "webserver/logging/Log.h"
#include "webserver/logging/LogFileInfo.h"
#include "webserver/logging/LogFileManagerDefault.h"

namespace {

constexpr double day = 24 * 60 * 60;

// Remembers which files it was told were archived.
class RecordingManager : public LogFileManagerDefault {
public:
    using LogFileManagerDefault::LogFileManagerDefault;

    // Reported for a leftover file that a starting logger declines to continue, whereas the other
    // callback reports a file the logger was itself writing. The tests tell the two cases apart by
    // which list fills.
    void didArchiveLogFile(const std::string& path) override {
        std::lock_guard lock(mutex);
        archived.push_back(path);
    }
    void didRollAndArchiveLogFile(const std::string& path) override {
        std::lock_guard lock(mutex);
        rolled.push_back(path);
    }
    // Returns a copy made under the lock, so the caller can compare it while the logger's queue
    // goes on adding paths.
    std::vector<std::string> archivedPaths() {
        std::lock_guard lock(mutex);
        return archived;
    }
    std::vector<std::string> rolledPaths() {
        std::lock_guard lock(mutex);
        return rolled;
    }

private:
    std::mutex mutex;  // guards both lists: the logger's queue writes, the test reads
    std::vector<std::string> archived;
    std::vector<std::string> rolled;
};

void logToFile(const std::string& text) {
    // The text travels as an argument of a fixed format, so a percent sign in it is not read as a
    // directive. Tests look at the files right after this call and rely on the line being written
    // by then.
    Log::log(false, LogLevelVerbose, LogFlagInfo, 0, __FILE__, __func__, __LINE__, Value(), "%@", text);
}

class FileLoggerTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(folder.path().empty());
        // The expected timestamps are written out as UTC text, so the machine's own time zone must
        // not show through.
        NSTimeZone::setDefaultTimeZone(NSTimeZone::GMT());
        previousScale = TimeScale::factor();
    }
    void TearDown() override {
        // The logger has to be removed and its queue drained first: work still running would
        // otherwise see the switches, the clock or the time scale change under it.
        Log::removeAllLoggers();
        Log::flushLog();
        // Tests that use only a manager or a file record start no logger and leave this pointer
        // null.
        if (logger) logger->loggerQueue()->sync([] {});
        LogFileInfo::setFileSystemRefusesExtendedAttributesForTesting(false);
        LogFileInfo::setFileSystemHidesBirthTimeForTesting(false);
        NSTimeZone::setDefaultTimeZone(std::nullopt);
        Clock::unpin();
        TimeScale::setFactor(previousScale);
    }

    // A file logger on the scratch folder, registered with the facade.
    void startLogger() {
        manager = std::make_shared<RecordingManager>(folder.path());
        logger = std::make_shared<FileLogger>(manager);
        Log::addLogger(logger);
    }
    // A fresh manager lists the folder each time, so the answer comes from the disk and not from
    // anything the running logger remembers.
    std::vector<std::string> logFiles() { return LogFileManagerDefault(folder.path()).sortedLogFileNames(); }
    std::string pathOf(const std::string& name) const { return folder.path() + "/" + name; }
    // A log file made by hand, archived or not, dated `age` seconds ago (where the file system
    // keeps no birth times).
    std::string makeLogFile(const std::string& name, bool archived, double age = 0, const std::string& content = "") {
        const std::string path = pathOf(name);
        writeFile(path, content);
        // Must follow the write, which sets the modification time to the present.
        setModificationDate(path, Date{Clock::now().secondsSince1970 - age});
        LogFileInfo info(path);
        // Asking for the date makes it stick while the modification time is still the one set
        // above. Without birth times, a later write would otherwise make the file look new.
        info.creationDate();
        if (archived) info.setIsArchived(true);
        return path;
    }

    ScratchFolder folder{FolderKind::Project};
    std::shared_ptr<RecordingManager> manager;
    std::shared_ptr<FileLogger> logger;
    double previousScale = 1;
};

TEST(LogFileManagerDefault, ALogFileIsNamedLogDashAndSixUpperCaseHexadecimalDigits) {
    struct Case {
        const char* name;
        bool isLogFile;
    };
    // An extension is optional, but the prefix and the digits are case-sensitive and G is no
    // hexadecimal digit. Refusing a leading dot also keeps out the hidden marker files that can
    // sit beside a log file.
    const Case cases[] = {
        {"log-12AB56.txt", true}, {"log-12AB56", true},     {"log-ABCDEF.log", true}, {"log-12ab56.txt", false},
        {"log-12AB5", false},     {"log-12AG56.txt", false}, {"Log-12AB56.txt", false}, {".log-12AB56.txt", false},
        {"log12AB56.txt", false}, {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(LogFileManagerDefault::isLogFile(c.name), c.isLogFile) << c.name;
    const std::string generated = LogFileManagerDefault::generateShortUUID();
    EXPECT_TRUE(std::regex_match(generated, std::regex("[0-9A-F]{6}"))) << generated;
}

TEST_F(FileLoggerTest, TheFirstMessageMakesANewFileAndEachMessageBecomesOneLine) {
    // A quarter of a second is exact in binary, so the milliseconds print as 250 with no rounding.
    Clock::pin(Date{1709647629.25});  // 2024-03-05 14:07:09.250 UTC
    startLogger();
    logToFile("hello");
    // A line feed already at the end is not doubled, and the empty message below still gets a line
    // with its timestamp.
    logToFile("already ends\n");
    logToFile("");
    const auto files = logFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(std::regex_match(files[0], std::regex("log-[0-9A-F]{6}\\.txt"))) << files[0];
    EXPECT_EQ(readFile(pathOf(files[0])),
              "2024/03/05 14:07:09:250  hello\n"
              "2024/03/05 14:07:09:250  already ends\n"
              "2024/03/05 14:07:09:250  \n");
}

TEST_F(FileLoggerTest, TheNewestFileIsTakenUpAgainUnlessItIsArchivedOrFull) {
    struct Case {
        const char* name;
        bool archived;
        std::size_t size;
        double age;
        bool reused;
    };
    // The size limit is inclusive: 1,048,575 bytes may be continued, 1,048,576 may not. An
    // archived file is refused however small and fresh it is.
    const Case cases[] = {
        {"small and fresh", false, 10, 0, true},
        {"archived", true, 10, 0, false},
        {"one byte short of the size", false, 1024 * 1024 - 1, 0, true},
        {"at the size", false, 1024 * 1024, 0, false},
        {"at the age", false, 10, 2 * day, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round needs an empty folder, since a file or marker left by the round before would
        // change which file is newest.
        for (const std::string& name : folderContents(folder.path())) std::filesystem::remove(pathOf(name));
        Clock::unpin();
        const std::string existing = makeLogFile("log-0000AA.txt", c.archived, 0, std::string(c.size, '.'));
        // Two days later, to the logger.
        if (c.age > 0) Clock::pin(Date{Clock::now().secondsSince1970 + c.age});
        startLogger();
        // Without a formatter only the text and its line feed are written, which keeps file
        // contents and sizes exact.
        logger->setLogFormatter(nullptr);
        logToFile("next");
        // Removing the logger makes it finish with its file, and the two waits let that work end
        // before the folder is read and the next round clears it.
        Log::removeLogger(logger);
        Log::flushLog();
        logger->loggerQueue()->sync([] {});

        const auto files = logFiles();
        if (c.reused) {
            EXPECT_EQ(files, std::vector<std::string>{"log-0000AA.txt"});
            EXPECT_EQ(readFile(existing), std::string(c.size, '.') + "next\n");
            // The file one byte short grows to 1,048,580 bytes with "next" and its line feed. Any
            // archiving after that is reported as a roll, so this list stays empty.
            EXPECT_TRUE(manager->archivedPaths().empty());
        } else {
            ASSERT_EQ(files.size(), 2u);
            EXPECT_EQ(readFile(existing), std::string(c.size, '.'));
            EXPECT_TRUE(LogFileInfo(existing).isArchived());
            // A file that was archived beforehand is not reported a second time.
            EXPECT_EQ(manager->archivedPaths(), c.archived ? std::vector<std::string>{}
                                                           : std::vector<std::string>{existing});
        }
    }
}

TEST_F(FileLoggerTest, AWriteThatBringsTheFileToExactlyOneMebibyteRollsRightAfterIt) {
    startLogger();
    logger->setLogFormatter(nullptr);
    const std::string line(1023, 'x');  // 1024 bytes with its line feed
    // 1023 lines of 1024 bytes make 1,047,552 bytes, one line below the limit. The next line
    // reaches 1,048,576 exactly, which is enough to roll.
    for (int i = 0; i < 1023; ++i) logToFile(line);
    auto files = logFiles();
    ASSERT_EQ(files.size(), 1u);
    const std::string first = pathOf(files[0]);
    EXPECT_FALSE(LogFileInfo(first).isArchived());
    EXPECT_TRUE(manager->rolledPaths().empty());

    logToFile(line);
    EXPECT_EQ(LogFileInfo(first).fileSize(), 1024u * 1024u);
    EXPECT_TRUE(LogFileInfo(first).isArchived());
    EXPECT_EQ(manager->rolledPaths(), std::vector<std::string>{first});
    EXPECT_EQ(logFiles().size(), 1u) << "the next file waits for the next message";

    logToFile("after");
    files = logFiles();
    ASSERT_EQ(files.size(), 2u);
    // The two files may be made almost at the same moment, so the check picks the one that is not
    // the first instead of trusting the sort order.
    EXPECT_EQ(pathOf(files[0]) == first ? readFile(pathOf(files[1])) : readFile(pathOf(files[0])), "after\n");
}

TEST_F(FileLoggerTest, LoweringTheMaximumSizeBelowTheFileRollsItAtOnceAndZeroTurnsSizeRollingOff) {
    startLogger();
    logger->setLogFormatter(nullptr);
    logger->setMaximumFileSize(0);
    const std::string line(99, 'x');  // 100 bytes with its line feed
    for (int i = 0; i < 3; ++i) logToFile(line);
    const auto files = logFiles();
    ASSERT_EQ(files.size(), 1u);
    const std::string first = pathOf(files[0]);
    EXPECT_FALSE(LogFileInfo(first).isArchived()) << "no size limit";

    // The file holds 3 x 100 = 300 bytes, so 301 leaves it open and 300 rolls it without another
    // message.
    logger->setMaximumFileSize(301);
    // The new limit is applied on a queue, so the check waits for it to land.
    Log::flushLog();
    EXPECT_FALSE(LogFileInfo(first).isArchived());
    logger->setMaximumFileSize(300);
    Log::flushLog();
    EXPECT_TRUE(LogFileInfo(first).isArchived());
    EXPECT_EQ(manager->rolledPaths(), std::vector<std::string>{first});
    EXPECT_EQ(logger->maximumFileSize(), 300u);
}

TEST_F(FileLoggerTest, AFileIsRolledOnceItReachesTheRollingAge) {
    TimeScale::setFactor(0.001);
    // Timers follow the shortened scale while age follows the pinned clock. The 60-second timer
    // therefore fires after 60 ms of real time and still finds a file with no age.
    Clock::pin(Clock::now());
    startLogger();
    logger->setRollingFrequency(60);
    logToFile("first");
    const auto files = logFiles();
    ASSERT_EQ(files.size(), 1u);
    const std::string first = pathOf(files[0]);
    // The timer comes and goes while the file is young.
    EXPECT_FALSE(runUntil([&] { return LogFileInfo(first).isArchived(); }, 0.3));

    // One second more than the limit leaves room for a file created slightly after the moment the
    // clock was pinned.
    Clock::advance(61);
    EXPECT_TRUE(runUntil([&] { return LogFileInfo(first).isArchived(); }));
    logToFile("second");
    EXPECT_EQ(logFiles().size(), 2u);
    EXPECT_EQ(readFile(first).find("second"), std::string::npos);
}

TEST_F(FileLoggerTest, ShorteningTheRollingFrequencyRollsAFileThatIsAlreadyOlder) {
    Clock::pin(Clock::now());
    startLogger();
    logToFile("first");
    const std::string first = pathOf(logFiles().at(0));
    Clock::advance(30);
    // The file is 30 seconds old: a limit of 40 keeps it and 20 rolls it. Time is not shortened in
    // this test, so the roll must come from the setter and not from a timer that has run out.
    logger->setRollingFrequency(40);
    Log::flushLog();
    EXPECT_FALSE(LogFileInfo(first).isArchived());
    logger->setRollingFrequency(20);
    Log::flushLog();
    EXPECT_TRUE(LogFileInfo(first).isArchived());
    EXPECT_EQ(logger->rollingFrequency(), 20);
}

TEST_F(FileLoggerTest, RollingBeforeAnyMessageDoesNothingAndRemovingTheLoggerArchivesItsFile) {
    startLogger();
    // With no file open there is nothing to roll, and the request must not create a file just to
    // archive it.
    logger->rollLogFile();
    Log::flushLog();
    EXPECT_TRUE(logFiles().empty());

    logToFile("only");
    const std::string first = pathOf(logFiles().at(0));
    Log::removeLogger(logger);
    Log::flushLog();
    logger->loggerQueue()->sync([] {});
    EXPECT_TRUE(LogFileInfo(first).isArchived());
    // Removal counts as a roll, so the path arrives through the roll callback.
    EXPECT_EQ(manager->rolledPaths(), std::vector<std::string>{first});
}

TEST_F(FileLoggerTest, PruningKeepsTheFileBeingWrittenAndTheNewestArchivedFiles) {
    // With birth times hidden, the dates set by hand decide the order. The files would otherwise
    // all count as made just now.
    LogFileInfo::setFileSystemHidesBirthTimeForTesting(true);
    // A higher number means a newer file: number 1 is 900 seconds old, number 6 is 400. With a
    // limit of five, number 1 is the one to go.
    for (int i = 1; i <= 6; ++i) makeLogFile("log-00000" + std::to_string(i) + ".txt", true, 1000 - 100 * i);
    startLogger();
    logToFile("current");
    const auto files = logFiles();
    // Newest first: the file being written, then the five newest archived ones.
    ASSERT_EQ(files.size(), 6u);
    EXPECT_EQ(readFile(pathOf(files[0])).find("current") != std::string::npos, true);
    EXPECT_EQ(std::vector<std::string>(files.begin() + 1, files.end()),
              (std::vector<std::string>{"log-000006.txt", "log-000005.txt", "log-000004.txt", "log-000003.txt",
                                        "log-000002.txt"}));
}

TEST_F(FileLoggerTest, ALimitOfZeroKeepsEverythingAndOnlyAChangedLimitPrunes) {
    LogFileInfo::setFileSystemHidesBirthTimeForTesting(true);
    for (int i = 1; i <= 7; ++i) makeLogFile("log-00000" + std::to_string(i) + ".txt", true, 1000 - 100 * i);
    // No logger is attached, so no file counts as being written and the limit applies to the whole
    // folder.
    auto directManager = std::make_shared<LogFileManagerDefault>(folder.path());

    directManager->setMaximumNumberOfLogFiles(5);  // the value it has: nothing happens
    Log::flushLog();
    EXPECT_EQ(logFiles().size(), 7u);

    // Zero means no limit, not "keep none", and the explicit request on the next line has to
    // respect that too.
    directManager->setMaximumNumberOfLogFiles(0);
    directManager->deleteOldLogFiles();
    Log::flushLog();
    EXPECT_EQ(logFiles().size(), 7u);

    // The newest file is archived: the limit counts every file.
    directManager->setMaximumNumberOfLogFiles(3);
    Log::flushLog();
    EXPECT_EQ(logFiles(), (std::vector<std::string>{"log-000007.txt", "log-000006.txt", "log-000005.txt"}));
}

TEST_F(FileLoggerTest, PruningNeverDeletesTheFileBeingWrittenWhateverItsDateSays) {
    LogFileInfo::setFileSystemHidesBirthTimeForTesting(true);
    // The file taken up again is dated long ago (a folder copied over, a clock set back) ...
    const std::string current = makeLogFile("log-0000AA.txt", false, 10 * day);
    startLogger();
    // Switches off rolling by age. The ten-day-old file would otherwise be too old to take up
    // again, and there would be no old file in use to protect.
    logger->setRollingFrequency(0);
    logger->setLogFormatter(nullptr);
    logToFile("before");
    // ... so six archived files made since all look newer than the file being written.
    for (int i = 1; i <= 6; ++i) makeLogFile("log-00000" + std::to_string(i) + ".txt", true, 1000 - 100 * i);
    // Six archived files against a limit of five: number 1, 900 seconds old, goes. The file in use
    // is older still but stays outside the count, which leaves 5 + 1 = 6 files.
    manager->deleteOldLogFiles();

    const auto files = logFiles();
    EXPECT_EQ(files.size(), 6u);
    EXPECT_EQ(std::count(files.begin(), files.end(), "log-0000AA.txt"), 1);
    EXPECT_EQ(std::count(files.begin(), files.end(), "log-000001.txt"), 0);
    logToFile("after");
    // Writing goes on in the same file, which shows that pruning neither removed nor replaced it
    // under the logger.
    EXPECT_EQ(readFile(current), "before\nafter\n");
}

TEST_F(FileLoggerTest, AFileNobodyIsWritingIsPrunedEvenUnarchived) {
    LogFileInfo::setFileSystemHidesBirthTimeForTesting(true);
    // Left behind by a process that ended without archiving it.
    makeLogFile("log-0000AA.txt", false, 10 * day);
    for (int i = 1; i <= 6; ++i) makeLogFile("log-00000" + std::to_string(i) + ".txt", true, 1000 - 100 * i);
    // Seven files and no logger running: the ten-day-old one is ranked by date like the rest, so
    // it and number 1 are deleted and five remain.
    LogFileManagerDefault(folder.path()).deleteOldLogFiles();
    EXPECT_EQ(logFiles(), (std::vector<std::string>{"log-000006.txt", "log-000005.txt", "log-000004.txt",
                                                    "log-000003.txt", "log-000002.txt"}));
}

TEST_F(FileLoggerTest, ACreationDateThatTheFileSystemDoesNotKeepStaysPutAsTheFileIsWritten) {
    // The remembered date needs a place on disk, either an attribute of the file or a separate
    // marker, and both must behave alike.
    for (bool refuses : {false, true}) {
        SCOPED_TRACE(refuses ? "markers beside the file" : "markers on the file");
        LogFileInfo::setFileSystemRefusesExtendedAttributesForTesting(refuses);
        LogFileInfo::setFileSystemHidesBirthTimeForTesting(true);
        // Each round has its own file name, so the second cannot pick up a date remembered by the
        // first.
        const std::string path = pathOf(refuses ? "log-0000BB.txt" : "log-0000AA.txt");
        writeFile(path, "a\n");
        const Date created{Clock::now().secondsSince1970 - 1000};
        setModificationDate(path, created);
        // The first request is what records the date. Every check here builds a new LogFileInfo,
        // so the answer has to come from disk and not from a field kept in memory.
        ASSERT_TRUE(LogFileInfo(path).creationDate().has_value());
        EXPECT_NEAR(LogFileInfo(path).creationDate()->secondsSince1970, created.secondsSince1970, 1e-3);

        writeFile(path, "a\nb\n");  // the modification time moves on
        EXPECT_NEAR(LogFileInfo(path).creationDate()->secondsSince1970, created.secondsSince1970, 1e-3);
        // The few seconds of tolerance cover the time the test itself takes, as the clock is not
        // pinned.
        EXPECT_NEAR(LogFileInfo(path).age(), 1000, 5);
    }
}

// Parameters are the kind of folder and whether attributes are made to look refused. Together they
// cover markers stored on the file and markers stored beside it.
class ArchivedMarker : public testing::TestWithParam<std::tuple<FolderKind, bool>> {
protected:
    void TearDown() override { LogFileInfo::setFileSystemRefusesExtendedAttributesForTesting(false); }
};

TEST_P(ArchivedMarker, StaysWithTheFileThroughARenameAndGoesWhenCleared) {
    const auto [kind, refuses] = GetParam();
    ScratchFolder folder(kind);
    if (folder.path().empty()) GTEST_SKIP() << "no tmpfs on this machine";
    LogFileInfo::setFileSystemRefusesExtendedAttributesForTesting(refuses);
    const std::string path = folder.path() + "/log-0000AA.txt";
    // The probe calls the system directly, because the switch affects only LogFileInfo and would
    // say nothing about the real file system.
    writeFile(path, "line\n");
    // tmpfs takes "user." attributes only on newer kernels; where it refuses them the marker
    // goes beside the file even without the switch.
    const bool fileSystemTakesAttributes = setxattr(path.c_str(), "user.probe", "", 0, 0) == 0;
    // The probe attribute is taken off again so that the file carries only what LogFileInfo puts
    // there.
    removexattr(path.c_str(), "user.probe");
    const bool markerOnTheFile = !refuses && fileSystemTakesAttributes;

    LogFileInfo info(path);
    EXPECT_FALSE(info.isArchived());
    info.setIsArchived(true);
    EXPECT_TRUE(LogFileInfo(path).isArchived());
    char value[8];
    // The marker has an empty value. getxattr returns the value's length, so 0 means it is present
    // and -1 means it is absent.
    const bool onTheFile = getxattr(path.c_str(), "user.app.log.archived", value, sizeof value) == 0;
    EXPECT_EQ(onTheFile, markerOnTheFile);
    // A marker kept beside the file is no log file of its own.
    EXPECT_EQ(LogFileManagerDefault(folder.path()).unsortedLogFileNames(), std::vector<std::string>{"log-0000AA.txt"});

    info.renameFile("log-0000BB.txt");
    EXPECT_EQ(info.filePath(), folder.path() + "/log-0000BB.txt");
    EXPECT_EQ(info.fileName(), "log-0000BB.txt");
    EXPECT_TRUE(LogFileInfo(info.filePath()).isArchived());
    // A marker beside the file is named after it, so a rename has to move both. Comparing the
    // complete folder listing also shows that nothing is left under the old name.
    EXPECT_EQ(folderContents(folder.path()),
              !markerOnTheFile ? (std::vector<std::string>{".log-0000BB.txt.app.log.archived", "log-0000BB.txt"})
                      : std::vector<std::string>{"log-0000BB.txt"});

    info.setIsArchived(false);
    EXPECT_FALSE(LogFileInfo(info.filePath()).isArchived());
    info.setIsArchived(true);
    // The marker is set again first, so the empty folder proves that removing the file takes a
    // marker beside it away as well.
    info.removeFile();
    EXPECT_TRUE(folderContents(folder.path()).empty());
}

INSTANTIATE_TEST_SUITE_P(Folders, ArchivedMarker,
                         testing::Combine(testing::Values(FolderKind::Project, FolderKind::Memory), testing::Bool()),
                         [](const auto& info) {
                             // Test names may contain only letters, digits and underscores and
                             // must differ, so each is put together from the folder kind and the
                             // attribute setting.
                             return kindName(std::get<0>(info.param)) +
                                    (std::get<1>(info.param) ? "RefusingAttributes" : "WithAttributes");
                         });

TEST_F(FileLoggerTest, AFailedRenameLeavesTheFileAndItsRecordWhereTheyWere) {
    const std::string path = makeLogFile("log-0000AA.txt", true, 0, "mine\n");
    const std::string taken = makeLogFile("log-0000BB.txt", false, 0, "theirs\n");
    LogFileInfo info(path);

    testing::internal::CaptureStderr();
    // A plain rename would silently replace an existing target on POSIX systems. Here the taken
    // name has to make the call fail, with both files left whole.
    info.renameFile("log-0000BB.txt");
    const std::string console = testing::internal::GetCapturedStderr();
    // Searching backwards from position 0 can only match at the start, so this checks the prefix
    // and leaves the system's reason open.
    EXPECT_EQ(console.rfind("LogFileInfo: Error renaming file (log-0000AA.txt): ", 0), 0u) << console;
    EXPECT_EQ(info.filePath(), path);
    EXPECT_EQ(readFile(path), "mine\n");
    EXPECT_EQ(readFile(taken), "theirs\n");
    // The marker must not have moved ahead of the file: the source stays archived and the file
    // holding the wanted name does not become so.
    EXPECT_TRUE(info.isArchived());
    EXPECT_FALSE(LogFileInfo(taken).isArchived());
}

}  // namespace
