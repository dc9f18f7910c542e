#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/dispatch/RunLoop.h"
#include "platform/net/NSURLConnection.h"
#include "platform/net/NSURLProtocol.h"
#include "platform/net/NetworkThread.h"
#include "tests/support/LoopbackListener.h"
#include "tests/support/RunLoopTesting.h"

namespace {

// An HTTP server on 127.0.0.1 for one request, which it answers only when told to.
class HeldReplyServer {
public:
    // The socket is listening and received_ is taken before the thread starts, so url() and
    // hasRequest() can be used as soon as the constructor returns. The lambda is mutable because
    // serve() takes its future by non-const reference.
    HeldReplyServer() {
        const LoopbackListener listener = listenOnLoopback(1);
        listener_ = listener.descriptor;
        port_ = listener.port;
        received_ = receivedPromise_.get_future();
        thread_ = std::thread([this, answer = answerPromise_.get_future()]() mutable { serve(answer); });
    }
    // The order matters: serve() may be blocked on the answer, so joining before answer() would
    // hang, and the listener is closed only once the thread can no longer use it. If no client
    // ever connected, the join lasts until the poll in serve() gives up.
    ~HeldReplyServer() {
        answer();
        thread_.join();
        ::close(listener_);
    }

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/held"; }
    // A wait of zero seconds only looks at the future, so a test can go on running the loop
    // between looks.
    bool hasRequest() const { return received_.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }
    // Called by tests and again by the destructor; setting a promise twice throws, hence the flag.
    // The server thread never touches answered_, so it needs no lock as long as one thread owns
    // the server.
    void answer() {
        if (!answered_) answerPromise_.set_value();
        answered_ = true;
    }

private:
    void serve(std::future<void>& answer) {
        pollfd waiting{listener_, POLLIN, 0};
        // Bounds the wait for a client, so that a load that never connects cannot block the
        // destructor's join for good. The ceiling is multiplied by 1000 because poll counts in
        // milliseconds.
        if (::poll(&waiting, 1, int(waitCeiling() * 1000)) != 1) return;
        const int client = ::accept(listener_, nullptr, nullptr);
        std::string request;
        char buffer[1024];
        // The request may arrive in several pieces, so the blank line that ends the headers is
        // sought in all the text gathered so far, not in the latest piece.
        while (request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t n = ::read(client, buffer, sizeof buffer);
            if (n <= 0) break;
            request.append(buffer, std::size_t(n));
        }
        receivedPromise_.set_value();
        answer.wait();
        const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
        // The client may have gone (cancelled): no signal for that.
        (void)!::send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
        ::close(client);
    }

    int listener_ = -1;
    int port_ = 0;
    std::promise<void> receivedPromise_;
    std::future<void> received_;
    std::promise<void> answerPromise_;
    bool answered_ = false;
    std::thread thread_;
};

// A port of 127.0.0.1 that was bound a moment ago and is not listened on.
int portNobodyListensOn() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port is left at zero, which asks the system to choose a free one; getsockname then reads
    // the choice back in network byte order.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), length);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// The completed flag tells a handler that ran with an empty body and no error from one that never
// ran.
struct Outcome {
    bool completed = false;
    std::string body;
    std::optional<NSError> error;
};

// Shared with the handler: a failed test may leave it to run later.
NSURLConnection::CompletionHandler recordInto(const std::shared_ptr<Outcome>& outcome) {
    return [outcome](const NSURLResponsePtr&, const Bytes& data, const std::optional<NSError>& error) {
        outcome->completed = true;
        outcome->body.assign(data.begin(), data.end());
        outcome->error = error;
    };
}

TEST(URLLoadInFlight, AWholeRequestKeepsTheMainLoopBusyUntilItsCompletionHasRun) {
    RunLoop& loop = RunLoop::main();
    ASSERT_TRUE(runUntilIdle());
    HeldReplyServer server;
    auto outcome = std::make_shared<Outcome>();
    NSURLConnection::sendAsynchronousRequest(NSURLRequest(*NSURL::URLWithString(server.url())), DispatchQueue::main(),
                                             recordInto(outcome));
    ASSERT_TRUE(runUntil([&] { return server.hasRequest(); }));
    // The server has the request but holds its reply, so the load is certainly under way and
    // cannot have ended.
    EXPECT_EQ(loop.busyReason(), "1 URL load in flight");

    server.answer();
    // Going idle with the outcome filled in shows that the count covers the queued completion, not
    // just the network transfer.
    ASSERT_TRUE(runUntilIdle());
    EXPECT_TRUE(outcome->completed);
    EXPECT_EQ(outcome->body, "ok");
    EXPECT_FALSE(outcome->error);
}

// A URL protocol of the program's own that answers from a thread of its own when let go.
class LaterProtocol : public NSURLProtocol {
public:
    using NSURLProtocol::NSURLProtocol;
    static bool canInitWithRequest(const NSURLRequest& request) { return request.URL().scheme() == "later"; }
    static NSURLRequest canonicalRequestForRequest(const NSURLRequest& request) { return request; }
    // Static because the loading code creates the protocol object, which leaves the test no
    // instance to hand a future to. It must be set before the load starts, since startLoading()
    // copies it.
    static inline std::shared_future<void> go;

