#include <atomic>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/DispatchSemaphore.h"
#include "platform/dispatch/DispatchSource.h"
#include "platform/dispatch/PendingWork.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/dispatch/TestClock.h"
#include "tests/support/RunLoopTesting.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

TEST(PendingWork, WorkTheMainThreadPostsElsewhereKeepsItsLoopBusyUntilTheResultHasRun) {
    RunLoop& loop = RunLoop::main();
    ASSERT_TRUE(runUntilIdle());
    DispatchSemaphore firstGo, secondGo, serialGo;
    auto serial = DispatchQueue::serial("pending-work");
    bool resultRan = false;
    DispatchQueue::global()->async([=, &resultRan]() mutable {
        firstGo.wait();
        // Started by counted work: it carries the count on, so the loop is never idle between.
        serial->async([=, &resultRan]() mutable {
            serialGo.wait();
            DispatchQueue::main()->async([&resultRan] { resultRan = true; });
        });
    });
    DispatchQueue::global(DispatchQueue::Priority::Low)->async([=]() mutable { secondGo.wait(); });
    EXPECT_EQ(loop.busyReason(), "2 blocks on global queues");
    EXPECT_FALSE(loop.isIdle());

    secondGo.signal();
    firstGo.signal();
    ASSERT_TRUE(runUntil([&] { return loop.busyReason() == "1 block on a serial queue"; }));
    EXPECT_FALSE(resultRan);

    serialGo.signal();
    EXPECT_TRUE(runUntilIdle());
    EXPECT_TRUE(resultRan);
}

// Work that ends while the loop is looked at is seen either still out or as its result queued,
// never as neither: the look is one reading.
TEST(PendingWork, WorkEndingWhileTheLoopIsLookedAtIsSeenOutOrAsItsResultQueued) {
    RunLoop& loop = RunLoop::main();
    ASSERT_TRUE(runUntilIdle());
    std::atomic<bool> looking = false;
    bool resultRan = false;
    DispatchQueue::global()->async([&] {
        while (!looking) std::this_thread::yield();
        DispatchQueue::main()->async([&resultRan] { resultRan = true; });
    });
    // Asked after the queue, this holds the look until the work has posted its result and ended.
    loop.addBusyCondition("looking", [&] {
        looking = true;
        while (!PendingWork::description().empty()) std::this_thread::yield();
        return false;
    });
    EXPECT_FALSE(loop.isIdle());
    loop.removeBusyCondition("looking");
    EXPECT_FALSE(resultRan);
    EXPECT_EQ(loop.busyReason(), "a block is queued");
    EXPECT_TRUE(runUntilIdle());
    EXPECT_TRUE(resultRan);
}

// A block posted after a delay has an end: it counts while it waits. Under the test clock the
// wait is the test's to make, as a timer's is.
TEST(PendingWork, ABlockPostedAfterADelayCountsUntilItHasRunUnlessTheTestHoldsTheTime) {
    RunLoop& loop = RunLoop::main();
    ASSERT_TRUE(runUntilIdle());
    {
        ScaledTime fast(0.01);
        bool ran = false;
        DispatchQueue::main()->after(5, [&ran] { ran = true; });
        EXPECT_EQ(loop.busyReason(), "1 delayed block");
        EXPECT_TRUE(runUntilIdle());
        EXPECT_TRUE(ran);
    }
    TestClock clock;
    bool ran = false;
    DispatchQueue::global()->after(5, [&ran] { DispatchQueue::main()->async([&ran] { ran = true; }); });
    EXPECT_EQ(loop.busyReason(), "");
    EXPECT_TRUE(clock.settle());
    EXPECT_FALSE(ran);
    clock.advance(5);
    EXPECT_TRUE(clock.settle());
    EXPECT_TRUE(ran);
}

// Threads start and end counted work all at once while the main thread reads what is out: every
// count is kept.
TEST(PendingWork, WorkCountedOnManyThreadsAtOnceAddsUp) {
    ASSERT_TRUE(runUntilIdle());
    std::atomic<bool> go = false;
    std::atomic<int> finished = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            PendingWork::Scope counting(true);
            while (!go) std::this_thread::yield();
            for (int i = 0; i < 5000; ++i) {
                PendingWork::Token work = PendingWork::begin(PendingWork::Kind::GlobalQueueBlock);
                PendingWork::Token delayed = PendingWork::begin(PendingWork::Kind::DelayedBlock);
            }
            ++finished;
        });
    go = true;
    while (finished < 4) PendingWork::description();
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(PendingWork::description(), "");
}

// Things that live as long as their owner wants, and work nobody on the main thread started,
// never hold the loop: it would wait for them for ever.
TEST(PendingWork, SourcesDelayedBlocksAndOtherThreadsWorkKeepNoLoopBusy) {
    RunLoop& loop = RunLoop::main();
    ASSERT_TRUE(runUntilIdle());
    ScaledTime fast(0.001);

    // Shared: a handler may still be running when the test ends.
    auto ticks = std::make_shared<std::atomic<int>>(0);
    auto reads = std::make_shared<std::atomic<int>>(0);

    // A repeating timer source.
    auto timer = DispatchSource::timer(DispatchQueue::global());
    timer->setEventHandler([ticks] { ++*ticks; });
    timer->setTimer(0, 1);
    timer->resume();

    // A regular file is always readable: its source fires again after every event.
    TemporaryDirectory folder;
    const std::string path = (folder.path() / "data").string();
    std::ofstream(path) << "some bytes";
    const int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    auto file = DispatchSource::read(fd, DispatchQueue::global());
    file->setEventHandler([reads] { ++*reads; });
    file->setCancelHandler([fd] { ::close(fd); });
    file->resume();

    // What a thread of its own posts: a block held open, and one due in a minute.
    DispatchSemaphore release;
    std::thread([release] {
        DispatchQueue::global()->async([release]() mutable { release.wait(); });
        DispatchQueue::global()->after(60'000, [] {});
    }).join();

    ASSERT_TRUE(runUntil([&] { return *ticks >= 3 && *reads >= 3; }));
    std::string why;
    EXPECT_TRUE(loop.runUntilIdle(waitCeiling(), &why)) << why;
    EXPECT_EQ(loop.busyReason(), "");

    timer->cancel();
    file->cancel();
    release.signal();
}

}  // namespace
