/*
 * Exercises the logging facade from call to logger: ordering, message contents, level checks,
 * registration, the limit on waiting messages, flushing, formatters and per-class levels. Most
 * tests register a RecordingLogger, send messages through Log, and wait with a synchronous log,
 * flushLog or drain before reading the logger's fields, which have no lock. Registered loggers and
 * class levels are shared by the whole process, so the fixture removes the loggers after a test,
 * while tests that use class levels set their starting values themselves. The last two tests check
 * FileBaseName and LogMessage directly, without the facade.
 */
#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dispatch/DispatchSemaphore.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NSException.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "tests/support/RunLoopTesting.h"
#include "webserver/logging/AbstractLogger.h"
#include "webserver/logging/FileBaseName.h"
#include "webserver/logging/Log.h"

namespace {

// Keeps what it is given. Its fields belong to its queue: tests read them after flushLog (or a
// synchronous log), which waits for that queue.
class RecordingLogger : public AbstractLogger {
public:
    std::vector<LogMessagePtr> records;
    std::vector<std::string> texts;  // through the formatter, when one is set
    std::vector<std::string> calls;  // "add", "remove", "flush"
    // Runs on the logger's queue before the message is recorded, so a test can hold up or slow the
    // delivery. Set it before the logger is added, because nothing guards it against a message
    // being handled at the same time.
    std::function<void(const LogMessage&)> whileLogging;

    // A message always goes into records, but into texts only if the formatter returns something,
    // so the two can differ in length once a formatter drops messages.
    void logMessage(const LogMessagePtr& message) override {
        if (whileLogging) whileLogging(*message);
        records.push_back(message);
        // The field is read directly because this runs on the logger's own queue, where the
        // logFormatter() getter raises an exception.
        if (formatter_) {
            if (auto text = formatter_->formatLogMessage(*message)) texts.push_back(*text);
        } else {
            texts.push_back(message->logMsg);
        }
    }
    void didAddLogger() override { calls.push_back("add"); }
    void willRemoveLogger() override { calls.push_back("remove"); }
    void flush() override { calls.push_back("flush"); }

