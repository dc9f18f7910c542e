/*
 * Checks that logged lines reach the error stream unchanged, or the innermost living capture
 * instead, and that lines from concurrent threads never mix. The threaded test sends the same load
 * first to the stream and then to a capture, and one checker judges both.
 */
#include "platform/foundation/ErrorLog.h"

#include <latch>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

// getline drops the newline and adds no empty entry after the last one, so the result has one
// element per logged line.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace

// Percent signs must not be taken as format directives. The empty line still gives its newline,
// hence two at the end.
TEST(ErrorLog, WritesEachLineToTheErrorStreamAsItIsWithANewline) {
    testing::internal::CaptureStderr();
    logLine("missing image: Bridges");
    logLine("100% done: %s %@ stay as written");
    logLine("");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "missing image: Bridges\n100% done: %s %@ stay as written\n\n");
}

TEST(ErrorLog, ACaptureTakesTheLinesInsteadOfTheStreamUntilItEnds) {
    testing::internal::CaptureStderr();
    {
        ErrorLogCapture outer;
        logLine("first");
        {
            // While it lives, the inner capture hides the outer one, which resumes when this scope
            // ends.
            ErrorLogCapture inner;
            logLine("second");
            EXPECT_EQ(inner.lines(), std::vector<std::string>{"second"});
        }
        logLine("third");
        EXPECT_EQ(outer.lines(), (std::vector<std::string>{"first", "third"}));
        EXPECT_TRUE(outer.contains("hir"));
        EXPECT_FALSE(outer.contains("second"));
    }
    logLine("fourth");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "fourth\n");
}

TEST(ErrorLog, LinesFromSeveralThreadsAtOnceStayWhole) {
    constexpr int threads = 4, perThread = 2000;
    // The thread's digit sits at index 7, right after "thread ", so the checker works only for up
    // to ten threads.
    const auto lineOf = [](int thread) { return "thread " + std::to_string(thread) + std::string(60, char('a' + thread)); };
    const auto logMany = [&] {
        std::vector<std::thread> workers;
        // The latch releases all workers together, so that their writes really overlap.
        std::latch start(threads);
        for (int t = 0; t < threads; ++t)
            workers.emplace_back([t, &lineOf, &start] {
                start.arrive_and_wait();
                for (int i = 0; i < perThread; ++i) logLine(lineOf(t));
            });
        for (auto& worker : workers) worker.join();
    };
    const auto expectWhole = [&](const std::vector<std::string>& lines, const char* where) {
        ASSERT_EQ(lines.size(), std::size_t(threads * perThread)) << where;
        std::vector<int> counts(threads);
        for (const std::string& line : lines) {
            const int t = line.size() > 7 ? line[7] - '0' : -1;
            ASSERT_TRUE(t >= 0 && t < threads && line == lineOf(t)) << where << ": " << line;
            ++counts[t];
        }
        for (int count : counts) EXPECT_EQ(count, perThread) << where;
    };

    testing::internal::CaptureStderr();
    logMany();
    expectWhole(splitLines(testing::internal::GetCapturedStderr()), "stream");

    ErrorLogCapture capture;
    logMany();
    expectWhole(capture.lines(), "capture");
}
