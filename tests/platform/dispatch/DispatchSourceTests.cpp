/*
 * Runs timer, read and write sources against real descriptors and a shortened clock. A source
 * starts suspended, delivers events on its queue after resume, and runs its cancel handler once
 * after cancel, as the last thing it does. Handlers either run on the main queue or hand results
 * over to it or to atomics, and the test turns the main loop with runUntil until they show up. A
 * descriptor stays open until its source has finished cancelling.
 */
#include <atomic>
#include <cerrno>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/dispatch/DispatchSource.h"
#include "platform/dispatch/Reactor.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NSException.h"
#include "tests/support/RunLoopTesting.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

// What one source did, in order, as seen on the main queue.
struct Journal {
    std::vector<std::string> entries;
    std::vector<unsigned long> data;
    int count(const std::string& entry) const { return int(std::count(entries.begin(), entries.end(), entry)); }
};

// The journal is captured by reference and must outlive the source, including a cancel handler
// still to come.
DispatchSourcePtr journaledTimer(Journal& journal) {
    auto timer = DispatchSource::timer(DispatchQueue::main());
    // The handler takes a raw pointer because the source owns the handler; a captured
    // DispatchSourcePtr would keep the source alive through itself.
    timer->setEventHandler([&journal, raw = timer.get()] {
        journal.entries.push_back("event");
        journal.data.push_back(raw->data());
    });
    timer->setCancelHandler([&journal] { journal.entries.push_back("cancel"); });
    return timer;
}

TEST(DispatchSourceTimer, RepeatsUnderTheTimeScaleAndStopsAtCancel) {
    ScaledTime fast(0.01);
    Journal journal;
    auto timer = journaledTimer(journal);
    // First fire after 1.0 and then every 1.0, which the 0.01 scale turns into about 10 ms each.
    timer->setTimer(1.0, 1.0);
    timer->resume();
    ASSERT_TRUE(runUntil([&] { return journal.count("event") >= 3; }));
    timer->cancel();
    ASSERT_TRUE(runUntil([&] { return journal.count("cancel") == 1; }));
    const int events = journal.count("event");
    // Anything already posted has drained; nothing follows the cancel handler.
    bool later = false;
    // Five intervals long, so a timer that went on after cancel would have had time to add events.
    DispatchQueue::main()->after(5.0, [&] { later = true; });
    ASSERT_TRUE(runUntil([&] { return later; }));
    EXPECT_EQ(journal.count("event"), events);
    EXPECT_EQ(journal.entries.back(), "cancel");
    EXPECT_EQ(journal.count("cancel"), 1);
}

TEST(DispatchSourceTimer, OneShotFiresOnce) {
    ScaledTime fast(0.01);
    Journal journal;
    auto timer = journaledTimer(journal);
    // Without an interval the timer does not repeat. The wait of 5.0 below would show a second
    // fire.
    timer->setTimer(0.5);
    timer->resume();
    ASSERT_TRUE(runUntil([&] { return journal.count("event") == 1; }));
    bool later = false;
    DispatchQueue::main()->after(5.0, [&] { later = true; });
    ASSERT_TRUE(runUntil([&] { return later; }));
    EXPECT_EQ(journal.count("event"), 1);
    // data counts the fires an event stands for, here a single one.
    EXPECT_EQ(journal.data, (std::vector<unsigned long>{1}));
}

TEST(DispatchSourceTimer, SuspensionNestsAndFiresMissedWhileSuspendedAsOneEvent) {
    ScaledTime fast(0.01);
    Journal journal;
    auto timer = journaledTimer(journal);
    timer->setTimer(1.0, 1.0);
    // Created suspended: nothing before the first resume.
    bool later = false;
    DispatchQueue::main()->after(4.0, [&] { later = true; });
    ASSERT_TRUE(runUntil([&] { return later; }));
    EXPECT_EQ(journal.count("event"), 0);

    timer->resume();
    ASSERT_TRUE(runUntil([&] { return journal.count("event") >= 1; }));
    timer->suspend();
    timer->suspend();
    // Also the index of the next event's data: with 1 event so far, data[1] belongs to the first
    // event after the suspension.
    const int before = journal.count("event");
    later = false;
    // About five fires fall into this pause and another into the shorter one below, which leaves
    // slack for the check of at least 5.
    DispatchQueue::main()->after(5.0, [&] { later = true; });
    ASSERT_TRUE(runUntil([&] { return later; }));
    timer->resume();  // still suspended once
    later = false;
    DispatchQueue::main()->after(1.0, [&] { later = true; });
    ASSERT_TRUE(runUntil([&] { return later; }));
    EXPECT_EQ(journal.count("event"), before);

    timer->resume();
    ASSERT_TRUE(runUntil([&] { return journal.count("event") > before; }));
    // The fires missed while suspended come as one event whose data counts them.
    EXPECT_GE(journal.data[std::size_t(before)], 5u);
    // Both suspends and the initial suspension are already undone, so one more resume has nothing
    // to balance.
    EXPECT_THROW(
        {
            timer->resume();
        },
        NSException);
    timer->cancel();
    ASSERT_TRUE(runUntil([&] { return journal.count("cancel") == 1; }));
}

TEST(DispatchSourceTimer, CancelWhileSuspendedRunsTheCancelHandlerOnlyAfterResume) {
    ScaledTime fast(0.01);
    Journal journal;
    auto timer = journaledTimer(journal);
    timer->setTimer(1.0, 1.0);
    // The source was never resumed, so it still has its initial suspension and the cancel handler
    // is held back with the events.
    timer->cancel();
    bool later = false;
    DispatchQueue::main()->after(2.0, [&] { later = true; });
    ASSERT_TRUE(runUntil([&] { return later; }));
    EXPECT_EQ(journal.count("cancel"), 0);
    timer->resume();
    timer.reset();  // the source lives on until its cancel handler has run
    ASSERT_TRUE(runUntil([&] { return journal.count("cancel") == 1; }));
    EXPECT_EQ(journal.count("event"), 0);
}

// Owns both ends of a non-blocking pipe and closes them at the end. A test that closes an end
// itself must set the field to -1; otherwise the destructor would close that number again, which
// may by then belong to another descriptor.
class Pipe {
public:
    Pipe() {
        int fds[2];
        EXPECT_EQ(pipe2(fds, O_NONBLOCK | O_CLOEXEC), 0);
        read = fds[0];
        write = fds[1];
    }
    ~Pipe() {
        if (read >= 0) close(read);
        if (write >= 0) close(write);
    }
    int read = -1;
    int write = -1;
};

TEST(DispatchSourceTimer, ACancelledReArmedOrDroppedTimerLeavesNothingWaitingInTheReactor) {
    // Other wake-ups may already be waiting, so the checks below are relative to this count.
    const std::size_t before = Reactor::shared().scheduledCount();
    std::vector<DispatchSourcePtr> timers;
    for (int i = 0; i < 300; ++i) {
        auto timer = DispatchSource::timer(DispatchQueue::main());
        // No time scale is in force here, so none of these timers comes due during the test.
        timer->setTimer(1000.0);
        timer->resume();
        timers.push_back(timer);
    }
    EXPECT_GE(Reactor::shared().scheduledCount(), 300u);
    for (int i = 0; i < 100; ++i) timers[std::size_t(i)]->cancel();
    for (int i = 100; i < 200; ++i) timers[std::size_t(i)]->setTimer(2000.0);  // replaces its wake-up
    // 300 less the 100 cancelled is 200. Had re-arming added a wake-up instead of replacing one,
    // the count would be 300.
    EXPECT_LE(Reactor::shared().scheduledCount(), before + 200);
    // Drops the last handles without a cancel; that alone must take back the remaining wake-ups.
    timers.clear();
    EXPECT_LE(Reactor::shared().scheduledCount(), before);
}

TEST(DispatchSourceTimer, ATimerSetAfterTheOnlyWakeUpWasTakenBackAndItsTimePassedStillFires) {
    ScaledTime fast(0.01);
    if (Reactor::shared().scheduledCount() != 0) GTEST_SKIP() << "other wake-ups are waiting in the reactor";
    // The reactor's only wake-up is taken back, and its time passes with nothing due.
    auto cancelled = DispatchSource::timer(DispatchQueue::main());
    cancelled->setTimer(1.0);
    cancelled->resume();
    cancelled->cancel();
    // The cancelled timer was due after 1.0 * 0.01 s = 10 ms, so 50 ms of real time is well past
    // it.
    const auto passed = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
    ASSERT_TRUE(runUntil([&] { return std::chrono::steady_clock::now() > passed; }));

    Journal journal;
    auto timer = journaledTimer(journal);
    timer->setTimer(1.0);
    timer->resume();
    EXPECT_TRUE(runUntil([&] { return journal.count("event") == 1; }));
}

TEST(DispatchSourceRead, ReportsBytesReadableThenZeroAtEndOfFileThenCancelsOnceAfterTheLastEvent) {
    Pipe pipe;
    Journal journal;
    std::string received;
    auto source = DispatchSource::read(pipe.read, DispatchQueue::serial("test.reader"));
    source->setEventHandler([&, raw = source.get()] {
        // The number of bytes waiting; 0 stands for end of file, once the writer has closed its
        // end.
        const unsigned long available = raw->data();
        std::string chunk(available, '\0');
        if (available > 0) {
            const ssize_t got = ::read(raw->handle(), chunk.data(), chunk.size());
            chunk.resize(got > 0 ? std::size_t(got) : 0);
        }
        // The handler runs on the reader queue, so results go to the main queue, where the journal
        // is read. available and chunk are copied because the handler's locals are gone by then.
        DispatchQueue::main()->async([&, available, chunk] {
            journal.entries.push_back("event");
            journal.data.push_back(available);
            received += chunk;
        });
        // Cancelling after the post above puts this last event ahead of the "cancel" entry on the
        // main queue.
        if (available == 0) raw->cancel();
    });
    source->setCancelHandler([&] {
        // Closed here because the source is done with the descriptor once its cancel handler runs.
        // The field is reset on the main queue, where the Pipe is destroyed.
        close(pipe.read);
        DispatchQueue::main()->async([&] {
            pipe.read = -1;
            journal.entries.push_back("cancel");
        });
    });
    source->resume();

    ASSERT_EQ(::write(pipe.write, "hello", 5), 5);
    ASSERT_TRUE(runUntil([&] { return received == "hello"; }));
    EXPECT_EQ(journal.data.front(), 5u);

    close(pipe.write);
    pipe.write = -1;
    ASSERT_TRUE(runUntil([&] { return journal.count("cancel") == 1; }));
    EXPECT_EQ(journal.data.back(), 0u);
    EXPECT_EQ(journal.entries.back(), "cancel");
    EXPECT_EQ(journal.count("cancel"), 1);
}