    std::vector<std::string> messages() const {
        std::vector<std::string> result;
        for (const auto& record : records) result.push_back(record->logMsg);
        return result;
    }
    // Waits for everything already posted to the logger's queue.
    void drain() {
        loggerQueue()->sync([] {});
    }
};

// Loggers stay registered in Log when a test body ends. Removing them and then flushing keeps one
// test's loggers and waiting messages out of the next test.
class LogFacade : public testing::Test {
protected:
    void TearDown() override {
        Log::removeAllLoggers();
        Log::flushLog();
    }
};

// The text is passed as an argument to "%@" and not as the format itself, so a percent sign in it
// is not taken for a conversion.
void logText(bool asynchronous, const std::string& text, std::int32_t context = 0) {
    Log::log(asynchronous, LogLevelVerbose, LogFlagInfo, context, __FILE__, __func__, __LINE__, Value(), "%@", text);
}

TEST_F(LogFacade, DeliversEveryMessageToEveryLoggerInTheOrderTheyArrived) {
    auto first = std::make_shared<RecordingLogger>();
    auto second = std::make_shared<RecordingLogger>();
    Log::addLogger(first);
    Log::addLogger(second);
    // The 4 * 300 = 1200 asynchronous messages are more than the thousand that may wait at once,
    // so callers may also have to wait for room here.
    constexpr int threads = 4;
    constexpr int each = 300;
    std::vector<std::thread> loggers;
    for (int t = 0; t < threads; ++t)
        loggers.emplace_back([t] {
            // A text names its thread and its place in that thread, such as "2:17", which lets the
            // check below follow the threads separately.
            for (int i = 0; i < each; ++i) logText(true, std::to_string(t) + ":" + std::to_string(i));
        });
    for (auto& thread : loggers) thread.join();
    // Sent only after the join, so the 1200 other calls have returned and this message must come
    // last.
    logText(false, "last");
    // A synchronous message comes back only once it has been handled, after all before it.
    ASSERT_EQ(first->records.size(), std::size_t(threads * each + 1));
    EXPECT_EQ(first->records.back()->logMsg, "last");
    Log::flushLog();
    EXPECT_EQ(first->messages(), second->messages());
    // Threads may interleave freely, but the messages of one thread must keep their order. next[t]
    // holds the number expected next from thread t: after "2:0" and "2:1" it is 2, so the next
    // text of that thread must be "2:2". A lost, repeated or swapped message breaks the match.
    std::vector<int> next(threads, 0);
    for (const std::string& text : first->messages()) {
        if (text == "last") continue;
        const int t = std::stoi(text.substr(0, text.find(':')));
        EXPECT_EQ(text, std::to_string(t) + ":" + std::to_string(next[std::size_t(t)]));
        ++next[std::size_t(t)];
    }
}

TEST_F(LogFacade, AMessageCarriesWhatTheCallerGaveAndWhereItCameFrom) {
    auto logger = std::make_shared<RecordingLogger>();
    Log::addLogger(logger);
    // Logging from inside a labelled queue gives the message a known queueLabel to compare with.
    auto queue = DispatchQueue::serial("test.caller");
    // Taken before the call, so the message's timestamp can be equal or later but not earlier.
    const Date before = Clock::now();
    queue->sync([] {
        Log::log(false, LogLevelWarning, LogFlagWarning, 80, "webserver/http/HTTPServer.cpp", "start", 42,
                 Value("tagged"), "%@[%d]: %@", "HTTPServer", 7, Value::null());
    });
    ASSERT_EQ(logger->records.size(), 1u);
    const LogMessage& message = *logger->records[0];
    // The facade filters nothing: level, flag and context travel as given.
    EXPECT_EQ(message.logLevel, LogLevelWarning);
    EXPECT_EQ(message.logFlag, LogFlagWarning);
    EXPECT_EQ(message.logContext, 80);
    // The arguments fill the format in order: a C string, the number 7 and a null Value, which is
    // printed as <null>.
    EXPECT_EQ(message.logMsg, "HTTPServer[7]: <null>");
    EXPECT_EQ(message.fileName(), "HTTPServer");
    EXPECT_EQ(message.methodName(), "start");
    EXPECT_EQ(message.lineNumber, 42);
    EXPECT_EQ(message.tag, Value("tagged"));
    EXPECT_EQ(message.queueLabel, "test.caller");
    EXPECT_GE(message.timestamp, before);
    EXPECT_EQ(message.options, 0);
}

TEST_F(LogFacade, ACallSiteLogsOnlyTheFlagsOfItsLevel) {
    auto logger = std::make_shared<RecordingLogger>();
    Log::addLogger(logger);
    struct Case {
        std::int32_t level;
        std::int32_t flag;
        bool logged;
    };
    // A level lets through its own flag and the more severe ones: warning admits error but not
    // info, and off does not even admit error. Four of the seven rows are logged, so evaluated and
    // expected both end at 4.
    const Case cases[] = {
        {LogLevelWarning, LogFlagError, true},   {LogLevelWarning, LogFlagWarning, true},
        {LogLevelWarning, LogFlagInfo, false},   {LogLevelInfo, LogFlagInfo, true},
        {LogLevelInfo, LogFlagVerbose, false},   {LogLevelVerbose, LogFlagVerbose, true},
        {LogLevelOff, LogFlagError, false},
    };
    int evaluated = 0;
    // Used as the message argument, so it counts how often LOG_MAYBE really evaluates its
    // arguments. A macro that built the text before checking the level would count 7 instead of 4.
    auto counted = [&] {
        ++evaluated;
        return std::string("x");
    };
    int expected = 0;
    for (const Case& c : cases) {
        LOG_MAYBE(false, c.level, c.flag, 80, "%@", counted());
        if (c.logged) ++expected;
    }
    // Nothing is even evaluated for a flag outside the level.
    EXPECT_EQ(evaluated, expected);
    EXPECT_EQ(int(logger->records.size()), expected);
    ASSERT_FALSE(logger->records.empty());
    // LOG_MAYBE is given no file name, so the one in the message comes from the place where the
    // macro is used.
    EXPECT_EQ(logger->records[0]->fileName(), "LoggingTests");
}

TEST_F(LogFacade, ANullFormatLogsNothing) {
    auto logger = std::make_shared<RecordingLogger>();
    Log::addLogger(logger);
    Log::log(false, LogLevelVerbose, LogFlagError, 0, __FILE__, __func__, __LINE__, Value(), nullptr);
    // The same holds on the asynchronous path, and with arguments behind the null format. The
    // flush is needed before the check because this call does not wait.
    Log::log(true, LogLevelVerbose, LogFlagError, 0, __FILE__, __func__, __LINE__, Value(), nullptr, 1, 2);
    Log::flushLog();
    EXPECT_TRUE(logger->records.empty());
}

// Follows one logger through its registrations: with two entries "a" arrives twice, after one
// removal "b" arrives once, and after the second "c" does not arrive.
TEST_F(LogFacade, ALoggerAddedTwiceGetsEachMessageTwiceAndRemovingItRemovesOneEntry) {
    auto logger = std::make_shared<RecordingLogger>();
    Log::addLogger(logger);
    Log::addLogger(logger);
    // A null logger is ignored and leaves the two real entries as they are.
    Log::addLogger(nullptr);
    logText(false, "a");
    Log::removeLogger(logger);
    logText(false, "b");
    Log::removeLogger(logger);
    Log::removeLogger(logger);  // not registered any more: nothing happens
    logText(false, "c");
    Log::flushLog();
    // The logger is no longer registered at this point, so its own queue is waited for directly
    // before calls is read.
    logger->drain();
    EXPECT_EQ(logger->messages(), (std::vector<std::string>{"a", "a", "b"}));
    EXPECT_EQ(std::count(logger->calls.begin(), logger->calls.end(), "add"), 2);
    EXPECT_EQ(std::count(logger->calls.begin(), logger->calls.end(), "remove"), 2);
}

// The first message is stopped inside the logger so that the others pile up behind it. Calls 1 to
// 1000 return, and call 1001, with the text "1000", stays blocked until the gate opens.
TEST_F(LogFacade, NoMoreThanAThousandMessagesWaitAnAsynchronousCallerWaitsForRoom) {
    auto logger = std::make_shared<RecordingLogger>();
    DispatchSemaphore gate(0);
    std::atomic<bool> held{false};
    logger->whileLogging = [&, gate](const LogMessage&) mutable {
        // exchange returns the old value, so only the first message finds false and waits at the
        // gate; later ones pass straight through.
        if (!held.exchange(true)) gate.wait();
    };
    Log::addLogger(logger);
    std::atomic<int> returned{0};
    std::thread caller([&] {
        for (int i = 0; i < 1001; ++i) {
            logText(true, std::to_string(i));
            ++returned;
        }
    });
    // The first message is held by the logger; 999 more wait behind it; the next call waits.
    ASSERT_TRUE(runUntil([&] { return returned == 1000; }));
    // Checks that something does not happen: the count must still be 1000 when the short wait runs
    // out.
    EXPECT_FALSE(runUntil([&] { return returned > 1000; }, 0.2));
    // The gate has to open before the join, because the caller thread is still blocked inside its
    // last log call.
    gate.signal();
    caller.join();
    Log::flushLog();
    ASSERT_EQ(logger->records.size(), 1001u);
    EXPECT_EQ(logger->records.back()->logMsg, "1000");
}

TEST_F(LogFacade, FlushReturnsOnceEarlierMessagesAreDeliveredAndLoggersHaveFlushed) {
    auto logger = std::make_shared<RecordingLogger>();
    // A slow logger: each message takes it a moment.
    logger->whileLogging = [](const LogMessage&) { DispatchSemaphore(0).wait(0.002); };
    Log::addLogger(logger);
    // These calls need not wait for the slow logger, so finding 20 records right after flushLog
    // shows that the flush did the waiting.
    for (int i = 0; i < 20; ++i) logText(true, std::to_string(i));
    Log::flushLog();
    ASSERT_EQ(logger->records.size(), 20u);
    ASSERT_FALSE(logger->calls.empty());
    EXPECT_EQ(logger->calls.back(), "flush");

    // The application ending flushes too.
    logText(true, "at the end");
    // The notification is handled before this call returns, so the message is already recorded on
    // the next line without another flushLog. The two counted flushes are the explicit one above
    // and this one.
    NSNotificationCenter::defaultCenter().postNotificationName("UIApplicationWillTerminateNotification");
    EXPECT_EQ(logger->records.size(), 21u);
    EXPECT_EQ(std::count(logger->calls.begin(), logger->calls.end(), "flush"), 2);
}

// Counts how it is attached and detached.
class CountingFormatter : public LogFormatter {
public:
    explicit CountingFormatter(std::string prefix) : prefix(std::move(prefix)) {}
    std::optional<std::string> formatLogMessage(const LogMessage& message) override {
        // No text means the message is dropped: it still reaches the logger's records but adds
        // nothing to texts.
        if (message.logMsg == "drop") return std::nullopt;
        return prefix + message.logMsg;
    }
    void didAddToLogger(Logger&) override { ++added; }
    void willRemoveFromLogger(Logger&) override { ++removed; }

