// With the debug preference on, errors go to the error stream, which the start-up sends to
// the end of Documents/debug.log; with it off nothing is written anywhere.

#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "foundation/DebugHelper.h"
#include "foundation/Preferences.h"
#include "tests/foundation/StoreHome.h"

namespace {

// Gives the tests a way to redirect the error stream for a while and to read back what was logged,
// with the log path placed under the home folder that StoreHome supplies.
class DebugHelperTest : public StoreHome {
protected:
    // Runs `body` with the error stream wherever it points afterwards put back where it was.
    template <class Body>
    static void keepingStderr(Body body) {
        // Text still buffered has to go out before the descriptor is copied and the body redirects
        // it, or it could land in the wrong file.
        std::fflush(stderr);
        const int saved = ::dup(STDERR_FILENO);
        body();
        // Pushes out what the body wrote while descriptor 2 still points at its target; the saved
        // copy is put back only afterwards.
        std::fflush(stderr);
        ::dup2(saved, STDERR_FILENO);
        ::close(saved);
    }
    static std::vector<std::string> linesOf(const std::string& text) {
        std::vector<std::string> lines;
        // Only text ended by a newline counts as a line: "a\nb" gives just "a".
        for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            lines.push_back(text.substr(start, end - start));
        return lines;
    }
    // The text after the log prefix ("<date> <time> <process>[<pid>:<thread>] ").
    static std::string messagePart(const std::string& line) {
        // Cuts at the first "] " and skips both characters. A line without it comes back whole, so
        // a missing prefix shows in the comparison.
        const std::size_t end = line.find("] ");
        return end == std::string::npos ? line : line.substr(end + 2);
    }
    std::string logPath() const { return home() + "/Documents/debug.log"; }
};

TEST_F(DebugHelperTest, WithDebugOnLogLinesAreAppendedToTheDebugLog) {
    Preferences().setDebug(true);
    DebugHelper& debug = DebugHelper::singleton();
    EXPECT_EQ(debug.logFile(), logPath());
    keepingStderr([&] {
        ASSERT_TRUE(debug.logToFile());
        debug.logError(NSError::withDescription("StelvaneDomain", 3, "Disk full"), false);
        // An absent error writes no line, which is why the second line of the log is already the
        // message below.
        debug.logError(std::nullopt, true);
        debug.logMessage("Bridge answered in 2 s");
    });
    // The second redirection stands for a new start of the program: its lines must follow the two
    // from the first run and not replace them.
    keepingStderr([&] {
        ASSERT_TRUE(debug.logToFile());  // a later launch appends
        // The second argument picks the prefix: true gives "Unhandled Crash: ", false gives
        // "Crash: ".
        debug.logError(NSError::withDescription("StelvaneDomain", 4, "Gone"), true);
        debug.logException(NSException("STVException", "The store is gone"), false);
    });
    const auto lines = linesOf(contents(logPath()));
    // At least five, since the stack trace may run over several lines. It is an assertion because
    // the checks below index into the list.
    ASSERT_GE(lines.size(), 5u) << contents(logPath());
    EXPECT_EQ(messagePart(lines[0]).rfind("Crash: ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("Disk full"), std::string::npos);
    EXPECT_EQ(messagePart(lines[1]), "Bridge answered in 2 s");
    EXPECT_EQ(messagePart(lines[2]).rfind("Unhandled Crash: ", 0), 0u) << lines[2];
    EXPECT_EQ(messagePart(lines[3]), "Crash: The store is gone");
    EXPECT_EQ(messagePart(lines[4]).rfind("Stack Trace: (", 0), 0u) << lines[4];

    debug.deleteLogFile();
    EXPECT_FALSE(std::filesystem::exists(logPath()));
    debug.deleteLogFile();  // nothing there: ignored
}

TEST_F(DebugHelperTest, WithDebugOffNothingIsWritten) {
    const std::string captured = scratch() + "/stderr.txt";
    keepingStderr([&] {
        // Opening with "w" creates the file empty, so anything written to the error stream during
        // the body would be found in it.
        std::FILE* file = std::freopen(captured.c_str(), "w", stderr);
        // A failed assertion leaves only this lambda, so keepingStderr still restores the stream.
        ASSERT_NE(file, nullptr);
        DebugHelper::singleton().logError(NSError::withDescription("StelvaneDomain", 3, "Disk full"), false);
        DebugHelper::singleton().logException(NSException("STVException", "The store is gone"), true);
        DebugHelper::singleton().logMessage("Bridge answered in 2 s");
    });
    EXPECT_EQ(contents(captured), "");
    EXPECT_FALSE(std::filesystem::exists(logPath()));
}

}  // namespace
