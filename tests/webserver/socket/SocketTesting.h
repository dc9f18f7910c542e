#pragma once

// What the socket tests share: a delegate that records what it is told on the main queue, a
// listening socket with such a delegate, and a plain blocking client socket for the other end.

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/RunLoopTesting.h"
#include "tests/support/Sanitizer.h"
#include "webserver/socket/AsyncSocket.h"

struct SocketEvent {
    // "accept", "connect" (host in data, port in length), "read", "partialRead", "write",
    // "partialWrite", "secure", "readStreamClosed", "disconnect"
    std::string what;
    long tag = 0;
    std::string data;
    std::size_t length = 0;
    std::optional<NSError> error;
};

// Runs on the main queue; tests read it between runUntil calls.
class Recorder : public AsyncSocketDelegate {
public:
    std::vector<SocketEvent> events;
    std::vector<AsyncSocketPtr> accepted;
    bool keepsAccepted = true;
    // Answers to the time-out questions, one per question (0 when none is left), and the
    // elapsed times asked with.
    std::deque<double> readExtensions;
    std::deque<double> writeExtensions;
    std::vector<double> readElapsed;
    std::vector<double> writeElapsed;
    std::function<void(AsyncSocket&, const std::string&, long)> onRead;
    std::function<void(AsyncSocket&, long)> onWrite;

    int count(const std::string& what) const;
    std::vector<SocketEvent> named(const std::string& what) const;
    std::string readData() const;  // every completed read, joined

    void socketDidAcceptNewSocket(AsyncSocket& sock, const AsyncSocketPtr& newSocket) override;
    void socketDidConnectToHost(AsyncSocket& sock, const std::string& host, std::uint16_t port) override;
    void socketDidReadData(AsyncSocket& sock, std::span<const std::uint8_t> data, long tag) override;
    void socketDidReadPartialDataOfLength(AsyncSocket& sock, std::size_t partialLength, long tag) override;
    double socketShouldTimeoutReadWithTag(AsyncSocket& sock, long tag, double elapsed, std::size_t bytesDone) override;
    void socketDidWriteDataWithTag(AsyncSocket& sock, long tag) override;
    void socketDidWritePartialDataOfLength(AsyncSocket& sock, std::size_t partialLength, long tag) override;
    double socketShouldTimeoutWriteWithTag(AsyncSocket& sock, long tag, double elapsed, std::size_t bytesDone) override;
    void socketDidSecure(AsyncSocket& sock) override;
    void socketDidCloseReadStream(AsyncSocket& sock) override;
    void socketDidDisconnect(AsyncSocket& sock, const std::optional<NSError>& error) override;
};

// A listening socket whose delegate queue is the main queue.
struct Listener {
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    AsyncSocketPtr socket = AsyncSocket::initWithDelegate(recorder, DispatchQueue::main());
    std::uint16_t port = 0;

    // Listens on the interface (nullopt: everywhere) and a port of the system's choosing.
    bool listen(const std::optional<std::string>& interface = "localhost");
};

// One accepted connection and the client at the other end.
struct Connection {
    Listener listener;
    AsyncSocketPtr server;
    int client = -1;

    explicit Connection(const std::string& host = "127.0.0.1");
    ~Connection();
    Recorder& recorder() { return *listener.recorder; }
};

// Client side: plain blocking sockets. -1 when the connection fails.
int connectTo(const std::string& host, std::uint16_t port);
void sendAll(int fd, const std::string& text);
// Exactly n bytes, running the main loop while they are on their way; fewer when the stream
// ends or the time runs out.
std::string receive(int fd, std::size_t n, double timeoutSeconds = waitCeiling());
// True once the peer has closed its end (a read gives 0 or a reset).
bool receivesEndOfStream(int fd, double timeoutSeconds = waitCeiling());
bool hasIPv6Loopback();
// Lets the socket and main queues settle: what was going to happen in that time has happened.
void settle(double seconds = 0.05);
int openDescriptorCount();

Bytes bytesOf(const std::string& text);