    std::string prefix;
    // The counters are atomic because the attach and detach hooks need not run on the thread that
    // reads them.
    std::atomic<int> added{0};
    std::atomic<int> removed{0};
};

// A formatter change takes its place in line with the asynchronous messages around it. "plain" was
// logged before the first change and keeps its bare text, "a" gets "1:", "drop" leaves no text,
// and "b" gets "2:".
TEST_F(LogFacade, AFormatterChangeLandsBetweenMessagesAndSettingTheSameOneDoesNothing) {
    auto logger = std::make_shared<RecordingLogger>();
    Log::addLogger(logger);
    auto first = std::make_shared<CountingFormatter>("1:");
    auto second = std::make_shared<CountingFormatter>("2:");
    logText(true, "plain");
    logger->setLogFormatter(first);
    logText(true, "a");
    logText(true, "drop");
    // Setting the formatter that is already in place must not detach and attach it again, so
    // first->added stays at 1.
    logger->setLogFormatter(first);
    logger->setLogFormatter(second);
    logText(true, "b");
    Log::flushLog();
    // The getter may be used here because the test thread is on neither the logger's queue nor the
    // logging queue.
    EXPECT_EQ(logger->logFormatter(), second);
    EXPECT_EQ(logger->texts, (std::vector<std::string>{"plain", "1:a", "2:b"}));
    EXPECT_EQ(first->added, 1);
    EXPECT_EQ(first->removed, 1);
    EXPECT_EQ(second->added, 1);
    EXPECT_EQ(second->removed, 0);
}

TEST_F(LogFacade, ASettingReadFromTheWrongQueueRaisesInsteadOfWaitingForever) {
    auto logger = std::make_shared<RecordingLogger>();
    Log::addLogger(logger);
    Log::flushLog();
    // Calls the getter on the given queue and returns the reason of the exception, or an empty
    // string if none was raised. The exception is caught inside the block, so it does not have to
    // travel out through sync.
    auto reasonOf = [&](const DispatchQueuePtr& queue) {
        std::string reason;
        queue->sync([&] {
            try {
                logger->logFormatter();
            } catch (const NSException& exception) {
                reason = exception.reason();
            }
        });
        return reason;
    };
    EXPECT_EQ(reasonOf(logger->loggerQueue()), "MUST access ivar directly, NOT via self.* syntax.");
    EXPECT_EQ(reasonOf(Log::loggingQueue()), "Core architecture requirement failure");
    bool own = false;
    bool global = false;
    // The answer depends on the queue the question is asked from, so it is asked inside a block.
    // sync returns after the block has run, so the flag can be read at once.
    logger->loggerQueue()->sync([&] { own = logger->isOnInternalLoggerQueue(); });
    Log::loggingQueue()->sync([&] { global = logger->isOnGlobalLoggingQueue(); });
    EXPECT_TRUE(own);
    EXPECT_TRUE(global);
    EXPECT_FALSE(logger->isOnInternalLoggerQueue());
}

TEST_F(LogFacade, ALoggerIsReachedOnAQueueNamedAfterIt) {
    auto logger = std::make_shared<RecordingLogger>();
    Log::addLogger(logger);
    logText(false, "x");
    EXPECT_EQ(logger->records[0]->logMsg, "x");
    EXPECT_EQ(logger->loggerQueue()->label(), logger->loggerName());
    // The logger was given no name of its own, so it goes by the bare class name, without the
    // namespace.
    EXPECT_EQ(logger->loggerName(), "RecordingLogger");
    EXPECT_EQ(Log::loggingQueue()->label(), "app.logging");
}

// Not derived from Object, so it is enrolled under a name passed by the caller. All it brings is
// the static pair logLevel and setLogLevel.
struct Chatty {
    static inline std::int32_t level = LogLevelWarning;
    static std::int32_t logLevel() { return level; }
    static void setLogLevel(std::int32_t newLevel) { level = newLevel; }
};

TEST_F(LogFacade, ClassesWithALevelOfTheirOwnAreReadAndSetByName) {
    // The level is static and outlives the test, which leaves it at verbose, so tests that rely on
    // it set it first.
    Chatty::level = LogLevelWarning;
    ASSERT_TRUE(Log::enrolClass<Chatty>("Chatty"));
    EXPECT_TRUE(Log::isRegisteredClass("Chatty"));
    EXPECT_FALSE(Log::isRegisteredClass("Quiet"));
    EXPECT_EQ(Log::logLevelForClassWithName("Chatty"), LogLevelWarning);
    Log::setLogLevel(LogLevelVerbose, "Chatty");
    EXPECT_EQ(Chatty::level, LogLevelVerbose);
    // An unknown name reads as -1, and setting a level for it below is accepted without any
    // effect.
    EXPECT_EQ(Log::logLevelForClassWithName("Quiet"), -1);
    Log::setLogLevel(LogLevelVerbose, "Quiet");
    const auto names = Log::registeredClassNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "Chatty"), names.end());
}

