/*
 * Exercises the system log logger, the two context filters and the formatter that puts time and
 * queue label in front of a text. Messages sent through Log are synchronous, so a test can read
 * what a logger collected as soon as the call returns; other checks call the formatters directly.
 * The three suites are aliases of one fixture, which undoes the process-wide settings they change:
 * the registered loggers, the pinned clock and the default time zone.
 */
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/DispatchSemaphore.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NSTimeZone.h"
#include "webserver/logging/AbstractLogger.h"
#include "webserver/logging/ContextBlacklistFilterLogFormatter.h"
#include "webserver/logging/ContextWhitelistFilterLogFormatter.h"
#include "webserver/logging/DispatchQueueLogFormatter.h"
#include "webserver/logging/Log.h"
#include "webserver/logging/SystemLogLogger.h"

namespace {

// Goes to whichever loggers are registered, not just the system one. The synchronous call is what
// makes reading their results right afterwards correct.
void logToSystem(std::int32_t flag, std::int32_t context, const std::string& text) {
    Log::log(false, LogLevelVerbose, flag, context, __FILE__, __func__, __LINE__, Value(), "%@", text);
}

// Keeps the formatted texts; read after a synchronous log, which waits for its queue.
class TextLogger : public AbstractLogger {
public:
    std::vector<std::string> texts;
    void logMessage(const LogMessagePtr& message) override {
        // Without a formatter the message's own text is used; with one, an empty result means the
        // message was dropped and nothing is stored. formatter_ is read directly because the
        // getter raises on the logger's queue.
        auto text = formatter_ ? formatter_->formatLogMessage(*message) : message->logMsg;
        if (text) texts.push_back(*text);
    }
};

// The loggers are removed and flushed before the clock and time zone are reset, so that no waiting
// message is formatted under the changed settings.
class LoggingTest : public testing::Test {
protected:
    void TearDown() override {
        Log::removeAllLoggers();
        Log::flushLog();
        Clock::unpin();
        NSTimeZone::setDefaultTimeZone(std::nullopt);
    }
};

using SystemLogTest = LoggingTest;
using ContextFilterTest = LoggingTest;
using QueueFormatterTest = LoggingTest;

TEST_F(SystemLogTest, EachFlagGoesOutWithItsPriority) {
    std::vector<std::pair<int, std::string>> sent;  // touched on the logger's queue, read after sync logs
    // The function passed in receives the priority and text that the logger sends out. It refers
    // to the local vector, so this logger must not be sent messages after the test body has ended.
    auto logger = std::make_shared<SystemLogLogger>(
        [&](int priority, const std::string& text) { sent.emplace_back(priority, text); });
    Log::addLogger(logger);
    struct Case {
        std::int32_t flag;
        int priority;
    };
    // The flag is matched as a whole value, not bit by bit: error alone gives 2, but error and
    // warning together give 5, the same as verbose or no flag.
    const Case cases[] = {{LogFlagError, 2}, {LogFlagWarning, 3}, {LogFlagInfo, 4},
                          {LogFlagVerbose, 5}, {LogFlagError | LogFlagWarning, 5}, {0, 5}};
    for (const Case& c : cases) {
        sent.clear();
        logToSystem(c.flag, 0, "flag " + std::to_string(c.flag));
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0], std::make_pair(c.priority, "flag " + std::to_string(c.flag)));
    }

    // A message the formatter drops sends nothing.
    auto whitelist = std::make_shared<ContextWhitelistFilterLogFormatter>();
    // Only context 80 is let through, so the error with context 0 below sends nothing, whatever
    // its priority.
    whitelist->addToWhitelist(80);
    logger->setLogFormatter(whitelist);
    sent.clear();
    logToSystem(LogFlagError, 0, "dropped");
    logToSystem(LogFlagError, 80, "kept");
    EXPECT_EQ(sent, (std::vector<std::pair<int, std::string>>{{2, "kept"}}));
}

TEST_F(SystemLogTest, TheSharedLoggerIsOneAndNamedForItsQueue) {
    EXPECT_EQ(SystemLogLogger::sharedInstance(), SystemLogLogger::sharedInstance());
    EXPECT_EQ(SystemLogLogger::sharedInstance()->loggerName(), "app.logging.systemLogger");
    EXPECT_EQ(SystemLogLogger::sharedInstance()->loggerQueue()->label(), "app.logging.systemLogger");
}

