/*
 * Exercises the terminal logger by handing it a descriptor opened on a temporary file and
 * comparing the exact bytes that arrive. The fixture fixes clock and time zone and opens the file;
 * a test then starts a logger, logs synchronously and calls written() for what is new. Colour
 * support is passed in as a value, so the results do not depend on the terminal the tests run in.
 * The TTYLoggerColors tests check the detection of that support and the colour codes without
 * writing any output.
 */
#include <cstdio>
#include <regex>
#include <string>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/foundation/Clock.h"
#include "platform/foundation/NSException.h"
#include "platform/foundation/NSTimeZone.h"
#include "tests/support/TemporaryDirectory.h"
#include "tests/webserver/logging/LogFolder.h"
#include "webserver/logging/Log.h"
#include "webserver/logging/TTYLogger.h"

namespace {

constexpr const char* ESC = "\x1b";

std::string esc(const std::string& rest) { return ESC + rest; }

// The text a formatter of a test wants written.
class FixedFormatter : public LogFormatter {
public:
    explicit FixedFormatter(std::function<std::string(const LogMessage&)> format) : format_(std::move(format)) {}
    std::optional<std::string> formatLogMessage(const LogMessage& message) override { return format_(message); }

private:
    std::function<std::string(const LogMessage&)> format_;
};

class TTYLoggerTest : public testing::Test {
protected:
    void SetUp() override {
        NSTimeZone::setDefaultTimeZone(NSTimeZone::GMT());
        Clock::pin(Date{1709647629.25});  // 2024-03-05 14:07:09.250 UTC
        output = directory.string() + "/console";
        fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
    }
    // The descriptor is closed only after the loggers are gone and flushed, because until then a
    // logger may still write to it.
    void TearDown() override {
        Log::removeAllLoggers();
        Log::flushLog();
        close(fd);
        Clock::unpin();
        NSTimeZone::setDefaultTimeZone(std::nullopt);
    }

    // The logger writes to the fixture's descriptor, which the fixture opens and closes.
    std::shared_ptr<TTYLogger> startLogger(TTYColorSupport support) {
        auto logger = std::make_shared<TTYLogger>(support, fd);
        Log::addLogger(logger);
        return logger;
    }
    // What the console got since the last call.
    std::string written() {
        std::string all = readFile(output);
        // The file only grows during a test, so seen is never past its end, and a call with
        // nothing new returns an empty string. Call it after a synchronous log, when the line has
        // been written.
        std::string fresh = all.substr(seen);
        seen = all.size();
        return fresh;
    }
    // The part in front of every plain line from this thread.
    static std::string header() {
        // Must be called on the thread that logged, since it puts its own thread ID into the
        // expected text.
        char thread[16];
        std::snprintf(thread, sizeof thread, "%x", unsigned(gettid()));
        return "2024-03-05 14:07:09:250 " + std::string(program_invocation_short_name) + "[" +
               std::to_string(getpid()) + ":" + thread + "] ";
    }