// Derived from Object, so it can be enrolled without passing a name and is then also found as
// "LoudObject".
class LoudObject : public Object {
public:
    static inline std::int32_t level = LogLevelInfo;
    static std::int32_t logLevel() { return level; }
    static void setLogLevel(std::int32_t newLevel) { level = newLevel; }
};

// Inherits the two methods but never enrolled.
class LouderObject : public LoudObject {};

TEST_F(LogFacade, EnrolledClassesAreListedAndTheirLevelsReadAndSetByClass) {
    LoudObject::level = LogLevelInfo;
    Chatty::level = LogLevelWarning;
    ASSERT_TRUE(Log::enrolClass<LoudObject>());
    ASSERT_TRUE(Log::enrolClass<Chatty>("Chatty"));

    const auto classes = Log::registeredClasses();
    // Entries are found by comparing Class values, so a class looked up by type or by name must
    // equal the one stored at enrolment.
    const auto listed = [&](const Class<>& cls) { return std::find(classes.begin(), classes.end(), cls) != classes.end(); };
    EXPECT_TRUE(listed(Class<>::of<LoudObject>()));
    EXPECT_TRUE(listed(Class<>::named("Chatty")));
    EXPECT_FALSE(listed(Class<>::of<LouderObject>()));
    EXPECT_EQ(classes.size(), Log::registeredClassNames().size());

    EXPECT_TRUE(Log::isRegisteredClass(Class<>::of<LoudObject>()));
    EXPECT_EQ(Log::logLevelForClass(Class<>::of<LoudObject>()), LogLevelInfo);
    EXPECT_EQ(Log::logLevelForClassWithName("LoudObject"), LogLevelInfo);
    Log::setLogLevel(LogLevelVerbose, Class<>::of<LoudObject>());
    EXPECT_EQ(LoudObject::level, LogLevelVerbose);
    // The class found in the list answers as the class itself does.
    for (const Class<>& cls : classes) {
        if (cls.name() == "Chatty") {
            EXPECT_EQ(Log::logLevelForClass(cls), LogLevelWarning);
        }
    }

    // A subclass that did not enrol is not registered, though it has both methods; nor is Nil.
    EXPECT_FALSE(Log::isRegisteredClass(Class<>::of<LouderObject>()));
    EXPECT_EQ(Log::logLevelForClass(Class<>::of<LouderObject>()), -1);
    // If this went through, the inherited setter would change LoudObject::level to error. Finding
    // it still verbose on the next line shows that the call was ignored.
    Log::setLogLevel(LogLevelError, Class<>::of<LouderObject>());
    EXPECT_EQ(LoudObject::level, LogLevelVerbose);
    EXPECT_FALSE(Log::isRegisteredClass(Class<>()));
    EXPECT_EQ(Log::logLevelForClass(Class<>()), -1);
    Log::setLogLevel(LogLevelError, Class<>());
    EXPECT_EQ(LoudObject::level, LogLevelVerbose);
}