TEST_F(ContextFilterTest, WhitelistLetsThroughOnlyItsContextsAndBlacklistOnlyOthers) {
    ContextWhitelistFilterLogFormatter whitelist;
    ContextBlacklistFilterLogFormatter blacklist;
    // Builds messages that differ only in their context, so the context alone decides whether a
    // filter lets them pass.
    auto message = [](std::int32_t context) {
        return LogMessage("text", LogLevelVerbose, LogFlagInfo, context, nullptr, nullptr, 0, Value(), 0);
    };
    // Empty lists: the whitelist drops everything, the blacklist nothing.
    EXPECT_EQ(whitelist.formatLogMessage(message(80)), std::nullopt);
    EXPECT_EQ(blacklist.formatLogMessage(message(80)), "text");

    whitelist.addToWhitelist(80);
    whitelist.addToWhitelist(7);
    // Added twice on purpose: the list read back below still holds 7 once.
    whitelist.addToWhitelist(7);
    blacklist.addToBlacklist(80);
    struct Case {
        std::int32_t context;
        bool passesWhitelist;
        bool passesBlacklist;
    };
    // The sign counts: -80 is not the listed 80, so the whitelist drops it and the blacklist lets
    // it pass.
    const Case cases[] = {{80, true, false}, {7, true, true}, {0, false, true}, {-80, false, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(whitelist.formatLogMessage(message(c.context)).has_value(), c.passesWhitelist) << c.context;
        EXPECT_EQ(blacklist.formatLogMessage(message(c.context)).has_value(), c.passesBlacklist) << c.context;
        EXPECT_EQ(whitelist.isOnWhitelist(c.context), c.passesWhitelist);
        EXPECT_EQ(blacklist.isOnBlacklist(c.context), !c.passesBlacklist);
    }
    auto listed = whitelist.whitelist();
    // Sorted before the comparison, so the test does not depend on the order in which the list
    // comes back.
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::int32_t>{7, 80}));

    whitelist.removeFromWhitelist(80);
    blacklist.removeFromBlacklist(80);
    EXPECT_EQ(whitelist.formatLogMessage(message(80)), std::nullopt);
    EXPECT_EQ(blacklist.formatLogMessage(message(80)), "text");
}

TEST_F(QueueFormatterTest, TheLineIsTimeQueueLabelAndText) {
    // The time is shown in the default time zone, so both zone and clock are fixed to make the
    // line predictable. The fraction .25 appears as the milliseconds 250.
    NSTimeZone::setDefaultTimeZone(NSTimeZone::GMT());
    Clock::pin(Date{1709647629.25});
    auto logger = std::make_shared<TextLogger>();
    logger->setLogFormatter(std::make_shared<DispatchQueueLogFormatter>());
    Log::addLogger(logger);

    // From the main thread, outside any other queue: the main queue.
    logToSystem(LogFlagInfo, 0, "on main");
    // The block runs on the named queue, so the label in the line is that queue's and no longer
    // main.
    DispatchQueue::serial("com.example.worker")->sync([] { logToSystem(LogFlagInfo, 0, "on a queue"); });
    EXPECT_EQ(logger->texts, (std::vector<std::string>{"2024-03-05 14:07:09:250 [main] on main",
                                                       "2024-03-05 14:07:09:250 [com.example.worker] on a queue"}));
}

TEST_F(QueueFormatterTest, GlobalQueuesAndUnnamedThreadsShowTheThreadID) {
    auto logger = std::make_shared<TextLogger>();
    logger->setLogFormatter(std::make_shared<DispatchQueueLogFormatter>());
    Log::addLogger(logger);
    std::vector<std::string> expected;
    DispatchSemaphore done(0);
    DispatchQueue::global()->async([&] {
        char id[16];
        // The ID is read inside the block because it is not known beforehand which thread will run
        // it.
        std::snprintf(id, sizeof id, "%x", unsigned(gettid()));
        expected.push_back(std::string("[") + id + "] from a global queue");
        logToSystem(LogFlagInfo, 0, "from a global queue");
        done.signal();
    });
    // Waiting here keeps the block's writes to expected and texts ahead of the later ones. The
    // joins below do the same for the two threads.
    done.wait();
    std::thread([&] {
        char id[16];
        std::snprintf(id, sizeof id, "%x", unsigned(gettid()));
        expected.push_back(std::string("[") + id + "] from a plain thread");
        logToSystem(LogFlagInfo, 0, "from a plain thread");
    }).join();
    std::thread([&] {
        // The name has to be set before logging; it then takes the place of the thread ID in the
        // label.
        pthread_setname_np(pthread_self(), "reader");
        expected.push_back("[reader] from a named thread");
        logToSystem(LogFlagInfo, 0, "from a named thread");
    }).join();
    ASSERT_EQ(logger->texts.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const std::string& text = logger->texts[i];
        // The clock is not pinned here, so the time is cut off. The search finds the space before
        // the bracket, and adding 1 starts the comparison at the bracket itself.
        EXPECT_EQ(text.substr(text.find(" [") + 1), expected[i]);
    }
}

