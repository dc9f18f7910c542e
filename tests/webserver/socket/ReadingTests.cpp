/*
 * Drives the reading side of AsyncSocket over real loopback connections, with the whole suite run
 * once for IPv4 and once for IPv6. Each test queues reads on the server's socket and sends raw
 * bytes from the client's descriptor, in whichever order the case needs. It then waits until the
 * recorder has logged the expected events and compares their data, tags and errors. The cases run
 * from terminators, lengths and caps through caller-owned buffers and time-outs to the peer
 * closing its side.
 */
#include <cmath>

#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/foundation/Clock.h"
#include "tests/support/RunLoopTesting.h"
#include "tests/webserver/socket/SocketTesting.h"

namespace {

// Gives each test a fresh connection to the address in its parameter. The accessors dereference
// what SetUp made, which holds because a skip or a fatal failure there keeps the test body from
// running.
class AsyncSocketReading : public testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        if (GetParam() == "::1" && !hasIPv6Loopback()) GTEST_SKIP() << "no IPv6 loopback on this host";
        connection = std::make_unique<Connection>(GetParam());
        ASSERT_TRUE(connection->server);
    }
    Recorder& recorder() { return connection->recorder(); }
    AsyncSocket& server() { return *connection->server; }
    int client() { return connection->client; }

    std::unique_ptr<Connection> connection;
};

TEST_P(AsyncSocketReading, FindsATerminatorSplitAcrossArrivalsAndKeepsWhatFollowsForTheNextRead) {
    server().readDataToData(AsyncSocket::CRLFData(), -1, 1);
    sendAll(client(), "abc\r");
    // Waiting for the partial report before sending the rest forces two separate arrivals. Sent
    // back to back, the bytes could reach the socket together and the split inside CRLF would go
    // untested.
    ASSERT_TRUE(runUntil([&] { return recorder().count("partialRead") == 1; }));
    EXPECT_EQ(recorder().named("partialRead")[0].length, 4u);
    sendAll(client(), "\ndef");
    ASSERT_TRUE(runUntil([&] { return recorder().count("read") == 1; }));
    EXPECT_EQ(recorder().named("read")[0].data, "abc\r\n");
    EXPECT_EQ(recorder().named("read")[0].tag, 1);

    // "def" waits in the socket for the next read.
    server().readDataToLength(3, -1, 2);
    ASSERT_TRUE(runUntil([&] { return recorder().count("read") == 2; }));
    EXPECT_EQ(recorder().named("read")[1].data, "def");
}

TEST_P(AsyncSocketReading, ReadsSatisfiedByBytesAlreadyReceivedCompleteInOrder) {
    sendAll(client(), "one\r\ntwo\r\nthr");
    server().readDataToData(AsyncSocket::CRLFData(), -1, 1);
    server().readDataToData(AsyncSocket::CRLFData(), -1, 2);
    // Only two full lines have been sent so far, so this third read has to hold on to "thr" until
    // "ee\r\n" completes it.
    server().readDataToData(AsyncSocket::CRLFData(), -1, 3);
    ASSERT_TRUE(runUntil([&] { return recorder().count("read") == 2; }));
    sendAll(client(), "ee\r\n");
    ASSERT_TRUE(runUntil([&] { return recorder().count("read") == 3; }));
    const auto reads = recorder().named("read");
    EXPECT_EQ(reads[0].data, "one\r\n");
    EXPECT_EQ(reads[1].data, "two\r\n");
    EXPECT_EQ(reads[2].data, "three\r\n");
    EXPECT_EQ(reads[2].tag, 3);
}

TEST_P(AsyncSocketReading, AFixedLengthReadTakesBufferedBytesFirstAndReportsTheShortfall) {
    // Four bytes left over after a terminator read lie in the socket when the long read starts.
    sendAll(client(), "x\nabcd");
    server().readDataToData(AsyncSocket::LFData(), -1, 1);
    ASSERT_TRUE(runUntil([&] { return recorder().count("read") == 1; }));
    // Four of the ten bytes are already there, so the partial report must say 4, and the six sent
    // afterwards complete the read exactly.
    server().readDataToLength(10, -1, 2);
    ASSERT_TRUE(runUntil([&] { return recorder().count("partialRead") == 1; }));
    EXPECT_EQ(recorder().named("partialRead")[0].length, 4u);
    sendAll(client(), "efghij");
    ASSERT_TRUE(runUntil([&] { return recorder().count("read") == 2; }));
    EXPECT_EQ(recorder().named("read")[1].data, "abcdefghij");
}

