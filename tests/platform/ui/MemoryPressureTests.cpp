// The memory warning from the kernel's memory pressure: the monitor writes its trigger into the
// pressure file it is given (a file of the test's here, the kernel's in the program), and each
// report of pressure becomes the platform's memory warning on the main queue, at most once in
// five seconds, reaching what caches things (the regex cache).

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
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

// The processes other than this one that hold the file open.
std::vector<pid_t> otherHolders(const std::string& path) {
    std::vector<pid_t> found;
    std::error_code error;
    for (const auto& process : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = process.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos || std::stoi(name) == ::getpid()) continue;
        for (const auto& fd : std::filesystem::directory_iterator(process.path() / "fd", error))
            if (std::filesystem::read_symlink(fd.path(), error) == path) found.push_back(std::stoi(name));
    }
    return found;
}

// Whether the descriptor reports the events within the wait ceiling.
bool reports(int fd, short events) {
    pollfd wait = {fd, events, 0};
    return ::poll(&wait, 1, int(waitCeiling() * 1000)) == 1 && (wait.revents & events);
}

// Closing the last descriptor of a kernel trigger waits while the kernel releases it, and so
// does the end of a process that holds it: a small program the monitor spawns holds the trigger
// too, so that neither the monitor's stop nor the program's end waits on it. It is no copy of
// this program (which would share its pages copy-on-write while it lived), it runs in a session
// of its own, and it lets go when the monitor stops.
TEST(MemoryPressure, AProcessOfItsOwnHoldsTheTriggerUntilTheMonitorStops) {
    TemporaryDirectory folder;
    const std::string path = folder.string() + "/memory";
    // A pipe with a name: it reports its end once every descriptor that could write is closed.
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    auto monitor = MemoryPressure::make(path);
    std::string why;
    ASSERT_TRUE(monitor->start(&why)) << why;
    ASSERT_TRUE(reports(reader, POLLIN));
    char trigger[32] = {};
    EXPECT_EQ(::read(reader, trigger, sizeof trigger), 20);
    EXPECT_STREQ(trigger, "some 200000 2000000");

    // The keeper is made on the monitor's thread. Until it has started its own program it is
    // this one's copy, and so is any process another thread of this one is starting meanwhile
    // (each holds our descriptors until it does): what is looked at is the one holder left.
    const std::string canonical = std::filesystem::canonical(path);
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    const auto isCopy = [&](pid_t holder) {
        return std::filesystem::read_symlink("/proc/" + std::to_string(holder) + "/exe", error) == self;
    };
    std::vector<pid_t> holders;
    ASSERT_TRUE(runUntil([&] {
        holders = otherHolders(canonical);
        return holders.size() == 1 && !isCopy(holders[0]);
    })) << holders.size() << " other processes hold the trigger, where the keeper alone should, started as a program of its own";
    EXPECT_EQ(::getsid(holders[0]), holders[0]);

    monitor->stop();
    EXPECT_TRUE(reports(reader, POLLHUP)) << "the trigger is still held after the monitor stopped";
    ::close(reader);
}

// Whoever started the program may wait for the end of its output: the process that holds the
// trigger must hold none of the program's other descriptors.
TEST(MemoryPressure, TheProcessHoldingTheTriggerHoldsNothingElse) {
    TemporaryDirectory folder;
    const std::string path = folder.string() + "/memory";
    std::ofstream(path).close();
    int output[2];
    ASSERT_EQ(::pipe(output), 0);  // inherited, as a program's standard output is
    auto monitor = MemoryPressure::make(path);
    std::string why;
    ASSERT_TRUE(monitor->start(&why)) << why;
    ASSERT_TRUE(runUntil([&] { return !otherHolders(std::filesystem::canonical(path)).empty(); }));
    ::close(output[1]);
    EXPECT_TRUE(reports(output[0], POLLHUP)) << "the output's end is held";
    char byte;
    EXPECT_EQ(::read(output[0], &byte, 1), 0);
    ::close(output[0]);
    monitor->stop();
}

// The process's monitor comes later than the first screen: its thread sets the trigger and
// makes the keeper only once the time has passed, and a monitor stopped sooner did neither.
TEST(MemoryPressure, AMonitorStartedLaterSetsItsTriggerOnlyOnceTheTimeHasPassed) {
    TemporaryDirectory folder;
    const std::string path = folder.string() + "/memory";
    std::ofstream(path).close();
    const std::string canonical = std::filesystem::canonical(path);

    auto early = MemoryPressure::make(path);
    early->startAfter(3600);
    EXPECT_TRUE(early->isRunning());
    early->stop();
    EXPECT_FALSE(early->isRunning());
    EXPECT_EQ(contents(path), "") << "a trigger was set before its time";
    EXPECT_TRUE(otherHolders(canonical).empty()) << "a keeper was made before its time";

    auto later = MemoryPressure::make(path);
    later->startAfter(0.01);
    ASSERT_TRUE(runUntil([&] { return contents(path) == std::string("some 200000 2000000\0", 20); }));
    ASSERT_TRUE(runUntil([&] { return !otherHolders(canonical).empty(); })) << "no keeper holds the trigger";
    later->stop();
    EXPECT_FALSE(later->isRunning());

    // Where the file refuses the trigger the thread just ends; stopping it still returns.
    auto refused = MemoryPressure::make("/dev/full");
    refused->startAfter(0);
    refused->stop();
    EXPECT_FALSE(refused->isRunning());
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
