/*
 * Relays TCP connections to the upstream server and can cut a reused one at its next request. The
 * constructor opens a listener and starts the acceptor thread, which gives each client a relay
 * thread with its own upstream connection. A relay holds back client bytes until
 * firstRequestLength finds a whole request, while answers pass on as they come. The threads share
 * the atomic counters and the dropping flag, and one byte in the stop pipe ends them all.
 */
#include "tests/support/fakebridge/ReusedConnectionDropper.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string_view>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Returns a descriptor the caller must close, or -1 when the connection fails.
int connectTo(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
    if (fd >= 0) close(fd);
    return -1;
}

// send may take only part of the bytes, so the rest is offered again. MSG_NOSIGNAL makes a closed
// peer a plain failure instead of a SIGPIPE that could end the process.
bool sendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t sent = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0) return false;
        bytes.remove_prefix(std::size_t(sent));
    }
    return true;
}

// The length of the first whole request at the start of the bytes; none while it is not all
// there yet.
std::optional<std::size_t> firstRequestLength(std::string_view bytes) {
    const std::size_t headerEnd = bytes.find("\r\n\r\n");
    if (headerEnd == std::string_view::npos) return std::nullopt;
    std::string header(bytes.substr(0, headerEnd));
    // Header names are case-insensitive. Only the copy is lowered; the bytes passed on keep their
    // spelling.
    std::transform(header.begin(), header.end(), header.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    const std::size_t bodyStart = headerEnd + 4;
    if (header.find("\r\ntransfer-encoding: chunked") != std::string::npos) {
        // The search starts two bytes early so that the line break ending the headers can also be
        // the one before the "0" of an empty body. The 7 added below is the length of the pattern.
        const std::size_t end = bytes.find("\r\n0\r\n\r\n", bodyStart - 2);
        if (end == std::string_view::npos) return std::nullopt;
        return end + 7;
    }
    // Without a Content-Length the request ends with its headers. With the blank line found at 100
    // and a length of 20, the body starts at 104 and the request is 124 bytes long.
    std::size_t length = 0;
    if (const std::size_t field = header.find("\r\ncontent-length:"); field != std::string::npos)
        length = std::size_t(std::strtoull(header.c_str() + field + 17, nullptr, 10));
    if (bytes.size() < bodyStart + length) return std::nullopt;
    return bodyStart + length;
}

}  // namespace

ReusedConnectionDropper::ReusedConnectionDropper(int upstreamPort) : upstreamPort_(upstreamPort) {
    if (pipe2(stopPipe_, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // The port in the address is still 0, so bind picks a free one and getsockname reads it back.
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, 16) != 0 || getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        throw std::runtime_error("the relay cannot listen");
    port_ = ntohs(address.sin_port);
    // Started last, because the thread uses the listener and the stop pipe at once.
    acceptor_ = std::thread([this] { acceptConnections(); });
}

ReusedConnectionDropper::~ReusedConnectionDropper() {
    // Nobody reads this byte, so the pipe stays readable and wakes every thread that polls it,
    // however many there are.
    const char stop = 0;
    [[maybe_unused]] const ssize_t written = write(stopPipe_[1], &stop, 1);
    // The acceptor adds to relays_, so it must have ended before that list is walked. The
    // descriptors are closed only after the joins, as the threads poll them until then.
    acceptor_.join();
    for (auto& thread : relays_) thread.join();
    close(listener_);
    close(stopPipe_[0]);
    close(stopPipe_[1]);
}

void ReusedConnectionDropper::acceptConnections() {
    for (;;) {
        pollfd watched[2] = {{listener_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
        if (poll(watched, 2, -1) < 0) continue;
        if (watched[1].revents) return;
        const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        ++accepted_;
        relays_.emplace_back([this, client] { relay(client); });
    }
}

void ReusedConnectionDropper::relay(int client) {
    const int upstream = connectTo(upstreamPort_);
    std::string unread;  // from the client, not yet a whole request
    int requests = 0;
    char buffer[64 * 1024];
    // With no upstream connection the loop is skipped and the client is simply closed.
    while (upstream >= 0) {
        pollfd watched[3] = {{client, POLLIN, 0}, {upstream, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
        if (poll(watched, 3, -1) < 0) continue;
        if (watched[2].revents) break;
        if (watched[1].revents) {
            const ssize_t got = recv(upstream, buffer, sizeof buffer, 0);
            if (got <= 0 || !sendAll(client, std::string_view(buffer, std::size_t(got)))) break;
        }
        if (watched[0].revents) {
            const ssize_t got = recv(client, buffer, sizeof buffer, 0);
            if (got <= 0) break;
            unread.append(buffer, std::size_t(got));
            bool closing = false;
            // One read can bring several requests or just part of one; a remainder stays in unread
            // for the next round.
            while (const auto length = firstRequestLength(unread)) {
                ++seen_;
                // The first request on a connection always passes, even while dropping. Requests
                // are counted with dropping off too, so switching it on cuts an older connection
                // at its next request.
                if (++requests > 1 && dropping_) {
                    ++dropped_;
                    closing = true;
                    break;
                }
                if (!sendAll(upstream, std::string_view(unread).substr(0, *length))) {
                    closing = true;
                    break;
                }
                unread.erase(0, *length);
            }
            // The breaks above leave only the inner loop; this one ends the relay.
            if (closing) break;
        }
    }
    if (upstream >= 0) close(upstream);
    close(client);
}