TEST_P(AsyncSocketReading, AnAvailableDataReadTakesWhatIsThereUpToItsMaximum) {
    sendAll(client(), "0123456789AB");
    // Without this pause the reads could start on a partial arrival, and the exact splits checked
    // below would depend on timing.
    settle();  // all twelve bytes are waiting
    // Capped at five, this read takes "01234"; the uncapped one behind it gets the remaining seven
    // bytes in one piece.
    server().readDataWithTimeout(-1, nullptr, 0, 5, 1);
    server().readDataWithTimeout(-1, 2);
    ASSERT_TRUE(runUntil([&] { return recorder().count("read") == 2; }));
    EXPECT_EQ(recorder().named("read")[0].data, "01234");
    EXPECT_EQ(recorder().named("read")[1].data, "56789AB");
    // A single byte is enough.
    server().readDataWithTimeout(-1, 3);
    sendAll(client(), "z");
    ASSERT_TRUE(runUntil([&] { return recorder().count("read") == 3; }));
    EXPECT_EQ(recorder().named("read")[2].data, "z");
}

// Each capped read leaves bytes in the socket for the next one; a readiness event measured
// after such a read emptied the socket must not pass for the peer's end.
TEST_P(AsyncSocketReading, ChainedCappedReadsDrainABurstWithoutAFalseEndOfFile) {
    std::string burst;
    // Running numbers make a lost, repeated or swapped piece show up in the final comparison. The
    // loop stops at exactly 50000 bytes, after 10184, so the four rounds make 200000 bytes and
    // need at least 2062 reads of 97.
    for (int i = 0; burst.size() < 50000; ++i) burst += std::to_string(i) + ",";
    std::size_t received = 0;
    // Every completed read queues the next one, so a read without a time limit is still pending
    // when the data runs out. That leaves the socket waiting, and a disconnect can then only mean
    // that an end was seen where there was none.
    recorder().onRead = [&](AsyncSocket& sock, const std::string& data, long) {
        received += data.size();
        sock.readDataWithTimeout(-1, nullptr, 0, 97, 1);
    };
    server().readDataWithTimeout(-1, nullptr, 0, 97, 1);
    for (int round = 0; round < 4; ++round) sendAll(client(), burst);
    // Stopping on a disconnect as well lets a failing run end at once instead of waiting out the
    // time limit.
    ASSERT_TRUE(runUntil([&] { return received == 4 * burst.size() || recorder().count("disconnect") > 0; }));
    settle();  // a false end of file would come after the last bytes
    EXPECT_EQ(recorder().count("disconnect"), 0);
    EXPECT_EQ(received, 4 * burst.size());
    EXPECT_EQ(recorder().readData(), burst + burst + burst + burst);
}

TEST_P(AsyncSocketReading, AReadIntoTheCallersBufferLandsAtItsOffset) {
    // The first eight bytes stand before the offset and must stay as they are. The three bytes
    // read overwrite "tai", while the recorder is given only the bytes read, without the prefix.
    auto buffer = std::make_shared<Bytes>(bytesOf("12345678tail-of-caller"));
    server().readDataToData(bytesOf(";"), -1, buffer, 8, 1);
    sendAll(client(), "ab;");
    ASSERT_TRUE(runUntil([&] { return recorder().count("read") == 1; }));
    EXPECT_EQ(recorder().named("read")[0].data, "ab;");
    // Never cut below its length before the read.
    EXPECT_EQ(std::string(buffer->begin(), buffer->end()), "12345678ab;l-of-caller");

    // Here the offset equals the buffer's length, so there is no room at all and the buffer must
    // grow from 8 to 13 bytes.
    auto shortBuffer = std::make_shared<Bytes>(bytesOf("12345678"));
    server().readDataToLength(5, -1, shortBuffer, 8, 2);
    sendAll(client(), "vwxyz");
    ASSERT_TRUE(runUntil([&] { return recorder().count("read") == 2; }));
    EXPECT_EQ(std::string(shortBuffer->begin(), shortBuffer->end()), "12345678vwxyz");
}