TEST_F(QueueFormatterTest, LabelsAreReplacedCutAndPadded) {
    DispatchQueueLogFormatter formatter;
    // Sets the three fields a label is chosen from and returns the choice. A usable queue label
    // comes first, then the thread name, then the thread ID in hexadecimal.
    auto label = [&](std::optional<std::string> queueLabel, std::string threadName = "") {
        LogMessage message("text", LogLevelVerbose, LogFlagInfo, 0, nullptr, nullptr, 0, Value(), 0);
        message.queueLabel = std::move(queueLabel);
        message.threadName = std::move(threadName);
        message.machThreadID = 0x1a03;
        return formatter.queueThreadLabelForLogMessage(message);
    };
    EXPECT_EQ(label("com.apple.main-thread"), "main");
    // The label of a global queue says little about the caller, so it is passed over in favour of
    // the thread name or ID.
    EXPECT_EQ(label("com.apple.root.default-priority", "worker"), "worker");
    EXPECT_EQ(label("com.apple.root.default-priority"), "1a03");
    EXPECT_EQ(label(std::nullopt), "1a03");

    formatter.setReplacementString("net", "com.example.network");
    EXPECT_EQ(formatter.replacementStringForQueueLabel("com.example.network"), "net");
    EXPECT_EQ(label("com.example.network"), "net");
    // Passing no replacement removes the earlier one, and the full label is shown again.
    formatter.setReplacementString(std::nullopt, "com.example.network");
    EXPECT_EQ(formatter.replacementStringForQueueLabel("com.example.network"), std::nullopt);
    EXPECT_EQ(label("com.example.network"), "com.example.network");

    struct Case {
        std::uint64_t minimum;
        std::uint64_t maximum;
        std::string queueLabel;
        std::string shown;
    };
    // A limit of 0 means none. A minimum of 8 pads "disk" with four spaces, and a maximum of 10
    // cuts "com.example.network" to "com.exampl".
    const Case cases[] = {
        {0, 10, "com.example.twenty-five.x", "com.exampl"},
        {8, 0, "disk", "disk    "},
        {8, 10, "disk", "disk    "},
        {8, 10, "com.example.network", "com.exampl"},
        {4, 4, "disk", "disk"},
        {0, 3, "héllo", "hél"},  // characters, not bytes
    };
    for (const Case& c : cases) {
        // Both limits are set for each row because the formatter keeps them from the row before.
        formatter.setMinQueueLength(c.minimum);
        formatter.setMaxQueueLength(c.maximum);
        EXPECT_EQ(label(c.queueLabel), c.shown) << c.queueLabel;
    }
}

// The three loggers have queues of their own and may call the shared formatter at the same moment,
// so formatting has to work from several threads.
TEST_F(QueueFormatterTest, OneFormatterServesSeveralLoggersAtOnce) {
    NSTimeZone::setDefaultTimeZone(NSTimeZone::GMT());
    Clock::pin(Date{1709647629.25});
    auto formatter = std::make_shared<DispatchQueueLogFormatter>();
    std::vector<std::shared_ptr<TextLogger>> loggers;
    for (int i = 0; i < 3; ++i) {
        loggers.push_back(std::make_shared<TextLogger>());
        loggers.back()->setLogFormatter(formatter);
        Log::addLogger(loggers.back());
    }
    for (int i = 0; i < 200; ++i) logToSystem(LogFlagInfo, 0, std::to_string(i));
    for (const auto& logger : loggers) {
        ASSERT_EQ(logger->texts.size(), 200u);
        // The pinned clock gives all lines the same time, so the text at index 199 can be compared
        // in full.
        EXPECT_EQ(logger->texts[199], "2024-03-05 14:07:09:250 [main] 199");
    }
}

}  // namespace
