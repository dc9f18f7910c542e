// Memory after large request bodies: a server that has read some bodies of 16 MiB and refused
// others gives back what it used for them once their connections have closed.

#include <atomic>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/RunLoopTesting.h"
#include "tests/webserver/http/ServerTesting.h"
#include "webserver/http/HTTPDataResponse.h"
#include "webserver/http/MemoryTrimming.h"

namespace {

constexpr std::uint64_t kBodySize = 16u << 20;

// Takes POST bodies of up to 16 MiB at "/take", collected in the request as a handler that
// reads the whole text does; at any other path the limit is 1 MiB, so that a 16 MiB body is
// refused (413).
class CollectingConnection : public HTTPConnection {
public:
    CollectingConnection() { ++live; }
    ~CollectingConnection() override { --live; }
    // A connection leaves the server's count before it goes, on its own queue, with its request:
    // gone, it holds nothing.
    static inline std::atomic<int> live{0};

    bool supportsMethod(const std::string& method, const std::string& path) override {
        return method == "POST" || HTTPConnection::supportsMethod(method, path);
    }
    std::uint64_t maximumRequestBodySize(const std::string&, const std::string& path) override {
        return path == "/take" ? kBodySize : 1u << 20;
    }
    void processBodyData(std::span<const std::uint8_t> data) override { request()->appendData(data); }
    HTTPResponsePtr httpResponseForMethod(const std::string& method, const std::string& path) override {
        if (method != "POST") return HTTPConnection::httpResponseForMethod(method, path);
        const std::string text = std::to_string(request()->body().size());
        return std::make_shared<HTTPDataResponse>(Bytes(text.begin(), text.end()));
    }
};

// The resident size at its highest so far, in bytes.
std::uint64_t residentPeak() {
    std::ifstream status("/proc/self/status");
    std::string key;
    std::uint64_t kilobytes = 0;
    while (status >> key) {
        if (key == "VmHWM:") {
            status >> kilobytes;
            break;
        }
        status.ignore(1 << 16, '\n');
    }
    return kilobytes * 1024;
}

// What the process holds once the allocator has given back the free pages it can. Until a trim
// its arenas keep scraps of free pages, from whatever ran before in the process as much as from
// the bodies, some megabytes that change with the order the tests run in.
std::uint64_t heldAfterTrim() {
    MemoryTrimming::trim();
    return memoryInUse();
}

// Sends the request with a body of 16 MiB; the status of the answer, 0 when none came.
int post(std::uint16_t port, const std::string& path) {
    Client client(port);
    const std::string header = "POST " + path + " HTTP/1.1\r\nHost: test\r\nContent-Length: " +
                               std::to_string(kBodySize) + "\r\nConnection: close\r\n\r\n";
    // In pieces, so that the clients hold next to nothing themselves. A refused body is not
    // read: the server answers and closes while the body is on its way.
    const std::string piece(64 << 10, 'b');
    if (client.send(header))
        for (std::uint64_t sent = 0; sent < kBodySize && client.send(piece); sent += piece.size()) {
        }
    const auto reply = client.readReply(false, 60);
    return reply ? reply->status : 0;
}

// Six bodies taken and six refused, all at once.
std::vector<int> twelveBodies(std::uint16_t port) {
    std::vector<int> statuses(12);
    std::vector<std::thread> clients;
    for (std::size_t i = 0; i < statuses.size(); ++i)
        clients.emplace_back([&statuses, port, i] { statuses[i] = post(port, i % 2 ? "/refuse" : "/take"); });
    for (auto& client : clients) client.join();
    return statuses;
}

TEST(HTTPLargeBodies, MemoryComesBackOnceTheirConnectionsHaveClosed) {
    TestServer server(Class<HTTPConnection>::of<CollectingConnection>());
    auto closed = [&] {
        return runUntil([&] { return server.server()->numberOfHTTPConnections() == 0 && CollectingConnection::live == 0; });
    };
    // One round first, so that what the server and the clients' threads need once is paid for.
    twelveBodies(server.port());
    ASSERT_TRUE(closed());
    const std::uint64_t start = heldAfterTrim();
    const std::uint64_t peakBefore = residentPeak();

    for (int round = 0; round < 2; ++round) {
        const std::vector<int> statuses = twelveBodies(server.port());
        for (std::size_t i = 0; i < statuses.size(); ++i) {
            // A refused body may reset the connection before its answer is read.
            if (i % 2) {
                EXPECT_TRUE(statuses[i] == 413 || statuses[i] == 0) << i << ": " << statuses[i];
            } else {
                EXPECT_EQ(statuses[i], 200) << i;
            }
        }
        ASSERT_TRUE(closed());
    }
    const std::uint64_t peak = std::max(peakBefore, residentPeak());
    const std::uint64_t kept = memoryInUse();
    const std::uint64_t held = heldAfterTrim();
    std::printf("memory in use: %.1f MB before the bodies, %.1f MB after (%.1f MB before a trim); resident peak %.1f MB\n",
                double(start) / 1e6, double(held) / 1e6, double(kept) / 1e6, double(peak) / 1e6);
    // Under a sanitizer the figure is the heap in use, and its allocator keeps its own pages.
    if (!underSanitizer()) {
        ASSERT_GT(peak, start + (48u << 20)) << "the bodies took next to nothing: the measure is wrong";
    }
    // Half a body: one body kept is more.
    EXPECT_LT(held, start + kBodySize / 2) << "held after the connections closed";
    // Pages the allocator keeps without a trim: the arenas' scraps (up to some 16 MB in shuffled
    // runs), but not the bodies' own: an arena that took a body keeps at least two bodies' worth.
    EXPECT_LT(kept, start + 2 * kBodySize) << "the allocator kept the bodies' pages";
}

}  // namespace
