#include <cstdio>
#include <future>
#include <sys/socket.h>

#include <gtest/gtest.h>
#include <sys/resource.h>

#include "tests/support/RunLoopTesting.h"
#include "tests/webserver/http/ServerTesting.h"
#include "webserver/http/MemoryTrimming.h"

namespace {

// Both ends of every connection live in this process.
bool allowDescriptors(rlim_t wanted) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
    if (limit.rlim_cur >= wanted) return true;
    limit.rlim_cur = std::min(limit.rlim_max, wanted);
    return ::setrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur >= wanted;
}

TEST(HTTPIdleConnections, AThousandAreHeldWithBoundedMemoryAndReleasedAfterTheIdleTimeout) {
    constexpr std::size_t count = 1000;
    if (!allowDescriptors(2 * count + 200)) GTEST_SKIP() << "not enough file descriptors";
    HTTPLimits limits;
    limits.headerLineTimeout = 3;
    TestServer server(Class<HTTPConnection>::of<HTTPConnection>(), limits);

    // One connection answered first, so that what every server needs once is already paid for.
    {
        Client warm(server.port());
        ASSERT_TRUE(warm.send("GET /index.html HTTP/1.1\r\nHost: test\r\nConnection: close\r\n\r\n"));
        ASSERT_TRUE(warm.readReply());
    }
    ASSERT_TRUE(runUntil([&] { return server.server()->numberOfHTTPConnections() == 0; }));
    const std::uint64_t before = memoryInUse();

    std::vector<std::unique_ptr<Client>> clients;
    for (std::size_t i = 0; i < count; ++i) {
        clients.push_back(std::make_unique<Client>(server.port()));
        ASSERT_TRUE(clients.back()->isConnected()) << i;
    }
    ASSERT_TRUE(runUntil([&] { return server.server()->numberOfHTTPConnections() == count; }));
    const std::uint64_t perConnection = (memoryInUse() - std::min(before, memoryInUse())) / count;
    std::printf("memory per idle connection: %llu bytes\n", static_cast<unsigned long long>(perConnection));
    EXPECT_LT(perConnection, 64u * 1024u);

    // Released after the idle time-out, without an answer.
    ASSERT_TRUE(runUntil([&] { return server.server()->numberOfHTTPConnections() == 0; }));
    for (const auto& client : clients) EXPECT_TRUE(client->closesWithoutAnswer(5));
}

TEST(HTTPIdleConnections, OneClientHoldingEveryPlaceIdleLocksNobodyOut) {
    const std::size_t cap = HTTPLimits().maximumConnections;
    if (!allowDescriptors(2 * cap + 200)) GTEST_SKIP() << "not enough file descriptors";
    TestServer server;
    std::vector<std::unique_ptr<Client>> held;
    for (std::size_t i = 0; i < cap; ++i) {
        held.push_back(std::make_unique<Client>(server.port()));
        ASSERT_TRUE(held.back()->isConnected()) << i;
    }
    ASSERT_TRUE(runUntil([&] { return server.server()->numberOfHTTPConnections() == cap; }));

    std::vector<std::unique_ptr<Client>> newcomers;
    for (int newcomer = 0; newcomer < 3; ++newcomer) {
        newcomers.push_back(std::make_unique<Client>(server.port()));
        ASSERT_TRUE(newcomers.back()->send("GET /index.html HTTP/1.1\r\nHost: test\r\n\r\n"));
        const auto reply = newcomers.back()->readReply();
        ASSERT_TRUE(reply) << newcomer;
        EXPECT_EQ(reply->status, 200) << newcomer;
    }
    // The first ones held went, longest idle first.
    for (std::size_t i = 0; i < 3; ++i) EXPECT_TRUE(held[i]->closesWithoutAnswer(5)) << i;
    EXPECT_TRUE(runUntil([&] { return server.server()->numberOfHTTPConnections() == cap; }));
}

// A client may go before the server has taken its connection in: the socket accepted for it
// reads (and closes at the end of the stream) at once, while the server is still making the
// connection that will be its delegate. Here the server makes it only once the client has seen
// that close. The connection must still leave the server's list, or the count of connections
// never comes back to zero and the connection's memory is held for good.
TEST(HTTPIdleConnections, AClientGoneBeforeItsConnectionStartsIsNotKept) {
    std::promise<void> clientGone;
    std::shared_future<void> gone = clientGone.get_future().share();
    TestServer server(Class<HTTPConnection>::of<HTTPConnection>("HTTPConnection", [gone] {
        gone.wait();
        return std::make_shared<HTTPConnection>();
    }));
    Client client(server.port());
    ASSERT_TRUE(client.isConnected());
    ::shutdown(client.fd(), SHUT_WR);
    const bool closed = client.closesWithoutAnswer(10);
    clientGone.set_value();
    ASSERT_TRUE(closed) << "the accepted socket did not close at the end of the client's stream";
    // A getter runs on the server's queue: the connection has been taken in once it returns.
    server.server()->port();
    EXPECT_TRUE(runUntil([&] { return server.server()->numberOfHTTPConnections() == 0; }))
        << server.server()->numberOfHTTPConnections() << " connection(s) kept";
}

TEST(HTTPIdleConnections, MemoryComesBackAfterBurstsOfConnections) {
    constexpr std::size_t count = 1000;
    if (!allowDescriptors(2 * count + 200)) GTEST_SKIP() << "not enough file descriptors";
    TestServer server;
    // One connection answered first, so that what every server needs once is already paid for.
    {
        Client warm(server.port());
        ASSERT_TRUE(warm.send("GET /index.html HTTP/1.1\r\nHost: test\r\nConnection: close\r\n\r\n"));
        ASSERT_TRUE(warm.readReply());
    }
    ASSERT_TRUE(runUntil([&] { return server.server()->numberOfHTTPConnections() == 0; }));
    MemoryTrimming::trim();
    const std::uint64_t start = heapBytesInUse();
    std::uint64_t peak = 0;
    std::vector<std::uint64_t> afterBurst;
    for (int burst = 0; burst < 10; ++burst) {
        const std::uint64_t trims = MemoryTrimming::trimCount();
        {
            std::vector<std::unique_ptr<Client>> clients;
            for (std::size_t i = 0; i < count; ++i) clients.push_back(std::make_unique<Client>(server.port()));
            ASSERT_TRUE(runUntil([&] { return server.server()->numberOfHTTPConnections() == count; }));
            peak = std::max(peak, heapBytesInUse());
        }
        ASSERT_TRUE(runUntil([&] { return server.server()->numberOfHTTPConnections() == 0; }));
        // The server asks for a trim once its connections have gone.
        ASSERT_TRUE(runUntil([&] { return MemoryTrimming::trimCount() > trims; }));
        MemoryTrimming::trim();
        afterBurst.push_back(heapBytesInUse());
    }
    std::printf("allocated: %.1f MB at the start, %.1f MB at the peak, %.1f MB after the first burst, "
                "%.1f MB after the tenth\n",
                double(start) / 1e6, double(peak) / 1e6, double(afterBurst.front()) / 1e6, double(afterBurst.back()) / 1e6);
    ASSERT_GT(peak, start + count * 1024) << "a thousand connections took next to nothing: the measure is wrong";
    // Given back, it comes back near the start after every burst; kept, it stays near the peak
    // and climbs burst after burst.
    const std::uint64_t held = peak - start;
    for (std::uint64_t after : afterBurst) EXPECT_LT(after - std::min(after, start), held / 4);
    EXPECT_LT(afterBurst.back() - std::min(afterBurst.back(), afterBurst.front()), held / 10);
}

}  // namespace
