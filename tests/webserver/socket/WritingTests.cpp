/*
 * Drives the write side of an AsyncSocket over a real loopback connection, with the suite run once
 * for each address given at the bottom. The fixture builds a connected pair before each test: the
 * server end is the socket under test, the client end a bare descriptor that the test reads,
 * ignores or closes. Writes are queued on the server with a tag, the run loop turns until the
 * recorder holds the expected events, and the tags, lengths and errors in those events are then
 * checked.
 */
#include <cmath>

#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/foundation/Clock.h"
#include "tests/support/RunLoopTesting.h"
#include "tests/webserver/socket/SocketTesting.h"

namespace {

// Neighbouring letters step by 7, and every 4093 bytes the sequence slips by one more, so blocks
// lost or swapped in transit show up in a comparison. Byte 0 is 'a' and byte 1 'h'; byte 4093
// gives (28651 + 1) % 26 = 0, an 'a' where the plain step would give 'z'.
std::string pattern(std::size_t size) {
    std::string text(size, '\0');
    for (std::size_t i = 0; i < size; ++i) text[i] = char('a' + (i * 7 + i / 4093) % 26);
    return text;
}

// Keeps the order of the events, so one comparison checks both which tags came and in what
// sequence.
std::vector<long> tagsOf(const std::vector<SocketEvent>& events) {
    std::vector<long> tags;
    for (const auto& e : events) tags.push_back(e.tag);
    return tags;
}

class AsyncSocketWriting : public testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        // A skip here, like a failed assertion below, keeps the test body from running, so the
        // bodies can use the connection unchecked.
        if (GetParam() == "::1" && !hasIPv6Loopback()) GTEST_SKIP() << "no IPv6 loopback on this host";
        connection = std::make_unique<Connection>(GetParam());
        ASSERT_TRUE(connection->server);
    }
    Recorder& recorder() { return connection->recorder(); }
    AsyncSocket& server() { return *connection->server; }
    int client() { return connection->client; }

    std::unique_ptr<Connection> connection;
};

TEST_P(AsyncSocketWriting, QueuedWritesCompleteInOrderAndAnEmptyOneIsIgnored) {
    server().writeData(bytesOf("one"), -1, 1);
    // Tag 9 must never be reported: the client sees just the 3 + 3 + 5 = 11 bytes of the others.
    server().writeData(Bytes{}, -1, 9);
    server().writeData(bytesOf("two"), -1, 2);
    server().writeData(bytesOf("three"), -1, 3);
    EXPECT_EQ(receive(client(), 11), "onetwothree");
    ASSERT_TRUE(runUntil([&] { return recorder().count("write") == 3; }));
    EXPECT_EQ(tagsOf(recorder().named("write")), (std::vector<long>{1, 2, 3}));
}

TEST_P(AsyncSocketWriting, DisconnectAfterWritingSendsWhatIsQueuedThenClosesWithoutError) {
    const std::string big = pattern(1 << 20);
    server().writeData(bytesOf(big), -1, 1);
    server().writeData(bytesOf("end"), -1, 2);
    server().disconnectAfterWriting();
    // Both requests come after the disconnect was asked for, so neither may take effect: the
    // stream has to end right after "end", and tag 3 may not appear among the writes.
    server().writeData(bytesOf("dropped"), -1, 3);
    server().readDataToLength(1, -1, 4);
    EXPECT_EQ(receive(client(), big.size() + 3), big + "end");
    EXPECT_TRUE(receivesEndOfStream(client()));
    ASSERT_TRUE(runUntil([&] { return recorder().count("disconnect") == 1; }));
    EXPECT_EQ(tagsOf(recorder().named("write")), (std::vector<long>{1, 2}));
    EXPECT_FALSE(recorder().events.back().error.has_value());
    EXPECT_EQ(recorder().events.back().what, "disconnect");
}

TEST_P(AsyncSocketWriting, DisconnectAfterWritingWithNothingQueuedClosesAtOnce) {
    server().disconnectAfterWriting();
    EXPECT_TRUE(receivesEndOfStream(client()));
    ASSERT_TRUE(runUntil([&] { return recorder().count("disconnect") == 1; }));
    EXPECT_TRUE(server().isDisconnected());
}

