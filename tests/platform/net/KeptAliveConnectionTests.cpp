// A kept-alive connection on which the server wrote something nobody asked for while it was
// idle: what it wrote must never be read as the next request's answer.

#include <atomic>
#include <future>
#include <memory>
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

#include "platform/dispatch/DispatchQueue.h"
#include "platform/net/NSURLConnection.h"
#include "platform/net/NSURLError.h"
#include "tests/support/LoopbackListener.h"
#include "tests/support/RunLoopTesting.h"

namespace {

// An HTTP/1.1 server on 127.0.0.1 that keeps its connections open. It answers the first request
// with the reply it was given and every later one with "answer N" (N counting requests across
// connections); when told, it writes the extra bytes on the first connection, unasked.
class UnaskedBytesServer {
public:
    UnaskedBytesServer(std::string firstReply, std::string unasked) : firstReply_(std::move(firstReply)), unasked_(std::move(unasked)) {
        const LoopbackListener listener = listenOnLoopback(8);
        listener_ = listener.descriptor;
        port_ = listener.port;
        if (::pipe2(wake_, O_CLOEXEC) != 0) wake_[0] = wake_[1] = -1;
        thread_ = std::thread([this] { serve(); });
    }
    ~UnaskedBytesServer() {
        const char stop = 's';
        (void)!::write(wake_[1], &stop, 1);
        thread_.join();
        ::close(listener_);
        ::close(wake_[0]);
        ::close(wake_[1]);
    }

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/api/Bridge"; }
    // Returns once the bytes are written on the first connection.
    void sendUnasked() {
        const char send = 'u';
        (void)!::write(wake_[1], &send, 1);
        unaskedSent_.get_future().wait();
    }
    // Read on the test's thread once the server has answered: the server's thread writes them
    // before it answers.
    int connectionsAccepted() const { return accepted_; }
    int requestsRead() const { return requests_; }

private:
    struct Client {
        int socket;
        std::string unread;
    };

    void serve() {
        std::vector<Client> clients;
        for (;;) {
            std::vector<pollfd> watched{{wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
            for (const Client& client : clients) watched.push_back({client.socket, POLLIN, 0});
            if (::poll(watched.data(), watched.size(), -1) < 0) continue;
            if (watched[0].revents) {
                char what = 0;
                (void)!::read(wake_[0], &what, 1);
                if (what == 's') break;
                if (!clients.empty()) sendAll(clients.front().socket, unasked_);
                unaskedSent_.set_value();
            }
            if (watched[1].revents) {
                clients.push_back({::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC), {}});
                ++accepted_;
            }
            for (std::size_t i = 0; i < clients.size(); ++i) {
                if (!watched[i + 2].revents) continue;
                char buffer[4096];
                const ssize_t got = ::recv(clients[i].socket, buffer, sizeof buffer, 0);
                if (got <= 0) {
                    // Kept in place, closed (poll passes over it), so that the first stays first.
                    ::close(clients[i].socket);
                    clients[i].socket = -1;
                    continue;
                }
                clients[i].unread.append(buffer, std::size_t(got));
                answerWholeRequests(clients[i]);
            }
        }
        for (const Client& client : clients)
            if (client.socket >= 0) ::close(client.socket);
    }

    void answerWholeRequests(Client& client) {
        for (;;) {
            const std::size_t headerEnd = client.unread.find("\r\n\r\n");
            if (headerEnd == std::string::npos) return;
            std::size_t bodyLength = 0;
            const std::size_t field = client.unread.find("Content-Length: ");
            if (field != std::string::npos && field < headerEnd) bodyLength = std::stoul(client.unread.substr(field + 16));
            if (client.unread.size() < headerEnd + 4 + bodyLength) return;
            client.unread.erase(0, headerEnd + 4 + bodyLength);
            const int number = ++requests_;
            const std::string answer = "answer " + std::to_string(number);
            sendAll(client.socket, number == 1 ? firstReply_
                                               : "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(answer.size()) +
                                                     "\r\nContent-Type: text/plain\r\n\r\n" + answer);
        }
    }

    static void sendAll(int socket, const std::string& bytes) {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += std::size_t(n);
        }
    }

    std::string firstReply_;
    std::string unasked_;
    int listener_ = -1;
    int port_ = 0;
    int wake_[2] = {-1, -1};
    std::promise<void> unaskedSent_;
    std::atomic<int> accepted_{0};
    std::atomic<int> requests_{0};
    std::thread thread_;
};

struct CallOutcome {
    bool completed = false;
    std::string body;
    std::optional<NSError> error;
};

// A bridge call: a POST, which is never sent twice by itself.
std::shared_ptr<CallOutcome> postCall(const std::string& url, const std::string& body) {
    NSURLRequest request(*NSURL::URLWithString(url), 10);
    request.setHTTPMethod("POST");
    request.setValue("application/json; charset=utf-8", "Content-Type");
    request.setHTTPBody(Bytes(body.begin(), body.end()));
    auto outcome = std::make_shared<CallOutcome>();
    NSURLConnection::sendAsynchronousRequest(request, DispatchQueue::main(),
                                             [outcome](const NSURLResponsePtr&, const Bytes& data, const std::optional<NSError>& error) {
                                                 outcome->completed = true;
                                                 outcome->body.assign(data.begin(), data.end());
                                                 outcome->error = error;
                                             });
    return outcome;
}

std::string jsonReply(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\nContent-Type: application/json\r\n\r\n" + body;
}

TEST(KeptAliveConnection, BytesThatCameUnaskedWhileItWasIdleAreNeverTheNextAnswer) {
    const std::string logOnAnswer = jsonReply(R"({"Rows":[1]})");
    struct Case {
        const char* name;
        std::string firstReply;
        std::string unasked;
        std::string firstBody;
        int connections;  // the second call goes out on a fresh one, or on the first when it is clean
    };
    const std::vector<Case> cases = {
        {"a second reply nobody asked for", logOnAnswer, jsonReply(R"({"Success":false,"Message":"stale!"})"), "{\"Rows\":[1]}", 2},
        {"the rest of a body longer than its Content-Length",
         "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Type: text/plain\r\n\r\nfirst", " and the rest of it\r\n\r\n", "first", 2},
        {"nothing: the connection is reused", logOnAnswer, "", "{\"Rows\":[1]}", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UnaskedBytesServer server(c.firstReply, c.unasked);
        const auto logOn = postCall(server.url(), R"({"Method":"GetToken"})");
        ASSERT_TRUE(runUntil([&] { return logOn->completed; }));
        EXPECT_FALSE(logOn->error);
        EXPECT_EQ(logOn->body, c.firstBody);

        // The connection is idle now, back with libcurl; the server writes on it.
        server.sendUnasked();
        const auto next = postCall(server.url(), R"({"Method":"GetAppToken"})");
        ASSERT_TRUE(runUntil([&] { return next->completed; }));
        EXPECT_FALSE(next->error) << next->error->localizedDescription();
        EXPECT_EQ(next->body, "answer 2");
        EXPECT_EQ(server.requestsRead(), 2) << "each call sent once";
        EXPECT_EQ(server.connectionsAccepted(), c.connections);
    }
}

}  // namespace
