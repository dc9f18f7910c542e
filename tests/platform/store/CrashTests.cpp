// A process killed in the middle of a save: the file holds the whole save or none of it.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/store/SQLiteStore.h"
#include "tests/platform/store/StoreFixtures.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

constexpr int kRecords = 1000;

// In a child: saves batches of kRecords gadgets, `batches` times, telling the parent through
// `signal` each time the hook sees row `signalAtRow`; pauses there when `pauseThere`.
[[noreturn]] void saveInChild(const std::string& path, int batches, std::size_t signalAtRow, bool pauseThere, int signal) {
    SQLiteStore::setSaveStepHookForTesting([=](std::size_t rows) {
        if (rows != signalAtRow) return;
        const char byte = 'x';
        if (::write(signal, &byte, 1) != 1) ::_exit(3);
        if (pauseThere) ::pause();
    });
    auto opened = openStore(path);
    if (!opened.added) ::_exit(2);
    for (int batch = 0; batch < batches; ++batch) {
        for (int i = 0; i < kRecords; ++i) {
            auto gadget = opened.context->insertNewObjectForEntityForName("Gadget");
            gadget->setValueForKey("id", Value(i));
            gadget->setValueForKey("name", Value("gadget " + std::to_string(i)));
        }
        if (!opened.context->save(nullptr)) ::_exit(4);
    }
    ::_exit(0);
}

struct Outcome {
    std::string count;
    std::string integrity;
};

Outcome killDuringSave(const std::string& path, int batches, std::size_t signalAtRow, bool pauseThere, int killAfterSignals) {
    int pipe[2];
    if (::pipe(pipe) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        saveInChild(path, batches, signalAtRow, pauseThere, pipe[1]);
    }
    ::close(pipe[1]);
    char byte;
    for (int i = 0; i < killAfterSignals; ++i)
        if (::read(pipe[0], &byte, 1) != 1) break;
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(pipe[0]);
    auto reopened = openStore(path);  // rolls a left-over journal back
    EXPECT_TRUE(reopened.added) << reopened.error.description();
    NSError error;
    auto count = reopened.context->countForFetchRequest(NSFetchRequest("Gadget"), &error);
    return {count ? std::to_string(*count) : error.description(), queryWithSQLite(path, "PRAGMA integrity_check")};
}

TEST(StoreCrashTest, KilledInTheMiddleOfASaveLeavesNoneOfIt) {
    for (std::size_t row : {std::size_t(1), std::size_t(kRecords / 2), std::size_t(kRecords)}) {
        TemporaryDirectory folder;
        const std::string path = folder.string() + "/Workshop.sqlite";
        { openStore(path); }
        const Outcome outcome = killDuringSave(path, 1, row, true, 1);
        EXPECT_EQ(outcome.count, "0") << "killed at row " << row;
        EXPECT_EQ(outcome.integrity, "ok") << "killed at row " << row;
    }
}

TEST(StoreCrashTest, KilledWhileCommittingLeavesWholeSavesOnly) {
    // The parent kills as soon as it hears from the last rows of a save, so the signal lands
    // somewhere in the rest of that save or its commit.
    for (int signals : {1, 2, 3}) {
        TemporaryDirectory folder;
        const std::string path = folder.string() + "/Workshop.sqlite";
        { openStore(path); }
        const Outcome outcome = killDuringSave(path, 100, kRecords - 2, false, signals);
        ASSERT_FALSE(outcome.count.empty());
        EXPECT_EQ(std::stoi(outcome.count) % kRecords, 0) << outcome.count;
        EXPECT_EQ(outcome.integrity, "ok");
    }
}

}  // namespace
