/*
 * Checks when a database logger saves and deletes, using a subclass that counts the storage calls
 * its base makes instead of storing anything. The fixture registers that logger with the log
 * facade and shrinks time, so intervals given in seconds run out in milliseconds. Messages go in
 * through the facade, the base decides on the logger's queue whether to save or delete, and the
 * tests read the atomic counters. Setting changes need settle() before a check, and timer effects
 * are awaited with runUntil.
 */
#include <atomic>
#include <string>

#include <gtest/gtest.h>

#include "platform/foundation/Clock.h"
#include "tests/support/RunLoopTesting.h"
#include "webserver/logging/AbstractDatabaseLogger.h"
#include "webserver/logging/Log.h"

namespace {

// Counts what the base asks of its storage.
class CountingDatabaseLogger : public AbstractDatabaseLogger {
public:
    // When false, db_log reports the message as not recorded, and the base must then leave it out
    // of the pending count.
    std::atomic<bool> records{true};
    std::atomic<int> logged{0};
    std::atomic<int> saves{0};
    std::atomic<int> deletes{0};
    std::atomic<int> savesAndDeletes{0};
    std::atomic<std::uint64_t> savedInLastBatch{0};

protected:
    bool db_log(const LogMessagePtr&) override {
        if (!records) return false;
        ++logged;
        return true;
    }
    void db_save() override {
        ++saves;
        // Read during the save, so it holds the batch size only because the base resets the count
        // after db_save returns, not before.
        savedInLastBatch = unsavedCount_;
    }
    void db_delete() override { ++deletes; }
    void db_saveAndDelete() override { ++savesAndDeletes; }
};

void logToDatabase(const std::string& text) {
    // Several tests read the counters straight after this call, so the message must have reached
    // the logger by the time it returns.
    Log::log(false, LogLevelVerbose, LogFlagInfo, 0, __FILE__, __func__, __LINE__, Value(), "%@", text);
}

class DatabaseLoggerTest : public testing::Test {
protected:
    void SetUp() override {
        previousScale = TimeScale::factor();
        // A minute lasts 60 ms.
        TimeScale::setFactor(0.001);
        logger = std::make_shared<CountingDatabaseLogger>();
        Log::addLogger(logger);
    }
    void TearDown() override {
        // Removal can itself queue a last save, so both queues are drained before the time scale
        // goes back.
        Log::removeAllLoggers();
        Log::flushLog();
        logger->loggerQueue()->sync([] {});
        TimeScale::setFactor(previousScale);
    }
    // Lets every change queued so far land on the logger, without flushing it.
    void settle() {
        // The facade's queue comes first because its work may put more work on the logger's queue.
        Log::loggingQueue()->sync([] {});
        logger->loggerQueue()->sync([] {});
    }

