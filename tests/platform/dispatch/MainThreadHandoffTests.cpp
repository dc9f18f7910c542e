#include <atomic>
#include <functional>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "platform/dispatch/DispatchGroup.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/DispatchSemaphore.h"
#include "platform/dispatch/MainThreadHandoff.h"
#include "platform/dispatch/NSOperation.h"
#include "platform/dispatch/NSOperationQueue.h"
#include "tests/support/RunLoopTesting.h"

namespace {

TEST(MainThreadHandoff, RunsTheBlockOnTheMainThreadAndWaitsForIt) {
    // Asked on the main thread: at once, without a turn of the loop.
    bool ranInline = false;
    MainThreadHandoff::performAndWait([&] { ranInline = DispatchQueue::isMainThread(); });
    EXPECT_TRUE(ranInline);

    // Asked from another thread: the main loop runs it, and the asker goes on only after.
    std::atomic<bool> onMain{false};
    std::atomic<bool> askerSawIt{false};
    std::atomic<bool> done{false};
    DispatchQueue::global()->async([&] {
        MainThreadHandoff::performAndWait([&] { onMain = DispatchQueue::isMainThread(); });
        askerSawIt = onMain.load();
        done = true;
    });
    ASSERT_TRUE(runUntil([&] { return done.load(); }));
    EXPECT_TRUE(onMain);
    EXPECT_TRUE(askerSawIt);
}

// The main thread blocked in each of the platform's waits, for a thread that needs the main
// thread first: without a stand-in each of these would wait for ever.
TEST(MainThreadHandoff, AMainThreadWaitingForTheAskerHasTheBlockRunInItsStead) {
    struct Case {
        const char* wait;
        // Blocks the main thread until `asker` has run on another thread.
        std::function<void(std::function<void()> asker)> blockMainUntilDone;
    };
    const Case cases[] = {
        {"semaphore",
         [](std::function<void()> asker) {
             DispatchSemaphore finished;
             DispatchQueue::global()->async([&] {
                 asker();
                 finished.signal();
             });
             finished.wait();
         }},
        {"group",
         [](std::function<void()> asker) {
             DispatchGroup group;
             group.async(DispatchQueue::global(), asker);
             group.wait();
         }},
        {"serial queue sync",
         [](std::function<void()> asker) {
             auto queue = DispatchQueue::serial("test.handoff");
             queue->async(asker);
             queue->sync([] {});
         }},
        {"operation",
         [](std::function<void()> asker) {
             auto queue = NSOperationQueue::create();
             auto operation = NSBlockOperation::blockOperationWithBlock(asker);
             queue->addOperation(operation);
             operation->waitUntilFinished();
         }},
        {"operation queue",
         [](std::function<void()> asker) {
             auto queue = NSOperationQueue::create();
             queue->addOperation(NSBlockOperation::blockOperationWithBlock(asker));
             queue->waitUntilAllOperationsAreFinished();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wait);
        std::atomic<int> steps{0};
        int stepWhenMainWentOn = 0;
        std::string labelInside;
        c.blockMainUntilDone([&] {
            MainThreadHandoff::performAndWait([&] {
                labelInside = DispatchQueue::currentLabel();
                ++steps;
            });
            ++steps;
        });
        stepWhenMainWentOn = steps.load();
        EXPECT_EQ(stepWhenMainWentOn, 2);
        // It ran as a block of the main queue.
        EXPECT_EQ(labelInside, DispatchQueue::main()->label());
        // The main loop's copy of the request finds it done and does nothing.
        ASSERT_TRUE(runUntil([] { return true; }));
        EXPECT_EQ(steps.load(), 2);
    }
}

TEST(MainThreadHandoff, WhatTheBlockThrowsComesOutOnTheAskingThread) {
    for (const bool mainBlocked : {false, true}) {
        SCOPED_TRACE(mainBlocked ? "main thread blocked" : "main loop running");
        std::atomic<bool> caught{false};
        std::atomic<bool> done{false};
        DispatchSemaphore finished;
        DispatchQueue::global()->async([&] {
            try {
                MainThreadHandoff::performAndWait([] { throw std::runtime_error("refused"); });
            } catch (const std::runtime_error& error) {
                caught = std::string(error.what()) == "refused";
            }
            done = true;
            finished.signal();
        });
        if (mainBlocked) {
            finished.wait();
        } else {
            ASSERT_TRUE(runUntil([&] { return done.load(); }));
        }
        EXPECT_TRUE(caught);
    }
}

}  // namespace