TEST_P(AsyncSocketWriting, ABigWriteToASlowReaderArrivesWholeAfterPartialReports) {
    constexpr std::size_t size = 10 << 20;
    const std::string big = pattern(size);
    server().writeData(bytesOf(big), -1, 7);
    // The client has read nothing yet, so a partial report means that the 10 MiB write has begun
    // and is still the current one; its progress can be asked for now.
    ASSERT_TRUE(runUntil([&] { return recorder().count("partialWrite") >= 1; }));
    long tag = 0;
    std::uint64_t done = 0;
    std::uint64_t total = 0;
    const float progress = server().progressOfWriteReturningTag(&tag, &done, &total);
    EXPECT_EQ(tag, 7);
    EXPECT_EQ(total, size);
    EXPECT_GT(done, 0u);
    EXPECT_LT(progress, 1.0f);

    EXPECT_EQ(receive(client(), size, 30), big);
    ASSERT_TRUE(runUntil([&] { return recorder().count("write") == 1; }));
    // Partial reports leave out the bytes that finish the write, which is why their sum stays
    // below the full size even after everything has arrived.
    std::size_t partial = 0;
    for (const auto& e : recorder().named("partialWrite")) partial += e.length;
    EXPECT_GT(partial, 0u);
    EXPECT_LT(partial, size);
    EXPECT_EQ(recorder().events.back().what, "write");
    // With no write under way the progress is NaN, which compares unequal even to itself and so
    // needs isnan. The three out-pointers may be null.
    EXPECT_TRUE(std::isnan(server().progressOfWriteReturningTag(nullptr, nullptr, nullptr)));
}

TEST_P(AsyncSocketWriting, AWriteNobodyReadsTimesOutWithCode5UnlessTheDelegateExtendsIt) {
    ScaledTime fast(0.01);
    // Two extensions of 5 follow the first timeout of 1, so the delegate is asked at 1, 1 + 5 = 6
    // and 6 + 5 = 11; the third time it has none left to give and the write fails.
    recorder().writeExtensions = {5, 5};
    server().writeData(bytesOf(pattern(32 << 20)), 1.0, 3);
    ASSERT_TRUE(runUntil([&] { return recorder().count("disconnect") == 1; }));
    EXPECT_EQ(recorder().writeElapsed, (std::vector<double>{1.0, 6.0, 11.0}));
    EXPECT_EQ(recorder().named("writeTimeout")[0].tag, 3);
    const auto& error = recorder().events.back().error;
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), AsyncSocketErrorDomain);
    EXPECT_EQ(error->code(), AsyncSocketWriteTimeoutError);
    EXPECT_EQ(error->localizedDescription(), "Write operation timed out");
    EXPECT_EQ(recorder().count("write"), 0);
}

TEST_P(AsyncSocketWriting, WritingToAPeerThatHasGoneEndsWithTheSystemsErrorNotASignal) {
    // Half-duplex keeps the socket open after the peer's end, so the next writes meet the
    // closed peer.
    server().setAutoDisconnectOnClosedReadStream(false);
    server().readDataWithTimeout(-1, 1);
    ::close(connection->client);
    // The system may hand the closed number out again, so it must not be used through the
    // connection any more.
    connection->client = -1;
    ASSERT_TRUE(runUntil([&] { return recorder().count("readStreamClosed") == 1; }));
    // The first write after the close can still succeed, as the kernel merely buffers it; the
    // peer's reset arrives later. Each finished write therefore queues another until one fails.
    recorder().onWrite = [](AsyncSocket& sock, long tag) { sock.writeData(bytesOf("more"), -1, tag + 1); };
    server().writeData(bytesOf("more"), -1, 1);
    ASSERT_TRUE(runUntil([&] { return recorder().count("disconnect") == 1; }));
    const auto& error = recorder().events.back().error;
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), "NSPOSIXErrorDomain");
    EXPECT_TRUE(error->code() == EPIPE || error->code() == ECONNRESET) << error->description();
    EXPECT_EQ(error->userInfo().get(NSLocalizedFailureReasonErrorKey).stringValue(), "Error in write() function");
}

INSTANTIATE_TEST_SUITE_P(OverLoopback, AsyncSocketWriting, testing::Values("127.0.0.1", "::1"),
                         [](const testing::TestParamInfo<std::string>& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // addresses can't serve as names themselves.
                             return info.param == "::1" ? std::string("IPv6") : std::string("IPv4");
                         });

}  // namespace