    std::shared_ptr<CountingDatabaseLogger> logger;
    double previousScale = 1;
};

TEST_F(DatabaseLoggerTest, TheFiveHundredthMessageSavesAtOnceAndFewerWaitForTheInterval) {
    logger->setSaveInterval(3600);  // out of the way
    for (int i = 0; i < 499; ++i) logToDatabase("m");
    EXPECT_EQ(logger->saves, 0);
    logToDatabase("m");
    EXPECT_EQ(logger->saves, 1);
    EXPECT_EQ(logger->savedInLastBatch, 500u);

    // At the shortened scale 200 seconds become 200 ms: long enough for the three messages to go
    // in unsaved, short enough to wait for.
    logger->setSaveInterval(200);
    for (int i = 0; i < 3; ++i) logToDatabase("m");
    EXPECT_EQ(logger->saves, 1);
    ASSERT_TRUE(runUntil([&] { return logger->saves == 2; }));
    EXPECT_EQ(logger->savedInLastBatch, 3u);
    // One save per batch: the timer rests until the next message.
    EXPECT_FALSE(runUntil([&] { return logger->saves > 2; }, 0.5));
    logToDatabase("m");
    EXPECT_TRUE(runUntil([&] { return logger->saves == 3; }));
}

TEST_F(DatabaseLoggerTest, AMessageTheStorageDidNotRecordNeverCausesASave) {
    logger->records = false;
    // With a threshold of 1 a single recorded message would save at once, so five refused ones
    // show that the count never rises.
    logger->setSaveThreshold(1);
    for (int i = 0; i < 5; ++i) logToDatabase("m");
    settle();
    EXPECT_FALSE(runUntil([&] { return logger->saves > 0; }, 0.2));
    EXPECT_EQ(logger->saves, 0);
    EXPECT_EQ(logger->savesAndDeletes, 0);
}

TEST_F(DatabaseLoggerTest, WithoutThresholdOrIntervalOnlyFlushAndRemovalSave) {
    logger->setSaveThreshold(0);
    logger->setSaveInterval(0);
    for (int i = 0; i < 600; ++i) logToDatabase("m");
    EXPECT_FALSE(runUntil([&] { return logger->saves > 0; }, 0.2));
    Log::flushLog();
    EXPECT_EQ(logger->saves, 1);
    EXPECT_EQ(logger->savedInLastBatch, 600u);

    logToDatabase("m");
    Log::flushLog();
    EXPECT_EQ(logger->saves, 2);
    Log::flushLog();
    EXPECT_EQ(logger->saves, 2) << "nothing pending: nothing to save";

    logToDatabase("m");
    Log::removeLogger(logger);
    // The save on removal runs on the logger's queue, so the test waits for it before counting.
    settle();
    EXPECT_EQ(logger->saves, 3);
}

TEST_F(DatabaseLoggerTest, LoweringTheThresholdBelowWhatIsPendingSavesAtOnce) {
    logger->setSaveInterval(0);
    for (int i = 0; i < 10; ++i) logToDatabase("m");
    logger->setSaveThreshold(20);
    settle();
    EXPECT_EQ(logger->saves, 0);
    // Ten messages are pending: 20 leaves them waiting, while 10 is reached exactly and saves
    // without a further message.
    logger->setSaveThreshold(10);
    settle();
    EXPECT_EQ(logger->saves, 1);
    EXPECT_EQ(logger->saveThreshold(), 10u);
}

TEST_F(DatabaseLoggerTest, DeletingEverySaveMakesEachSaveOneCall) {
    logger->setDeleteOnEverySave(true);
    logger->setSaveThreshold(2);
    logToDatabase("m");
    logToDatabase("m");
    EXPECT_EQ(logger->savesAndDeletes, 1);
    EXPECT_EQ(logger->saves, 0);
    EXPECT_TRUE(logger->deleteOnEverySave());
}

TEST_F(DatabaseLoggerTest, ShorteningTheMaximumAgeDeletesAtOnceAndLengtheningItWaits) {
    logger->setDeleteInterval(1e6);  // no periodic deleting in the way
    settle();
    // Counted after settling, so a deletion caused by the setup is not charged to the first step.
    const int before = logger->deletes;
    struct Step {
        double maxAge;
        int deletesAfter;  // counted from before
    };
    // The steps build on each other: going from 0 to 60 deletes because a limit is switched on
    // again, though 60 is the larger number.
    const Step steps[] = {
        {24 * 60 * 60, 1},  // shorter than 7 days
        {14 * 24 * 60 * 60, 1},  // longer: nothing
        {std::nan(""), 1},  // not a number: nothing
        {0, 1},  // off
        {60, 2},  // on again
    };
    for (const Step& step : steps) {
        logger->setMaxAge(step.maxAge);
        settle();
        EXPECT_EQ(logger->deletes - before, step.deletesAfter) << step.maxAge;
    }
    EXPECT_EQ(logger->maxAge(), 60);
}

TEST_F(DatabaseLoggerTest, OldEntriesAreDeletedEveryDeleteIntervalWhileAMaximumAgeIsSet) {
    logger->setDeleteInterval(60);
    ASSERT_TRUE(runUntil([&] { return logger->deletes >= 3; }));
    // A maximum age of 0 stops the repeating deletion even though the delete interval is still 60.
    logger->setMaxAge(0);
    settle();
    const int stopped = logger->deletes;
    EXPECT_FALSE(runUntil([&] { return logger->deletes > stopped; }, 0.3));

    logger->setMaxAge(7 * 24 * 60 * 60);  // deletes at once, then every interval again
    ASSERT_TRUE(runUntil([&] { return logger->deletes >= stopped + 3; }));
    logger->setDeleteInterval(0);
    settle();
    const int again = logger->deletes;
    EXPECT_FALSE(runUntil([&] { return logger->deletes > again; }, 0.3));
    EXPECT_EQ(logger->deleteInterval(), 0);
}

TEST_F(DatabaseLoggerTest, ExplicitRequestsReachTheStorageFromAnyThread) {
    logger->setSaveInterval(0);
    logToDatabase("m");
    settle();
    logger->savePendingLogEntries();
    logger->deleteOldLogEntries();
    settle();
    EXPECT_EQ(logger->saves, 1);
    // Periodic deletion is left on here, so only a lower bound is certain.
    EXPECT_GE(logger->deletes, 1);
}

}  // namespace
