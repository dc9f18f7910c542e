/*
 * Gives the socket tests both ends of a loopback connection and a record of what the socket under
 * test reports. Delegate callbacks append to one event list in the order they arrive, and tests
 * look at that list between turns of the main loop. The plain client descriptors block, so the
 * receiving helpers first poll inside runUntil and call recv only when it has something to return;
 * callbacks keep arriving in the meantime.
 */
#include "tests/webserver/socket/SocketTesting.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tests/support/RunLoopTesting.h"

namespace {

SocketEvent event(std::string what, long tag = 0, std::string data = {}, std::size_t length = 0,
                  std::optional<NSError> error = std::nullopt) {
    SocketEvent result;
    result.what = std::move(what);
    result.tag = tag;
    result.data = std::move(data);
    result.length = length;
    result.error = std::move(error);
    return result;
}

}  // namespace

int Recorder::count(const std::string& what) const {
    return int(std::count_if(events.begin(), events.end(), [&](const SocketEvent& e) { return e.what == what; }));
}

std::vector<SocketEvent> Recorder::named(const std::string& what) const {
    std::vector<SocketEvent> result;
    for (const auto& e : events)
        if (e.what == what) result.push_back(e);
    return result;
}

std::string Recorder::readData() const {
    std::string result;
    for (const auto& e : events)
        if (e.what == "read") result += e.data;
    return result;
}

void Recorder::socketDidAcceptNewSocket(AsyncSocket&, const AsyncSocketPtr& newSocket) {
    events.push_back(event("accept"));
    // Without keepsAccepted the recorder takes no reference to the new socket, but the event is
    // still recorded.
    if (keepsAccepted) accepted.push_back(newSocket);
}

void Recorder::socketDidConnectToHost(AsyncSocket&, const std::string& host, std::uint16_t port) {
    events.push_back(event("connect", 0, host, port));
}

void Recorder::socketDidReadData(AsyncSocket& sock, std::span<const std::uint8_t> data, long tag) {
    // The event is stored before the hook runs, so a hook that looks at the events finds its own
    // read among them.
    std::string text(data.begin(), data.end());
    events.push_back(event("read", tag, text));
    if (onRead) onRead(sock, text, tag);
}

void Recorder::socketDidReadPartialDataOfLength(AsyncSocket&, std::size_t partialLength, long tag) {
    events.push_back(event("partialRead", tag, {}, partialLength));
}

double Recorder::socketShouldTimeoutReadWithTag(AsyncSocket&, long tag, double elapsed, std::size_t bytesDone) {
    events.push_back(event("readTimeout", tag, {}, bytesDone));
    readElapsed.push_back(elapsed);
    // With readExtensions holding only 0.5, the first question is answered 0.5 and later ones 0.
    // The elapsed time is noted either way, so readElapsed has one entry per question.
    if (readExtensions.empty()) return 0;
    const double answer = readExtensions.front();
    readExtensions.pop_front();
    return answer;
}

void Recorder::socketDidWriteDataWithTag(AsyncSocket& sock, long tag) {
    events.push_back(event("write", tag));
    if (onWrite) onWrite(sock, tag);
}

void Recorder::socketDidWritePartialDataOfLength(AsyncSocket&, std::size_t partialLength, long tag) {
    events.push_back(event("partialWrite", tag, {}, partialLength));
}

double Recorder::socketShouldTimeoutWriteWithTag(AsyncSocket&, long tag, double elapsed, std::size_t bytesDone) {
    events.push_back(event("writeTimeout", tag, {}, bytesDone));
    writeElapsed.push_back(elapsed);
    if (writeExtensions.empty()) return 0;
    const double answer = writeExtensions.front();
    writeExtensions.pop_front();
    return answer;
}

void Recorder::socketDidSecure(AsyncSocket&) { events.push_back(event("secure")); }

void Recorder::socketDidCloseReadStream(AsyncSocket&) { events.push_back(event("readStreamClosed")); }

void Recorder::socketDidDisconnect(AsyncSocket&, const std::optional<NSError>& error) {
    events.push_back(event("disconnect", 0, {}, 0, error));
}

bool Listener::listen(const std::optional<std::string>& interface) {
    // Port 0 lets the system pick a free port, so listeners do not collide; the number has to be
    // read back before a client can connect.
    if (!socket->acceptOnInterface(interface, 0)) return false;
    port = socket->localPort();
    return port != 0;
}