TEST_P(AsyncSocketReading, ATerminatorReadPastItsMaximumClosesWithCode6AndDeliversNothing) {
    // In the second and fourth case the data with its terminator fills the maximum exactly, 2 of 2
    // and 5 of 5 bytes, and the read completes. "x\r\n" needs 3 bytes where 2 are allowed, and the
    // ten digits pass 8 without any terminator.
    struct Case {
        std::size_t maxLength;
        std::string sent;
        bool completes;
    };
    // The maximum counts the terminator.
    for (const Case& c : {Case{8, "0123456789", false}, Case{2, "\r\n", true}, Case{2, "x\r\n", false},
                          Case{5, "abc\r\n", true}}) {
        SCOPED_TRACE(c.sent);
        // A read over its maximum closes the socket, so the cases can't share the fixture's
        // connection.
        Connection fresh(GetParam());
        ASSERT_TRUE(fresh.server);
        fresh.server->readDataToData(AsyncSocket::CRLFData(), -1, c.maxLength, 1);
        sendAll(fresh.client, c.sent);
        if (c.completes) {
            ASSERT_TRUE(runUntil([&] { return fresh.recorder().count("read") == 1; }));
            EXPECT_EQ(fresh.recorder().named("read")[0].data, c.sent);
            continue;
        }
        ASSERT_TRUE(runUntil([&] { return fresh.recorder().count("disconnect") == 1; }));
        EXPECT_EQ(fresh.recorder().count("read"), 0);
        const auto& error = fresh.recorder().events.back().error;
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain(), AsyncSocketErrorDomain);
        EXPECT_EQ(error->code(), AsyncSocketReadMaxedOutError);
        EXPECT_EQ(error->localizedDescription(), "Read operation reached set maximum length");
        EXPECT_TRUE(receivesEndOfStream(fresh.client));
    }
}

TEST_P(AsyncSocketReading, RequestsThatFailTheirChecksAreIgnored) {
    auto buffer = std::make_shared<Bytes>(4);
    server().readDataToLength(0, -1, 1);
    server().readDataToData(Bytes{}, -1, 2);
    server().readDataToData(AsyncSocket::CRLFData(), -1, 1, 3);  // a maximum shorter than the terminator
    server().readDataWithTimeout(-1, buffer, 5, 4);              // an offset past the end
    // There is no buffer here for the offset of 1 to point into.
    server().readDataWithTimeout(-1, nullptr, 1, 5);
    // The one valid request. Had any of the five before it been queued, it would stand ahead of
    // this one and the first completed read would not carry tag 6.
    server().readDataToLength(2, -1, 6);
    sendAll(client(), "ok");
    ASSERT_TRUE(runUntil([&] { return recorder().count("read") == 1; }));
    EXPECT_EQ(recorder().named("read")[0].tag, 6);
}

TEST_P(AsyncSocketReading, ATimedOutReadClosesWithCode4UnlessTheDelegateExtendsIt) {
    ScaledTime fast(0.01);
    // Two extensions for three questions: the read's limit grows from 2 to 12 to 22 seconds, and
    // the third question finds nothing left to grant, so the socket closes.
    recorder().readExtensions = {10, 10};
    server().readDataToData(AsyncSocket::CRLFData(), 2.0, 7);
    sendAll(client(), "abc");
    ASSERT_TRUE(runUntil([&] { return recorder().count("disconnect") == 1; }));
    // Asked three times; each time the time-out so far, extensions included.
    EXPECT_EQ(recorder().readElapsed, (std::vector<double>{2.0, 12.0, 22.0}));
    const auto questions = recorder().named("readTimeout");
    ASSERT_EQ(questions.size(), 3u);
    EXPECT_EQ(questions[0].tag, 7);
    // The length recorded with the question is the "abc" received so far, which a read without its
    // terminator never delivers.
    EXPECT_EQ(questions[2].length, 3u);  // bytes done
    const auto& error = recorder().events.back().error;
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), AsyncSocketReadTimeoutError);
    EXPECT_EQ(error->localizedDescription(), "Read operation timed out");
    EXPECT_EQ(recorder().count("read"), 0);
}