TEST(DispatchSourceRead, ARegularFileIsAlwaysReadableWithTheBytesLeft) {
    TemporaryDirectory directory;
    const std::string path = directory.string() + "/data.bin";
    std::ofstream(path) << std::string(1000, 'x');
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    std::vector<unsigned long> seen;
    auto source = DispatchSource::read(fd, DispatchQueue::main());
    source->setEventHandler([&, raw = source.get()] {
        seen.push_back(raw->data());
        char buffer[400];
        // Each event reads up to 400 bytes, so the amounts left are 1000, 600, 200 and 0. The read
        // at 0 returns 0 and ends the source.
        if (::read(fd, buffer, sizeof buffer) <= 0) raw->cancel();
    });
    bool cancelled = false;
    source->setCancelHandler([&] { cancelled = true; });
    source->resume();
    ASSERT_TRUE(runUntil([&] { return cancelled; }));
    close(fd);
    EXPECT_EQ(seen, (std::vector<unsigned long>{1000, 600, 200, 0}));
}

TEST(DispatchSourceRead, ReadAndWriteSourcesShareOneDescriptor) {
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pair), 0);
    auto queue = DispatchQueue::serial("test.socket");
    std::atomic<int> writable{0};
    std::atomic<unsigned long> readable{0};
    auto writer = DispatchSource::write(pair[0], queue);
    writer->setEventHandler([&, raw = writer.get()] {
        ++writable;
        // An empty socket stays writable, so without this the handler would be called over and
        // over and writable would pass 1.
        raw->suspend();  // nothing more to write: stop hearing about room
    });
    auto reader = DispatchSource::read(pair[0], queue);
    reader->setEventHandler([&, raw = reader.get()] {
        readable = raw->data();
        char buffer[16];
        [[maybe_unused]] auto got = ::read(pair[0], buffer, sizeof buffer);
    });
    writer->resume();
    reader->resume();
    ASSERT_TRUE(runUntil([&] { return writable == 1; }));
    ASSERT_EQ(::write(pair[1], "ping", 4), 4);
    ASSERT_TRUE(runUntil([&] { return readable == 4; }));
    EXPECT_EQ(writable, 1);

    std::atomic<int> cancelled{0};
    writer->setCancelHandler([&] { ++cancelled; });
    reader->setCancelHandler([&] { ++cancelled; });
    // The writer is still suspended by its own handler. Cancelling before the resume lets the
    // cancel handler run without another write event in between.
    writer->cancel();
    writer->resume();
    reader->cancel();
    ASSERT_TRUE(runUntil([&] { return cancelled == 2; }));
    close(pair[0]);
    close(pair[1]);
}

TEST(DispatchSourceRead, AListeningSocketSourceAcceptsEveryWaitingConnection) {
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 16), 0);
    socklen_t length = sizeof address;
    // The port was left at 0, so bind picked a free one; this reads it back for the clients to
    // connect to.
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);

    std::atomic<int> accepted{0};
    std::atomic<unsigned long> firstData{0};
    auto source = DispatchSource::read(listener, DispatchQueue::serial("test.accept"));
    source->setEventHandler([&, raw = source.get()] {
        // Keeps the first non-zero value; later events do not overwrite it.
        if (!firstData) firstData = raw->data();
        // One event may stand for several connections, so accept until none is left. The listener
        // is non-blocking, which makes the last call fail instead of hanging.
        for (int i = 0; i < 64; ++i) {
            const int connection = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0) break;  // EAGAIN: none left
            close(connection);
            ++accepted;
        }
    });
    source->resume();

    std::vector<int> clients;
    for (int i = 0; i < 5; ++i) {
        const int client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The connection completes in the listen backlog of 16, so this blocking connect does not
        // depend on the handler having accepted it.
        ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        clients.push_back(client);
    }
    EXPECT_TRUE(runUntil([&] { return accepted == 5; }));
    EXPECT_GE(firstData, 1u);

    bool cancelled = false;
    source->setCancelHandler([&] { DispatchQueue::main()->async([&] { cancelled = true; }); });
    source->cancel();
    // The listener may be closed only after this, when the source no longer watches it.
    ASSERT_TRUE(runUntil([&] { return cancelled; }));
    close(listener);
    for (int client : clients) close(client);
}

}  // namespace