Connection::Connection(const std::string& host) {
    listener.listen(host == "::1" ? "::1" : "127.0.0.1");
    // The kernel completes this connect from the listen backlog, so it can return before the
    // accept callback has run. The loop below lets that callback through.
    client = connectTo(host, listener.port);
    EXPECT_TRUE(runUntil([&] { return !listener.recorder->accepted.empty(); })) << "the listener never accepted";
    if (!listener.recorder->accepted.empty()) server = listener.recorder->accepted.front();
}

Connection::~Connection() {
    // A test that closes the client itself sets it to -1, which keeps a descriptor number that may
    // be in use again from being closed here.
    if (client != -1) ::close(client);
    if (server) server->synchronouslySetDelegate({});
    listener.socket->synchronouslySetDelegate({});
}

int connectTo(const std::string& host, std::uint16_t port) {
    sockaddr_storage address{};
    socklen_t length;
    int family;
    // Only an IPv6 address contains a colon. The host has to be numeric, as inet_pton looks up no
    // names.
    if (host.find(':') != std::string::npos) {
        auto* address6 = reinterpret_cast<sockaddr_in6*>(&address);
        address6->sin6_family = family = AF_INET6;
        address6->sin6_port = htons(port);
        inet_pton(AF_INET6, host.c_str(), &address6->sin6_addr);
        length = sizeof(sockaddr_in6);
    } else {
        auto* address4 = reinterpret_cast<sockaddr_in*>(&address);
        address4->sin_family = family = AF_INET;
        address4->sin_port = htons(port);
        inet_pton(AF_INET, host.c_str(), &address4->sin_addr);
        length = sizeof(sockaddr_in);
    }
    const int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd == -1) return -1;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), length) != 0) {
        ::close(fd);
        return -1;
    }
    // Small sends leave at once instead of waiting for earlier data to be acknowledged.
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return fd;
}

void sendAll(int fd, const std::string& text) {
    std::size_t sent = 0;
    while (sent < text.size()) {
        // One send may take only part of the text, hence the loop. With MSG_NOSIGNAL a peer that
        // has gone gives an error here and not a SIGPIPE that ends the test program.
        const ssize_t n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += std::size_t(n);
    }
}

namespace {

bool readable(int fd) {
    // A time-out of 0 makes this a mere look. Hang-ups and errors count as readable too, since
    // poll reports them unasked, and recv then returns at once.
    pollfd descriptor{fd, POLLIN, 0};
    return poll(&descriptor, 1, 0) > 0;
}

}  // namespace

std::string receive(int fd, std::size_t n, double timeoutSeconds) {
    std::string result;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    while (result.size() < n) {
        // The deadline covers the whole call: with 2 seconds allowed and a first piece after 1.5,
        // the next wait gets 0.5.
        const double left = std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0 || !runUntil([&] { return readable(fd); }, left)) break;
        char buffer[65536];
        // Asks for no more than is missing, so later bytes stay in the kernel for the next call.
        // For n = 70000, a full first buffer of 65536 leaves 4464 to ask for.
        const ssize_t got = ::recv(fd, buffer, std::min(sizeof buffer, n - result.size()), 0);
        if (got <= 0) break;
        result.append(buffer, std::size_t(got));
    }
    return result;
}

bool receivesEndOfStream(int fd, double timeoutSeconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    for (;;) {
        const double left = std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0 || !runUntil([&] { return readable(fd); }, left)) return false;
        char buffer[4096];
        // Data still ahead of the end is read and dropped, so a test that wants it must call
        // receive first.
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got == 0 || (got < 0 && errno == ECONNRESET)) return true;
        if (got < 0) return false;
    }
}

void settle(double seconds) {
    bool done = false;
    DispatchQueue::main()->after(seconds, [&] { done = true; });
    EXPECT_TRUE(runUntil([&] { return done; })) << "the delay never passed";
}

bool hasIPv6Loopback() {
    const int fd = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd == -1) return false;
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_loopback;
    // Creating an IPv6 socket can succeed where the loopback interface has no IPv6 address; only
    // the bind shows whether ::1 can be used.
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

int openDescriptorCount() {
    int count = 0;
    // The listing's own open directory is among the entries, so compare two counts and do not rely
    // on one alone.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }
