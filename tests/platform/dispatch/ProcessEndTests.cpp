// Ending the process with blocks in flight: the block running is waited for, nothing queued
// starts any more, and a block that would never return does not hold the end up.

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/ProcessEnd.h"
#include "platform/dispatch/ThreadPool.h"

namespace {

// Set by the blocks of the child process, read by its exit handler: plain atomics have nothing
// to destroy.
std::atomic<bool> runningStarted{false};
std::atomic<bool> runningFinished{false};
std::atomic<bool> queuedRan{false};
std::atomic<bool> globalRan{false};

void reportAtExit() {
    std::fprintf(stderr, "running finished=%d, queued ran=%d, posted at the end ran=%d\n", int(runningFinished.load()),
                 int(queuedRan.load()), int(globalRan.load()));
}

TEST(ProcessEndDeathTest, TheEndWaitsForTheBlockRunningAndStartsNoneOfThoseQueued) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::atexit(reportAtExit);
            auto queue = DispatchQueue::serial("ending");
            queue->async([] {
                runningStarted = true;
                // Still at work when the end comes; it finishes after the end has begun, and
                // what it posts then never runs.
                while (!ThreadPool::shared().isStopped()) std::this_thread::yield();
                DispatchQueue::global()->async([] { globalRan = true; });
                runningFinished = true;
            });
            queue->async([] { queuedRan = true; });
            while (!runningStarted) std::this_thread::yield();
            ProcessEnd::exit(7);
        },
        ::testing::ExitedWithCode(7), "running finished=1, queued ran=0, posted at the end ran=0");
}

TEST(ProcessEndDeathTest, ABlockThatNeverReturnsDoesNotHoldTheEndUp) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            static std::mutex* mutex = new std::mutex();  // only for the wait below, which never ends
            static std::condition_variable* never = new std::condition_variable();
            std::atomic<bool>* waiting = new std::atomic<bool>(false);
            DispatchQueue::global()->async([waiting] {
                std::unique_lock lock(*mutex);
                *waiting = true;
                never->wait(lock, [] { return false; });
            });
            while (!*waiting) std::this_thread::yield();
            ProcessEnd::exit(3, 0.2);
        },
        ::testing::ExitedWithCode(3), "work still running at the end");
}

}  // namespace
