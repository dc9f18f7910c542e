// The memory warning from the kernel's memory pressure: the monitor writes its trigger into the
// pressure file it is given (a file of the test's here, the kernel's in the program), and each
// report of pressure becomes the platform's memory warning on the main queue, at most once in
// five seconds, reaching what caches things (the regex cache).

#include <sys/stat.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <thread>

#include <gtest/gtest.h>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/TestClock.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/ui/MemoryPressure.h"
#include "platform/ui/UIApplication.h"
#include "support/regex/NSString+StringRegexAdditions.h"
#include "support/regex/RXRegexCache.h"
#include "tests/support/RunLoopTesting.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

std::string contents(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Counts the memory warnings posted while it lives, and on which thread they came.
class WarningCount {
public:
    WarningCount() {
        token_ = NSNotificationCenter::defaultCenter().addObserverForName(
            UIApplicationDidReceiveMemoryWarningNotification, nullptr, [this](const NSNotification&) {
                ++count_;
                if (!DispatchQueue::isMainThread()) offMain_ = true;
            });
    }
    ~WarningCount() { NSNotificationCenter::defaultCenter().removeObserver(token_); }
    int count() const { return count_; }
    bool cameOffTheMainThread() const { return offMain_; }

private:
    NSNotificationCenter::Token token_;
    std::atomic<int> count_{0};
    std::atomic<bool> offMain_{false};
};

// A report as the monitor's own thread makes it.
void reportFromAnotherThread(MemoryPressure& monitor) { std::thread([&monitor] { monitor.reportPressure(); }).join(); }

TEST(MemoryPressure, WritesItsTriggerIntoThePressureFileAndWaitsForReports) {
    TemporaryDirectory folder;
    const std::string path = folder.string() + "/memory";
    std::ofstream(path).close();
    auto monitor = MemoryPressure::make(path);
    std::string why;
    ASSERT_TRUE(monitor->start(&why)) << why;
    EXPECT_TRUE(monitor->isRunning());
    // Tasks stalled for 200 ms in 2 s; the kernel reads the text up to its NUL.
    EXPECT_EQ(contents(path), std::string("some 200000 2000000\0", 20));
    monitor->stop();
    EXPECT_FALSE(monitor->isRunning());
}

TEST(MemoryPressure, WhereTheKernelOffersNoTriggerItDoesNotStart) {
    TemporaryDirectory folder;
    const std::string directory = folder.string() + "/pressure";
    std::filesystem::create_directory(directory);
    const struct {
        const char* name;
        std::string path;
        const char* reason;
    } cases[] = {
        {"no such file", folder.string() + "/missing/memory", "No such file"},
        {"not a file", directory, "Is a directory"},
        // Opened, but every write refused, as a kernel refuses a trigger it does not take.
        {"write refused", "/dev/full", "refused the trigger"},
    };
    for (const auto& each : cases) {
        auto monitor = MemoryPressure::make(each.path);
        std::string why;
        EXPECT_FALSE(monitor->start(&why)) << each.name;
        EXPECT_FALSE(monitor->isRunning()) << each.name;
        EXPECT_NE(why.find(each.path), std::string::npos) << each.name << ": " << why;
        EXPECT_NE(why.find(each.reason), std::string::npos) << each.name << ": " << why;
    }
}

TEST(MemoryPressure, AReportBecomesTheWarningOnTheMainQueueAtMostOnceInFiveSeconds) {
    TestClock clock;
    WarningCount warnings;
    auto monitor = MemoryPressure::make();
    reportFromAnotherThread(*monitor);
    EXPECT_EQ(warnings.count(), 0) << "posted, not delivered on the reporting thread";
    ASSERT_TRUE(runUntil([&] { return warnings.count() == 1; }));
    EXPECT_FALSE(warnings.cameOffTheMainThread());

    // The kernel goes on reporting while the pressure lasts: nothing more for five seconds.
    for (int second = 1; second < 5; ++second) {
        clock.advance(1);
        reportFromAnotherThread(*monitor);
        ASSERT_TRUE(clock.settle());
        EXPECT_EQ(warnings.count(), 1) << "after " << second << " s";
    }
    clock.advance(0.9);
    monitor->reportPressure();
    ASSERT_TRUE(clock.settle());
    EXPECT_EQ(warnings.count(), 1) << "after 4.9 s";
    clock.advance(0.2);
    monitor->reportPressure();
    ASSERT_TRUE(clock.settle());
    EXPECT_EQ(warnings.count(), 2) << "after 5.1 s";
}

TEST(MemoryPressure, TheWarningEmptiesTheRegexCache) {
    ASSERT_TRUE(isMatchedByRegex("pressure 42", "\\d+"));
    ASSERT_TRUE(RXRegexCache::shared().contains("\\d+", 0));
    auto monitor = MemoryPressure::make();
    reportFromAnotherThread(*monitor);
    ASSERT_TRUE(runUntil([] { return !RXRegexCache::shared().contains("\\d+", 0); }));
}

}  // namespace
