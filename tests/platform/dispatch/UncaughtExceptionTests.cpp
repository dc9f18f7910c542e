/*
 * Drives exceptions out of blocks, timers and source handlers and checks that each reaches the one
 * installed uncaught exception handler while the loop or queue goes on with its next work. A small
 * recorder installs itself as the handler, and the tests run the main loop until the expected text
 * has arrived. The handler belongs to the whole process, so a test that sets one clears it before
 * the locals it refers to go. With no handler installed, the same exception ends the process.
 */
#include <atomic>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/DispatchSource.h"
#include "platform/dispatch/NSTimer.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/dispatch/UncaughtException.h"
#include "platform/foundation/Clock.h"
#include "tests/support/RunLoopTesting.h"

namespace {

// Keeps what reached the handler; the handler may run on any thread.
class CaughtExceptions {
public:
    // The handler keeps a pointer to this object, so the recorder must outlive all throwing work
    // it is meant to see.
    CaughtExceptions() {
        NSSetUncaughtExceptionHandler([this](const NSException& exception) {
            std::lock_guard lock(mutex_);
            caught_.push_back(exception.name() + ": " + exception.reason());
        });
    }
    ~CaughtExceptions() { NSSetUncaughtExceptionHandler(nullptr); }

    // Answers a copy made under the lock, so a test can look at it while another thread is still
    // adding.
    std::vector<std::string> caught() const {
        std::lock_guard lock(mutex_);
        return caught_;
    }

private:
    mutable std::mutex mutex_;  // guards caught_: the handler runs on the thread that raised
    std::vector<std::string> caught_;
};

// The main queue runs blocks in order, so once the third has run both exceptions are in. One that
// is no NSException arrives under the name NSGenericException, with its what() as the reason.
TEST(UncaughtException, AMainQueueBlockThatThrowsReachesTheHandlerAndTheLoopGoesOn) {
    CaughtExceptions handler;
    bool after = false;
    DispatchQueue::main()->async([] { NSException::raise("TestException", "first"); });
    DispatchQueue::main()->async([] { throw std::runtime_error("second"); });
    DispatchQueue::main()->async([&] { after = true; });
    ASSERT_TRUE(runUntil([&] { return after; }));
    EXPECT_EQ(handler.caught(), (std::vector<std::string>{"TestException: first", "NSGenericException: second"}));
}

TEST(UncaughtException, EveryCalloutCatchesWhatEscapesAndCarriesOn) {
    TimeScale::setFactor(0);
    CaughtExceptions handler;
    using Poster = std::function<void(std::function<void()>)>;
    const std::pair<const char*, Poster> callouts[] = {
        {"serial", [](auto block) { static auto queue = DispatchQueue::serial("test.throwing"); queue->async(block); }},
        {"global", [](auto block) { DispatchQueue::global()->async(block); }},
        {"perform", [](auto block) { RunLoop::main().performBlock(block); }},
        {"timer", [](auto block) { NSTimer::scheduledTimerWithTimeInterval(0, false, [block](NSTimer&) { block(); }); }},
        {"source",
         [](auto block) {
             auto source = DispatchSource::timer(DispatchQueue::serial("test.source"));
             // The handler holds its own source, which keeps it alive after the poster returns.
             // Cancelling and letting go come before the block, because nothing after a throwing
             // block would run.
             source->setEventHandler([source, block]() mutable {
                 source->cancel();
                 source.reset();
                 block();
             });
             source->setTimer(0);
             source->resume();
         }},
    };
    std::size_t expected = 0;
    for (const auto& [name, post] : callouts) {
        std::atomic<bool> next{false};
        // The name points to a string literal, so the copied pointer stays good on whatever thread
        // raises.
        post([name = name] { NSException::raise("TestException", name); });
        post([&] { next = true; });
        ++expected;
        // The global queue is concurrent: the second block may finish first.
        EXPECT_TRUE(runUntil([&] { return next && handler.caught().size() == expected; })) << name;
        auto caught = handler.caught();
        EXPECT_EQ(caught.empty() ? "" : caught.back(), std::string("TestException: ") + name);
    }
    EXPECT_EQ(handler.caught().size(), std::size(callouts));
    TimeScale::setFactor(1);
}

TEST(UncaughtException, WithoutAHandlerTheProcessEnds) {
    // The threadsafe style starts the test program anew for the child, rather than going on in a
    // fork that has lost the other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            NSSetUncaughtExceptionHandler(nullptr);
            DispatchQueue::main()->async([] { NSException::raise("TestException", "nobody listens"); });
            RunLoop::main().runMode(NSDefaultRunLoopMode, 0);
        },
        "uncaught exception 'TestException', reason: 'nobody listens'");
}

TEST(UncaughtException, TheInstalledHandlerCanBeReadBack) {
    EXPECT_FALSE(NSGetUncaughtExceptionHandler());
    int calls = 0;
    NSSetUncaughtExceptionHandler([&](const NSException&) { ++calls; });
    auto handler = NSGetUncaughtExceptionHandler();
    ASSERT_TRUE(handler);
    handler(NSException("A", "B"));
    EXPECT_EQ(calls, 1);
    // The handler refers to the local counter, so it must go before the test returns.
    NSSetUncaughtExceptionHandler(nullptr);
    EXPECT_FALSE(NSGetUncaughtExceptionHandler());
}

}  // namespace