    void startLoading() override {
        // The thread's own reference keeps the protocol alive until both client calls are made, as
        // nothing joins the detached thread.
        auto self = std::static_pointer_cast<LaterProtocol>(shared_from_this());
        std::thread([self, wait = go]() mutable {
            wait.wait();
            self->client().URLProtocolDidLoadData(*self, Bytes{'l', 'a', 't', 'e', 'r'});
            self->client().URLProtocolDidFinishLoading(*self);
        }).detach();
    }
    void stopLoading() override {}
};

TEST(URLLoadInFlight, AProtocolThatAnswersFromAnotherThreadKeepsTheLoopBusyUntilTheAnswerHasRun) {
    RunLoop& loop = RunLoop::main();
    ASSERT_TRUE(runUntilIdle());
    std::promise<void> go;
    LaterProtocol::go = go.get_future().share();
    NSURLProtocol::registerClass(NSURLProtocol::classOf<LaterProtocol>("later"));
    auto outcome = std::make_shared<Outcome>();
    NSURLConnection::sendAsynchronousRequest(NSURLRequest(*NSURL::URLWithString("later://answer")), DispatchQueue::main(),
                                             recordInto(outcome));
    // From here on the checks are EXPECT, not ASSERT: an early return would skip unregistering the
    // class, and later tests would still find it.
    EXPECT_TRUE(runUntil([&] { return loop.busyReason() == "1 URL load in flight"; }));

    go.set_value();
    EXPECT_TRUE(runUntilIdle());
    EXPECT_TRUE(outcome->completed);
    EXPECT_EQ(outcome->body, "later");
    NSURLProtocol::unregisterClass("later");
}

// A load that ends with no reply, or whose delegate is told nothing more, ends its count too.
TEST(URLLoadInFlight, ALoadRefusedOrCancelledLetsTheLoopGoIdle) {
    RunLoop& loop = RunLoop::main();
    ASSERT_TRUE(runUntilIdle());

    auto refused = std::make_shared<Outcome>();
    NSURLConnection::sendAsynchronousRequest(
        NSURLRequest(*NSURL::URLWithString("http://127.0.0.1:" + std::to_string(portNobodyListensOn()) + "/")),
        DispatchQueue::main(), recordInto(refused));
    EXPECT_TRUE(runUntilIdle());
    EXPECT_TRUE(refused->completed);
    EXPECT_TRUE(refused->error);

    // Cancelled once the server has the request.
    HeldReplyServer server;
    // Both closures share this one slot: the first stores the connection in it on the network
    // thread, and the second reads it there to cancel.
    auto connection = std::make_shared<NSURLConnectionPtr>();
    auto request = NSURLRequest(*NSURL::URLWithString(server.url()));
    NetworkThread::shared().perform([connection, request] {
        *connection = NSURLConnection::connectionWithRequest(request, nullptr);
        (*connection)->start();
    });
    ASSERT_TRUE(runUntil([&] { return server.hasRequest(); }));
    EXPECT_EQ(loop.busyReason(), "1 URL load in flight");
    NetworkThread::shared().perform([connection] { (*connection)->cancel(); });
    // The server is still holding its reply, so only the cancel can have ended the load.
    EXPECT_TRUE(runUntilIdle());
}

}  // namespace
