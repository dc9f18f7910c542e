/*
 * Puts an echo server built on AsyncSocket under load from many short connections and checks that
 * every line comes back and that descriptors and memory return close to where they were. The
 * clients are plain blocking sockets on worker threads, while the server's callbacks run on its
 * own serial queue. The test thread watches the server only through its atomic counters. A smaller
 * warm-up run comes first, and the measurements are compared with the state it leaves.
 */
#include <atomic>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/RunLoopTesting.h"
#include "tests/webserver/socket/SocketTesting.h"

namespace {

// Sends every line back. Runs on its own serial queue, which owns `connections`.
class EchoServer : public AsyncSocketDelegate, public std::enable_shared_from_this<EchoServer> {
public:
    DispatchQueuePtr queue = DispatchQueue::serial("test.echo");
    AsyncSocketPtr listener;
    // Changed in the callbacks on the server's queue but read by the test thread, so both counters
    // are atomic.
    std::atomic<int> open{0};
    std::atomic<long> echoed{0};

    std::uint16_t start() {
        // weak_from_this works only once a shared_ptr owns the server, so it has to be created
        // with make_shared before start is called.
        listener = AsyncSocket::initWithDelegate(weak_from_this(), queue);
        if (!listener->acceptOnInterface("127.0.0.1", 0)) return 0;
        return listener->localPort();
    }
    void stop() {
        listener->disconnect();
        // The map belongs to the queue, so it is emptied there; sync makes sure that is done
        // before stop returns.
        queue->sync([this] { connections.clear(); });
    }

    void socketDidAcceptNewSocket(AsyncSocket&, const AsyncSocketPtr& newSocket) override {
        // The map's pointer keeps the accepted socket alive between callbacks.
        connections[newSocket.get()] = newSocket;
        ++open;
        newSocket->readDataToData(AsyncSocket::LFData(), 30, 0);
    }
    void socketDidReadData(AsyncSocket& sock, std::span<const std::uint8_t> data, long tag) override {
        // The span is copied into Bytes, which the write can hold on its own. Queuing the next
        // read here keeps the echo going line by line.
        sock.writeData(Bytes(data.begin(), data.end()), 30, tag);
        sock.readDataToData(AsyncSocket::LFData(), 30, tag + 1);
        ++echoed;
    }
    void socketDidDisconnect(AsyncSocket& sock, const std::optional<NSError>&) override {
        // erase answers 0 for a socket not in the map, so the count falls only for one that was
        // counted.
        if (connections.erase(&sock)) --open;
    }

private:
    std::unordered_map<AsyncSocket*, AsyncSocketPtr> connections;
};

// Clients one after another on each of `threads` threads; every client sends its messages in
// batches and checks that each batch comes back whole. Answers the number of clients served.
int runClients(std::uint16_t port, int clients, int messages, int threads) {
    constexpr int batch = 100;
    std::atomic<int> next{0};
    std::atomic<int> served{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&] {
            // The shared counter hands each client number to exactly one thread, and a thread ends
            // when it draws a number past the last.
            for (int client = next++; client < clients; client = next++) {
                const int fd = connectTo("127.0.0.1", port);
                if (fd == -1) continue;
                bool intact = true;
                for (int sent = 0; sent < messages && intact; sent += batch) {
                    std::string lines;
                    for (int i = sent; i < std::min(messages, sent + batch); ++i)
                        lines += "client " + std::to_string(client) + " message " + std::to_string(i) + "\n";
                    // At most a hundred lines, some 2 KB, are under way before the client reads
                    // them back, so unread echoes don't pile up.
                    sendAll(fd, lines);
                    std::string back;
                    while (back.size() < lines.size()) {
                        char buffer[16384];
                        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
                        // The echo may arrive in several pieces. An early end or an error leaves
                        // `back` short, which fails the comparison below.
                        if (got <= 0) break;
                        back.append(buffer, std::size_t(got));
                    }
                    intact = back == lines;
                }
                ::close(fd);
                if (intact) ++served;
            }
        });
    for (auto& worker : workers) worker.join();
    return served;
}

TEST(AsyncSocketSoak, AThousandClientsOfAThousandMessagesLeaveNoDescriptorsAndLittleMemoryBehind) {
    auto server = std::make_shared<EchoServer>();
    const std::uint16_t port = server->start();
    ASSERT_NE(port, 0);
    // Warm up: pools, queues and allocator caches reach their working size.
    ASSERT_EQ(runClients(port, 50, 200, 25), 50);
    // Connections still open would raise the baseline and hide a leak later.
    ASSERT_TRUE(runUntil([&] { return server->open == 0; }));
    const int descriptorsBefore = openDescriptorCount();
    const std::uint64_t memoryBefore = memoryInUse();

    EXPECT_EQ(runClients(port, 1000, 1000, 50), 1000);
    EXPECT_TRUE(runUntil([&] { return server->open == 0; }));
    // A lower bound, because the counter also holds the 50 * 200 = 10000 lines of the warm-up.
    EXPECT_GE(server->echoed, 1000L * 1000L);
    EXPECT_TRUE(runUntil([&] { return openDescriptorCount() <= descriptorsBefore; }));
    EXPECT_LT(memoryInUse() - std::min(memoryBefore, memoryInUse()), std::uint64_t{32} << 20) << "grew from " << memoryBefore;
    server->stop();
}

}  // namespace
