// Echo over loopback through AsyncSocket, next to the floor: a plain blocking echo server with
// one thread per connection. Each client sends a 64-byte line and waits for it to come back
// before it sends the next, so the figures are round trips: messages/s over all connections
// and the 99th percentile of one round trip.
//
// - AsyncSocketEcho: every connection reads up to its line's end and writes the line back; the
//   delegate runs on one serial queue shared by all connections, as the web server's does;
// - AsyncSocketEchoOwnQueue: the same with each connection's delegate calls on its own socket
//   queue;
// - BlockingEcho: accept, then read and write in a thread per connection.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "bench/LoopbackConnection.h"
#include "platform/dispatch/DispatchQueue.h"
#include "webserver/socket/AsyncSocket.h"

namespace {

constexpr int roundTripsPerClient = 200;
const std::string message = std::string(63, 'm') + "\n";

class AsyncEchoServer : public AsyncSocketDelegate, public std::enable_shared_from_this<AsyncEchoServer> {
public:
    explicit AsyncEchoServer(bool ownQueues) : ownQueues_(ownQueues) {}

    std::uint16_t start() {
        listener_ = AsyncSocket::initWithDelegate(weak_from_this(), queue_);
        if (!listener_->acceptOnInterface("127.0.0.1", 0)) return 0;
        return listener_->localPort();
    }
    void stop() {
        listener_->disconnect();
        std::unordered_map<AsyncSocket*, AsyncSocketPtr> closing;
        {
            std::lock_guard lock(mutex_);
            closing.swap(connections_);
        }
        // Closed outside the lock: a closing socket waits for its queue, where a delegate call
        // may be waiting for the lock.
        closing.clear();
    }

    DispatchQueuePtr newSocketQueueForConnectionFromAddress(const Bytes&, AsyncSocket&) override {
        if (!ownQueues_) return nullptr;
        // Asked and then told about each connection in one step on the delegate queue.
        acceptedQueue_ = DispatchQueue::serial("echo.connection");
        return acceptedQueue_;
    }
    void socketDidAcceptNewSocket(AsyncSocket&, const AsyncSocketPtr& newSocket) override {
        {
            std::lock_guard lock(mutex_);
            connections_[newSocket.get()] = newSocket;
        }
        if (ownQueues_) newSocket->setDelegateQueue(std::move(acceptedQueue_));
        newSocket->readDataToData(AsyncSocket::LFData(), -1, 0);
    }
    void socketDidReadData(AsyncSocket& sock, std::span<const std::uint8_t> data, long tag) override {
        sock.writeData(Bytes(data.begin(), data.end()), -1, tag);
        sock.readDataToData(AsyncSocket::LFData(), -1, tag + 1);
    }
    void socketDidDisconnect(AsyncSocket& sock, const std::optional<NSError>&) override {
        std::lock_guard lock(mutex_);
        connections_.erase(&sock);
    }

private:
    const bool ownQueues_;
    DispatchQueuePtr queue_ = DispatchQueue::serial("echo.delegate");
    DispatchQueuePtr acceptedQueue_;  // touched only on queue_
    AsyncSocketPtr listener_;
    std::mutex mutex_;  // guards connections_: delegate calls come from several queues
    std::unordered_map<AsyncSocket*, AsyncSocketPtr> connections_;
};

// The floor.
class BlockingEchoServer {
public:
    std::uint16_t start() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return 0;
        ::listen(listener_, 1024);
        socklen_t length = sizeof address;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        acceptor_ = std::thread([this] {
            for (;;) {
                const int fd = ::accept(listener_, nullptr, nullptr);
                if (fd < 0) return;
                const int on = 1;
                setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
                std::thread([fd] {
                    char buffer[4096];
                    for (;;) {
                        const ssize_t got = ::read(fd, buffer, sizeof buffer);
                        if (got <= 0) break;
                        if (::send(fd, buffer, std::size_t(got), MSG_NOSIGNAL) != got) break;
                    }
                    ::close(fd);
                }).detach();
            }
        });
        return ntohs(address.sin_port);
    }
    void stop() {
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        acceptor_.join();
    }

private:
    int listener_ = -1;
    std::thread acceptor_;
};

int connectTo(std::uint16_t port) {
    const int fd = connectToLoopback(port);
    if (fd == -1) return -1;
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return fd;
}

// One round trip after another on each connection; answers the round-trip times in µs.
std::vector<double> roundTrips(const std::vector<int>& clients, int perClient) {
    std::vector<std::vector<double>> times(clients.size());
    std::vector<std::thread> threads;
    for (std::size_t c = 0; c < clients.size(); ++c)
        threads.emplace_back([&, c] {
            times[c].reserve(std::size_t(perClient));
            char buffer[256];
            for (int i = 0; i < perClient; ++i) {
                const auto start = std::chrono::steady_clock::now();
                if (::send(clients[c], message.data(), message.size(), MSG_NOSIGNAL) != ssize_t(message.size()))
                    return;
                std::size_t back = 0;
                while (back < message.size()) {
                    const ssize_t got = ::recv(clients[c], buffer, sizeof buffer, 0);
                    if (got <= 0) return;
                    back += std::size_t(got);
                }
                times[c].push_back(
                    std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
            }
        });
    for (auto& thread : threads) thread.join();
    std::vector<double> all;
    for (const auto& t : times) all.insert(all.end(), t.begin(), t.end());
    return all;
}

template <class Server>
void runEcho(benchmark::State& state, Server& server) {
    const std::uint16_t port = server.start();
    if (port == 0) {
        state.SkipWithError("cannot listen");
        return;
    }
    std::vector<int> clients;
    for (int i = 0; i < state.range(0); ++i) clients.push_back(connectTo(port));
    roundTrips(clients, 20);  // connections accepted and warm

    std::vector<double> all;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto times = roundTrips(clients, roundTripsPerClient);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        all.insert(all.end(), times.begin(), times.end());
    }
    for (int fd : clients) ::close(fd);
    server.stop();

    std::sort(all.begin(), all.end());
    state.counters["messages_per_s"] = benchmark::Counter(double(all.size()) / seconds);
    state.counters["p99_us"] = all.empty() ? 0.0 : all[std::min(all.size() - 1, all.size() * 99 / 100)];
    state.SetItemsProcessed(std::int64_t(all.size()));
}

void AsyncSocketEcho(benchmark::State& state) {
    auto server = std::make_shared<AsyncEchoServer>(false);
    runEcho(state, *server);
}

void AsyncSocketEchoOwnQueue(benchmark::State& state) {
    auto server = std::make_shared<AsyncEchoServer>(true);
    runEcho(state, *server);
}

void BlockingEcho(benchmark::State& state) {
    BlockingEchoServer server;
    runEcho(state, server);
}

BENCHMARK(AsyncSocketEcho)->Arg(1)->Arg(16)->Arg(128)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(AsyncSocketEchoOwnQueue)->Arg(1)->Arg(16)->Arg(128)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BlockingEcho)->Arg(1)->Arg(16)->Arg(128)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
