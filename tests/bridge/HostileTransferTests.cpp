// A bridge call whose reply is broken on the wire, or whose saved address cannot be one: the
// alert says what went wrong in one sentence, never the loading layer's name for it.

#include <atomic>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/bridge/BridgeTesting.h"
#include "tests/support/LoopbackListener.h"

namespace {

// A server on 127.0.0.1 that reads each request and sends the same bytes back, whatever they
// are, then closes the connection.
class RawReplyServer {
public:
    explicit RawReplyServer(std::string reply) : reply_(std::move(reply)) {
        const LoopbackListener listener = listenOnLoopback(8);
        listener_ = listener.descriptor;
        port_ = listener.port;
        if (::pipe2(stop_, O_CLOEXEC) != 0) stop_[0] = stop_[1] = -1;
        thread_ = std::thread([this] { serve(); });
    }
    ~RawReplyServer() {
        (void)!::write(stop_[1], "s", 1);
        thread_.join();
        ::close(listener_);
        ::close(stop_[0]);
        ::close(stop_[1]);
    }
    int port() const { return port_; }

private:
    void serve() {
        for (;;) {
            pollfd watched[2] = {{stop_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
            if (::poll(watched, 2, -1) < 0) continue;
            if (watched[0].revents) return;
            const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            std::string request;
            char buffer[4096];
            std::size_t end = std::string::npos;
            while (end == std::string::npos || request.size() < end) {
                const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
                if (got <= 0) break;
                request.append(buffer, std::size_t(got));
                const std::size_t headerEnd = request.find("\r\n\r\n");
                const std::size_t field = request.find("Content-Length: ");
                if (headerEnd != std::string::npos && field != std::string::npos)
                    end = headerEnd + 4 + std::stoul(request.substr(field + 16));
            }
            for (std::size_t sent = 0; sent < reply_.size();) {
                const ssize_t n = ::send(client, reply_.data() + sent, reply_.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) break;
                sent += std::size_t(n);
            }
            ::close(client);
        }
    }

    std::string reply_;
    int listener_ = -1;
    int port_ = 0;
    int stop_[2] = {-1, -1};
    std::thread thread_;
};

std::string headerOfMany(std::size_t lines) {
    std::string header = "HTTP/1.1 200 OK\r\n";
    for (std::size_t i = 0; i < lines; ++i) header += "X-Filler-" + std::to_string(i) + ": " + std::string(20, 'f') + "\r\n";
    return header + "Content-Length: 2\r\n\r\n{}";
}

const char* const notHTTP = "The server's answer is not an HTTP reply: check that the address and port are the bridge's.";
const char* const malformed = "The server's reply is malformed and could not be read.";
const char* const tooLarge = "The server's reply is too large to be read.";
const char* const badPort = "The saved port is not a whole number from 1 to 65535.";

TEST_F(BridgeCallerTest, AReplyBrokenOnTheWireOrASavedPortThatCannotBeOneIsToldInThePersonsWords) {
    struct Case {
        const char* name;
        std::string reply;  // what the server sends; none: the port below is saved instead of its
        std::optional<std::int64_t> port;
        const char* alert;
    };
    const std::vector<Case> cases = {
        {"not HTTP at all", "Hello, this is a mail server speaking.\r\n\r\n", 0, notHTTP},
        {"binary bytes", std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11) + std::string(200, '\x7f'), 0, notHTTP},
        {"a header line of 300 KB", "HTTP/1.1 200 OK\r\nX-Big: " + std::string(300 * 1024, 'a') + "\r\nContent-Length: 2\r\n\r\n{}",
         0, tooLarge},
        {"a header of 300 KB in many lines", headerOfMany(12000), 0, tooLarge},
        {"a Content-Length that is no number", "HTTP/1.1 200 OK\r\nContent-Length: twelve\r\n\r\n{}", 0, malformed},
        {"a negative Content-Length", "HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\n{}", 0, malformed},
        {"gzip that is not gzip",
         "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Encoding: gzip\r\nContent-Length: 10\r\n\r\n0123456789",
         0, "The server's compressed reply is damaged and could not be unpacked."},
        // A port saved as text reads as none; one saved as 1e20 reads as the largest integer.
        {"a saved port of text", "", std::nullopt, badPort},
        {"a saved negative port", "", -5, badPort},
        {"a saved port of 1e20", "", std::numeric_limits<std::int64_t>::max(), badPort},
        {"a saved port of 70000", "", 70000, badPort},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageHelper::recorder().clear();
        RawReplyServer server(c.reply);
        auto record = bridgeRecord("127.0.0.1", server.port(), false);
        if (c.reply.empty()) record->setPort(c.port);
        BridgeCaller::setBridgeUrl(record);
        auto screen = std::make_shared<CountingScreen>();
        BridgeCaller::InvokeSingle(std::string("session-token"), "Dornvale.Bridge.MySql.Table, Dornvale.Bridge.MySql", "List",
                                   std::make_shared<Array>(), ReplyNeed::nothing(), screen, [](const BridgeResponsePtr&) {}, 0, false);
        ASSERT_TRUE(runUntil([&] { return screen->completed > 0; }));
        const BridgeResponsePtr response = screen->last();
        ASSERT_TRUE(response->error);
        EXPECT_EQ(response->error->localizedDescription(), c.alert);
        EXPECT_EQ(response->error->domain(), "NSURLErrorDomain") << "the code stays for the log";
    }
}

}  // namespace
