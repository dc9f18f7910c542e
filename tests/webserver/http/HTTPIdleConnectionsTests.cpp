#include <cstdio>

#include <gtest/gtest.h>
#include <sys/resource.h>

#include "tests/support/RunLoopTesting.h"
#include "tests/webserver/http/ServerTesting.h"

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
        ASSERT_TRUE(warm.send("GET /index.html HTTP/1.1\r\nConnection: close\r\n\r\n"));
        ASSERT_TRUE(warm.readReply());
    }
    ASSERT_TRUE(runUntil([&] { return server.server()->numberOfHTTPConnections() == 0; }));
    const std::uint64_t before = residentMemory();

    std::vector<std::unique_ptr<Client>> clients;
    for (std::size_t i = 0; i < count; ++i) {
        clients.push_back(std::make_unique<Client>(server.port()));
        ASSERT_TRUE(clients.back()->isConnected()) << i;
    }
    ASSERT_TRUE(runUntil([&] { return server.server()->numberOfHTTPConnections() == count; }, 20));
    const std::uint64_t perConnection = (residentMemory() - std::min(before, residentMemory())) / count;
    std::printf("resident memory per idle connection: %llu bytes\n", static_cast<unsigned long long>(perConnection));
#ifndef UNDER_SANITIZER
    EXPECT_LT(perConnection, 64u * 1024u);
#endif

    // Released after the idle time-out, without an answer.
    ASSERT_TRUE(runUntil([&] { return server.server()->numberOfHTTPConnections() == 0; }, 30));
    for (const auto& client : clients) EXPECT_TRUE(client->closesWithoutAnswer(5));
}

}  // namespace