    TemporaryDirectory directory;
    std::string output;
    std::size_t seen = 0;
    int fd = -1;
};

// The tag is empty unless given, so a plain call cannot match a colour rule made for a tag.
void logToTTY(std::int32_t flag, std::int32_t context, const std::string& text, Value tag = Value()) {
    Log::log(false, LogLevelVerbose, flag, context, __FILE__, __func__, __LINE__, std::move(tag), "%@", text);
}

TEST(TTYLoggerColors, TheTerminalIsReadFromTERMThenConsoleColors) {
    struct Case {
        const char* term;
        const char* consoleColors;
        TTYColorSupport support;
    };
    // A TERM that is set decides alone: "xterm" gives no colours even if the second variable says
    // "YES". That variable counts only when TERM is missing, and it must be exactly "YES", whereas
    // TERM is compared without regard to case.
    const Case cases[] = {
        {"xterm-color", nullptr, TTYColorSupport::Colors16},
        {"xterm-256color", nullptr, TTYColorSupport::Colors256},
        {"XTERM-256COLOR", nullptr, TTYColorSupport::Colors256},
        {"xterm-color", "YES", TTYColorSupport::Colors16},
        {"xterm", "YES", TTYColorSupport::None},
        {"dumb", nullptr, TTYColorSupport::None},
        {nullptr, "YES", TTYColorSupport::ConsoleColors},
        {nullptr, "yes", TTYColorSupport::None},
        {nullptr, nullptr, TTYColorSupport::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TTYLogger::colorSupportForEnvironment(c.term, c.consoleColors), c.support)
            << (c.term ? c.term : "(no TERM)") << " / " << (c.consoleColors ? c.consoleColors : "(none)");
}

TEST(TTYLoggerColors, AColourBecomesTheTerminalsNearestCode) {
    // fromComponents takes values from 0 to 255, while LogColor{0, 0, 1} below gives them from 0
    // to 1, so that one is full blue.
    const auto red = LogColor::fromComponents(255, 0, 0);
    const auto error = LogColor::fromComponents(214, 57, 30);
    const auto warning = LogColor::fromComponents(204, 121, 32);
    struct Case {
        TTYColorSupport support;
        LogColor foreground;
        std::optional<LogColor> background;
        std::string codes;
        std::string reset;
    };
    // With 16 colours, full red becomes the bold code 1;31 and the duller 214,57,30 the plain 31.
    // Console colours carry the three components unchanged. Without colour support, codes and
    // reset are both empty, even though colours were given.
    const Case cases[] = {
        {TTYColorSupport::Colors256, error, std::nullopt, esc("[38;5;124m"), esc("[0m")},
        {TTYColorSupport::Colors256, warning, std::nullopt, esc("[38;5;130m"), esc("[0m")},
        {TTYColorSupport::Colors256, red, std::nullopt, esc("[38;5;160m"), esc("[0m")},
        {TTYColorSupport::Colors256, red, LogColor::fromComponents(47, 49, 49), esc("[38;5;160m") + esc("[48;5;16m"),
         esc("[0m")},
        {TTYColorSupport::Colors16, error, std::nullopt, esc("[31m"), esc("[0m")},
        {TTYColorSupport::Colors16, warning, std::nullopt, esc("[33m"), esc("[0m")},
        {TTYColorSupport::Colors16, red, LogColor{0, 0, 1}, esc("[1;31m") + esc("[44m"), esc("[0m")},
        {TTYColorSupport::ConsoleColors, error, std::nullopt, esc("[fg214,57,30;"), esc("[;")},
        {TTYColorSupport::ConsoleColors, error, LogColor::fromComponents(1, 2, 3), esc("[fg214,57,30;") + esc("[bg1,2,3;"),
         esc("[;")},
        {TTYColorSupport::None, error, red, "", ""},
    };
    for (const Case& c : cases) {
        TTYLoggerColorProfile profile(c.foreground, c.background, LogFlagError, 0, c.support);
        EXPECT_EQ(profile.fgCode + profile.bgCode, c.codes) << int(c.support);
        EXPECT_EQ(profile.resetCode, c.reset) << int(c.support);
    }
    // The description shows the code without its escape character and bracket, as "31m". A missing
    // background appears as 0,0,0 with the code (null), whose brackets are escaped for the regular
    // expression.
    TTYLoggerColorProfile described(error, std::nullopt, 3, 80, TTYColorSupport::Colors16);
    EXPECT_TRUE(std::regex_match(described.description(),
                                 std::regex("<TTYLoggerColorProfile: 0x[0-9a-f]+ mask:3 ctxt:80 fg:214,57,30 "
                                            "bg:0,0,0 fgCode:31m bgCode:\\(null\\)>")))
        << described.description();
}

TEST_F(TTYLoggerTest, ALineCarriesTheTimeProcessAndThreadAndTheDefaultColoursOfItsFlag) {
    struct Case {
        TTYColorSupport support;
        std::int32_t flag;
        std::int32_t context;
        std::string codes;
        std::string reset;
    };
    // The default colours apply to errors and warnings in context 0 only, so the same error in
    // context 80 is written plain.
    const Case cases[] = {
        {TTYColorSupport::Colors256, LogFlagError, 0, esc("[38;5;124m"), esc("[0m")},
        {TTYColorSupport::Colors256, LogFlagWarning, 0, esc("[38;5;130m"), esc("[0m")},
        {TTYColorSupport::Colors16, LogFlagError, 0, esc("[31m"), esc("[0m")},
        {TTYColorSupport::Colors16, LogFlagWarning, 0, esc("[33m"), esc("[0m")},
        {TTYColorSupport::ConsoleColors, LogFlagError, 0, esc("[fg214,57,30;"), esc("[;")},
        {TTYColorSupport::ConsoleColors, LogFlagWarning, 0, esc("[fg204,121,32;"), esc("[;")},
        // No colours where the terminal takes none, for other contexts, or for info.
        {TTYColorSupport::None, LogFlagError, 0, "", ""},
        {TTYColorSupport::Colors256, LogFlagError, 80, "", ""},
        {TTYColorSupport::Colors256, LogFlagInfo, 0, "", ""},
    };
    for (const Case& c : cases) {
        auto logger = startLogger(c.support);
        // Enabling colours while no rule exists is what adds the default rules.
        logger->setColorsEnabled(true);
        logToTTY(c.flag, c.context, "text");
        // The logger must go before the next row starts another on the same descriptor, or later
        // lines would be written by both.
        Log::removeLogger(logger);
        // The reset comes after the line's newline, not before it.
        EXPECT_EQ(written(), c.codes + header() + "text\n" + c.reset) << int(c.support) << " flag " << c.flag;
    }
}

TEST_F(TTYLoggerTest, TheTimeFollowsTheClockAcrossMidnightAndATimeZoneChange) {
    startLogger(TTYColorSupport::None);
    struct Step {
        double advance;
        int zoneOffset;  // seconds from GMT
        const char* stamp;
    };
    // The start is half a second before midnight, and the advances add up: 0.25 stays within the
    // second, and 0.5 more crosses into the next day. The fourth step changes only the zone and
    // still shows 00:00:00; one second later the hour has moved to 01.
    const Step steps[] = {
        {0, 0, "2024-03-05 23:59:59:500"},
        {0.25, 0, "2024-03-05 23:59:59:750"},
        {0.5, 0, "2024-03-06 00:00:00:250"},
        {0, 3600, "2024-03-06 00:00:00:250"},  // the zone shows from the next second on
        {1, 3600, "2024-03-06 01:00:01:250"},
    };
    Clock::pin(Date{1709683199.5});
    for (const Step& step : steps) {
        Clock::advance(step.advance);
        NSTimeZone::setDefaultTimeZone(NSTimeZone::timeZoneForSecondsFromGMT(step.zoneOffset));
        logToTTY(LogFlagInfo, 0, "t");
        const std::string line = written();
        // The date takes the first ten characters and a space follows, so searching from position
        // 11 finds the space after the time.
        EXPECT_EQ(line.substr(0, line.find(' ', 11)), step.stamp);
    }
}

// The error flag has a default colour, yet no codes are written, because support for colours alone
// does not switch them on.
TEST_F(TTYLoggerTest, ColoursStayOffUntilEnabled) {
    auto logger = startLogger(TTYColorSupport::Colors256);
    logToTTY(LogFlagError, 0, "plain");
    EXPECT_EQ(written(), header() + "plain\n");
    EXPECT_FALSE(logger->colorsEnabled());
}

TEST_F(TTYLoggerTest, TheFirstRuleThatSharesAFlagBitWinsAndATagRuleGoesFirst) {
    auto logger = startLogger(TTYColorSupport::Colors16);
    // One rule covers both flags, since a rule matches as soon as it shares a bit with the
    // message.
    logger->setForegroundColor(LogColor::fromComponents(255, 0, 0), std::nullopt, LogFlagError | LogFlagWarning);
    logger->setColorsEnabled(true);  // rules exist: no defaults are added
    // The earlier rule also matches errors and comes first, so this black stays hidden until that
    // rule is cleared.
    logger->setForegroundColor(LogColor::fromComponents(0, 0, 0), std::nullopt, LogFlagError);  // a second rule
    logger->setForegroundColor(LogColor{0, 1, 0}, std::nullopt, Value("network"));

    logToTTY(LogFlagError, 0, "e");
    logToTTY(LogFlagWarning, 0, "w");
    // Info has no flag rule here, so the green can only come from the tag. The next message has a
    // tag without a rule and stays plain.
    logToTTY(LogFlagInfo, 0, "tagged", Value("network"));
    logToTTY(LogFlagInfo, 0, "other tag", Value("disk"));
    EXPECT_EQ(written(), esc("[1;31m") + header() + "e\n" + esc("[0m") + esc("[1;31m") + header() + "w\n" +
                             esc("[0m") + esc("[1;32m") + header() + "tagged\n" + esc("[0m") + header() +
                             "other tag\n");

    // Removes only the rule made with exactly these two flags. The rule for errors alone remains,
    // so "e" now turns black with code 30 and "w" has no colour left.
    logger->clearColorsForFlag(LogFlagError | LogFlagWarning);
    logger->clearColorsForTag(Value("network"));
    logToTTY(LogFlagError, 0, "e");
    logToTTY(LogFlagWarning, 0, "w");
    logToTTY(LogFlagInfo, 0, "tagged", Value("network"));
    EXPECT_EQ(written(), esc("[30m") + header() + "e\n" + esc("[0m") + header() + "w\n" + header() + "tagged\n");

    logger->clearAllColors();
    logToTTY(LogFlagError, 0, "e");
    EXPECT_EQ(written(), header() + "e\n");
    // A colour rule for an empty tag is refused with an exception.
    EXPECT_THROW(logger->setForegroundColor(LogColor{}, std::nullopt, Value()), NSException);
}

TEST_F(TTYLoggerTest, AFormattedTextIsWrittenAloneUnlessTheFormatterLeftItAsItWas) {
    auto logger = startLogger(TTYColorSupport::Colors16);
    logger->setColorsEnabled(true);
    // The formatter changes the text, so the line is written without the time and process header.
    // Colours still apply to it.
    logger->setLogFormatter(std::make_shared<FixedFormatter>([](const LogMessage& m) { return "<" + m.logMsg + ">"; }));
    logToTTY(LogFlagError, 0, "changed");
    logToTTY(LogFlagInfo, 0, "ends\n");
    // A newline is added only where the text does not end in one: "<ends\n>" has one inside but
    // ends in ">", so it gets another.
    EXPECT_EQ(written(), esc("[31m") + "<changed>\n" + esc("[0m") + "<ends\n>\n");

    // A formatter that returns the text unchanged counts as none, and the header is back. "ends\n"
    // already ends in a newline and gets no second one.
    logger->setLogFormatter(std::make_shared<FixedFormatter>([](const LogMessage& m) { return m.logMsg; }));
    logToTTY(LogFlagInfo, 0, "same");
    logToTTY(LogFlagInfo, 0, "ends\n");
    EXPECT_EQ(written(), header() + "same\n" + header() + "ends\n");
}

TEST_F(TTYLoggerTest, ALongTextIsWrittenWhole) {
    startLogger(TTYColorSupport::None);
    // The 70000 characters must arrive in one piece between header and newline; comparing the
    // whole output would show a cut, a gap or a repeat.
    const std::string text(70000, 'y');
    logToTTY(LogFlagInfo, 0, text);
    EXPECT_EQ(written(), header() + text + "\n");
}

}  // namespace