// Only the last extension is cut, so "c.d.e" gives "c.d". A path ending in a slash gives an empty
// name, while a null path gives no name at all.
TEST(FileBaseName, IsTheFileNameWithoutFoldersAndExtension) {
    struct Case {
        const char* path;
        std::optional<std::string> name;
    };
    const Case cases[] = {
        {"HTTPServer.m", "HTTPServer"},
        {"Core/Listener.m", "Listener"},
        {"/abs/path/HTTPConnection.cpp", "HTTPConnection"},
        {"noextension", "noextension"},
        {"dir.x/name", "name"},  // a dot in a folder is not an extension
        {"a.b/c.d.e", "c.d"},
        {"trailing/", ""},
        {nullptr, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path ? c.path : "null");
        const auto name = FileBaseName(c.path);
        // Compared before the texts, so that an empty name and a missing name do not pass for each
        // other.
        EXPECT_EQ(name.has_value(), c.name.has_value());
        if (name && c.name) {
            EXPECT_EQ(std::string(*name), *c.name);
        }
    }
}

TEST(LogMessage, ThreadIDIsLowerCaseHexadecimalAndCopiesAreKeptWhenAsked) {
    std::string file = "src/Copied.cpp";
    std::string function = "copiedFunction";
    LogMessage message("text", 1, 1, 0, file.c_str(), function.c_str(), 1, Value(),
                       LogMessageCopyFile | LogMessageCopyFunction);
    // The new texts are shorter than the old ones and so overwrite the same buffers whose pointers
    // the message was given. A message that had kept only the pointers would now show
    // "overwritten".
    file.assign("overwritten");
    function.assign("overwritten");
    EXPECT_EQ(message.fileName(), "Copied");
    EXPECT_EQ(message.methodName(), "copiedFunction");
    message.machThreadID = 0x1A03;
    // The ID is printed without a 0x prefix: 0x1A03 becomes "1a03".
    EXPECT_EQ(message.threadID(), "1a03");
    // Null file and function are allowed and come back as no value, not as empty strings.
    LogMessage withoutFunction("text", 1, 1, 0, nullptr, nullptr, 1, Value(), 0);
    EXPECT_EQ(withoutFunction.methodName(), std::nullopt);
    EXPECT_EQ(withoutFunction.fileName(), std::nullopt);
}

}  // namespace