TEST_P(AsyncSocketReading, AZeroTimeOutExpiresUnlessBufferedBytesCompleteTheRead) {
    sendAll(client(), "ab\nc");
    server().readDataToData(AsyncSocket::LFData(), -1, 1);
    ASSERT_TRUE(runUntil([&] { return recorder().count("read") == 1; }));
    // "c" is buffered: the read completes in the step that starts it.
    server().readDataToLength(1, 0, 2);
    ASSERT_TRUE(runUntil([&] { return recorder().count("read") == 2; }));
    EXPECT_EQ(recorder().named("read")[1].data, "c");
    // Nothing is buffered now: a read with no time to wait times out.
    server().readDataToLength(1, 0, 3);
    ASSERT_TRUE(runUntil([&] { return recorder().count("disconnect") == 1; }));
    EXPECT_EQ(recorder().events.back().error->code(), AsyncSocketReadTimeoutError);
    // The delegate was asked just once, for tag 3; the zero time-out of tag 2 never came up
    // because its byte was already there.
    EXPECT_EQ(recorder().count("readTimeout"), 1);
}

TEST_P(AsyncSocketReading, ThePeersEndClosesWithCode7AfterWhatWasBufferedIsRead) {
    sendAll(client(), "a\nb\n");
    ::shutdown(client(), SHUT_WR);
    // Read 1 yields "a\n" and queues read 2, which yields "b\n" and queues read 3. That one finds
    // no data left, and only then may the socket close. The handler is set before the first read
    // so that no completion can slip past it.
    recorder().onRead = [](AsyncSocket& sock, const std::string&, long tag) {
        // Queued only after the end of the stream was seen.
        if (tag < 3) sock.readDataToData(AsyncSocket::LFData(), -1, tag + 1);
    };
    server().readDataToData(AsyncSocket::LFData(), -1, 1);
    ASSERT_TRUE(runUntil([&] { return recorder().count("disconnect") == 1; }));
    EXPECT_EQ(recorder().readData(), "a\nb\n");
    const auto& error = recorder().events.back().error;
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), AsyncSocketClosedError);
    EXPECT_EQ(error->localizedDescription(), "Socket closed by remote peer");
}

TEST_P(AsyncSocketReading, WithHalfDuplexThePeersEndLeavesTheSocketOpenForWriting) {
    // Must be set before the client shuts down its sending side, since the peer's end would
    // otherwise close the socket, as the test above shows.
    server().setAutoDisconnectOnClosedReadStream(false);
    server().readDataToData(AsyncSocket::CRLFData(), -1, 1);
    ::shutdown(client(), SHUT_WR);
    ASSERT_TRUE(runUntil([&] { return recorder().count("readStreamClosed") == 1; }));
    server().writeData(bytesOf("still here"), -1, 2);
    EXPECT_EQ(receive(client(), 10), "still here");
    ASSERT_TRUE(runUntil([&] { return recorder().count("write") == 1; }));
    // Leaves time for a late disconnect to appear before its absence is checked.
    settle();
    EXPECT_EQ(recorder().count("disconnect"), 0);
    EXPECT_TRUE(server().isConnected());
    server().disconnect();
    EXPECT_TRUE(receivesEndOfStream(client()));
}

TEST_P(AsyncSocketReading, ProgressTellsTheCurrentRead) {
    // The starting values are ones the calls should replace, so an output left untouched would be
    // noticed. With no read under way the progress is NaN and the tag becomes 0.
    long tag = -1;
    std::uint64_t done = 9;
    std::uint64_t total = 9;
    EXPECT_TRUE(std::isnan(server().progressOfReadReturningTag(&tag, &done, &total)));
    EXPECT_EQ(tag, 0);
    server().readDataToLength(8, -1, 5);
    sendAll(client(), "1234");
    ASSERT_TRUE(runUntil([&] { return recorder().count("partialRead") == 1; }));
    // Four of eight bytes have arrived, hence 0.5.
    EXPECT_FLOAT_EQ(server().progressOfReadReturningTag(&tag, &done, &total), 0.5f);
    EXPECT_EQ(tag, 5);
    EXPECT_EQ(done, 4u);
    EXPECT_EQ(total, 8u);
}

// GoogleTest allows only letters, digits and underscores in these names, so the addresses
// themselves can't serve.
INSTANTIATE_TEST_SUITE_P(OverLoopback, AsyncSocketReading, testing::Values("127.0.0.1", "::1"),
                         [](const testing::TestParamInfo<std::string>& info) {
                             return info.param == "::1" ? std::string("IPv6") : std::string("IPv4");
                         });

}  // namespace
