/*
 * Drives the process-wide Listener over real sockets: posts to "/buildstatus" must reach the
 * registered handler and be answered "Received", and other requests get files or errors. Handlers
 * run on a connection's queue and pass the text to the main queue, so the tests run the main loop
 * until the updates arrive. Since the tests share one Listener, ListenerTest stops it and drops
 * the handler after each of them. Its first-use port can only be seen in a new process, which one
 * test starts from this same program. The last test uses BuildHTTPConnection with an ordinary
 * server instead.
 */
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/NSException.h"
#include "platform/foundation/NSUserDefaults.h"
#include "tests/platform/foundation/FreshHome.h"
#include "tests/support/RunLoopTesting.h"
#include "tests/webserver/http/ServerTesting.h"
#include "webserver/listener/BuildHTTPConnection.h"
#include "webserver/listener/Listener.h"

extern char** environ;

namespace {

// Binding to port 0 makes the system choose, and getsockname tells which port it was. The socket
// is closed before the return so that the listener can bind the number itself.
std::uint16_t freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zeroed, so the address means every interface and the port means "choose one".
    sockaddr_in address{};
    address.sin_family = AF_INET;
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    // The port is stored in network byte order; without the conversion, 8080 (0x1F90) would read
    // as 36895 (0x901F) on a little-endian machine.
    return ntohs(address.sin_port);
}

// The length counts bytes and not characters: "Ünïcode ✓" has nine characters but is announced as
// 13. Extra header lines must bring their own line ends.
std::string post(const std::string& path, const std::string& body, const std::string& extra = "") {
    return "POST " + path + " HTTP/1.1\r\nHost: device\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" +
           extra + "\r\n" + body;
}

// What the build's handler does: the text replaces the view's text, on the main queue.
struct BuildView {
    std::string text = "(none)";
    // Changed on the main queue together with text, so a test that has waited for the count there
    // finds the matching text.
    int updates = 0;
    std::string queueOfHandler;

    // The function holds a bare pointer to this view, so the view must outlive its registration
    // and any block still waiting on the main queue.
    RequestHandler::DataReceived handler() {
        return [this](const std::string& received) {
            queueOfHandler = DispatchQueue::currentLabel();
            // The text is captured by value, because the reference may be gone by the time the
            // main queue runs the block.
            DispatchQueue::main()->async([this, received] {
                text = received;
                ++updates;
            });
        };
    }
};

// The Listener is made once per process: a test leaves it stopped, without a handler that
// points into the test's own objects.
class ListenerTest : public FreshHome {
protected:
    // The server stops first, so no request is under way when the handler is replaced. The fresh
    // home goes last, after its user.
    void TearDown() override {
        Listener::singleton().stop();
        Listener::singleton().addRequestHandler("/buildstatus", nullptr);
        FreshHome::TearDown();
    }
};

// Run by the test below in a new process, whose Listener is made here; skipped otherwise.
TEST(ListenerChild, TakesItsPortFromThePreferenceAtFirstUse) {
    // Only the parent test sets this variable. In an ordinary run the Listener may already exist,
    // and its port would say nothing about the preference.
    const char* expected = std::getenv("STELVANE_LISTENER_CHILD_PORT");
    if (!expected) GTEST_SKIP() << "runs only as a child of another test";
    EXPECT_EQ(Listener::singleton().listenerPort(), std::atoi(expected));
}

TEST_F(ListenerTest, TakesItsPortFromThePreferenceAtFirstUse) {
    struct Case {
        std::optional<Value> stored;
        int port;
    };
    // A stored port counts only within the range of real ports: nothing stored, 0 and 70000 (above
    // 65535) all lead to 12345.
    const Case cases[] = {
        {std::nullopt, 12345},
        {Value(23456), 23456},
        {Value(0), 12345},
        {Value(70000), 12345},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.port);
        NSUserDefaults& defaults = NSUserDefaults::standardUserDefaults();
        if (c.stored)
            defaults.setObject(*c.stored, "listenerPort");
        else
            defaults.removeObjectForKey("listenerPort");
        // The child is a separate process and sees only what has been written out.
        ASSERT_TRUE(defaults.synchronize());

        // A process of its own: this one's Listener was made by whichever test ran first.
        std::vector<std::string> environment;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            // The home is left out because the test's own value is added below. The GTEST_
            // settings would reach the child too, where sharding could skip its one test and a
            // report file could replace the parent's.
            if (entry.rfind("STELVANE_HOME=", 0) != 0 && entry.rfind("GTEST_", 0) != 0) environment.push_back(entry);
        }
        environment.push_back("STELVANE_HOME=" + home());
        environment.push_back("STELVANE_LISTENER_CHILD_PORT=" + std::to_string(c.port));
        std::vector<char*> envp;
        // These pointers lead into the strings of environment, so they are taken after its last
        // push_back; later growth could move the strings.
        for (auto& entry : environment) envp.push_back(entry.data());
        envp.push_back(nullptr);
        // This link names the running test program, so the child is the same build wherever it
        // lies.
        std::string program = "/proc/self/exe";
        std::string filter = "--gtest_filter=ListenerChild.TakesItsPortFromThePreferenceAtFirstUse";
        char* argv[] = {program.data(), filter.data(), nullptr};
        pid_t child = 0;
        ASSERT_EQ(::posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, envp.data()), 0);
        int status = 0;
        ::waitpid(child, &status, 0);
        // Both parts are needed: a child killed by a signal has no exit code to trust, and a
        // failed expectation in it gives a code other than 0.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the new process's Listener has another port";
    }
}

TEST_F(ListenerTest, HandsPostedTextToTheHandlerAndAnswersReceived) {
    BuildView view;
    Listener& listener = Listener::singleton();
    listener.addRequestHandler("/buildstatus", view.handler());
    const std::uint16_t port = freePort();
    listener.start(port);
    ASSERT_TRUE(listener.isStarted());

    // Chunked, from curl.
    const std::string reply = runCommand("printf 'Build started\\nCompiling' | curl -s -i " + curlMaxTime() +
                                         " -H 'Transfer-Encoding: chunked' --data-binary @- http://127.0.0.1:" +
                                         std::to_string(port) + "/buildstatus");
    // The status line with its line end is exactly 17 characters long.
    EXPECT_EQ(reply.substr(0, 17), "HTTP/1.1 200 OK\r\n") << reply;
    EXPECT_NE(reply.find("Content-Length: 8\r\n"), std::string::npos) << reply;
    EXPECT_EQ(reply.substr(reply.size() - 8), "Received");
    // The reply does not wait for the main queue, so the update may come after it.
    ASSERT_TRUE(runUntil([&] { return view.updates == 1; }));
    EXPECT_EQ(view.text, "Build started\nCompiling");
    // The handler itself runs on the connection's queue; only its block has moved to the main
    // queue.
    EXPECT_EQ(view.queueOfHandler, "HTTPConnection");

    // Plain length, over IPv6 when there is one, several posts on one connection.
    Client client(port, hasIPv6Loopback() ? "::1" : "127.0.0.1");
    for (const char* text : {"Build succeeded", "Ünïcode ✓"}) {
        ASSERT_TRUE(client.send(post("/buildstatus", text)));
        const auto answer = client.readReply();
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->body, "Received");
    }
    // One update from curl and two from this connection.
    ASSERT_TRUE(runUntil([&] { return view.updates == 3; }));
    EXPECT_EQ(view.text, "Ünïcode ✓");
}

TEST_F(ListenerTest, KeepsThePreviousTextWhenABodyIsNotUTF8OrEmpty) {
    BuildView view;
    // Must exist before the posts, since it gathers messages only while it lives.
    LogCapture log;
    Listener& listener = Listener::singleton();
    listener.addRequestHandler("/buildstatus", view.handler());
    const std::uint16_t port = freePort();
    listener.start(port);
    Client client(port);
    // The three bodies share a connection: neither the invalid nor the empty one may end it, and
    // the sender gets the same answer each time.
    for (const std::string& body : {std::string("good"), std::string("bad \xff\xfe bytes"), std::string()}) {
        ASSERT_TRUE(client.send(post("/buildstatus", body)));
        const auto answer = client.readReply();
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 200);
        EXPECT_EQ(answer->body, "Received");
    }
    // Handed on before each reply: all are on the main queue by now.
    ASSERT_TRUE(runUntilIdle());
    // Only "good" was handed on. A count of 2 or 3 would mean that a body had replaced the text,
    // even by nothing.
    EXPECT_EQ(view.updates, 1);
    EXPECT_EQ(view.text, "good");
    EXPECT_TRUE(log.contains("is not UTF-8 text"));
}

TEST_F(ListenerTest, RefusesWhatNoHandlerTakesAndServesTheWebFolder) {
    BuildView view;
    Listener& listener = Listener::singleton();
    listener.addRequestHandler("/buildstatus", view.handler());
    const std::uint16_t port = freePort();
    listener.start(port);
    struct Case {
        std::string request;
        int status;
        const char* allow;  // of a 405
    };
    // The query is part of what must match, so "/buildstatus?build=1" has no handler and POST is
    // missing from its Allow list. On the exact path POST is listed, yet PUT is refused. A POST
    // without length or chunks gets 400, and a GET there looks for a file and finds none.
    const Case cases[] = {
        {post("/buildstatus?build=1", "text"), 405, "GET, HEAD"},
        {post("/other", "text"), 405, "GET, HEAD"},
        {"POST /buildstatus HTTP/1.1\r\nHost: test\r\n\r\n", 400, nullptr},
        {"PUT /buildstatus HTTP/1.1\r\nHost: test\r\nContent-Length: 4\r\n\r\ntext", 405, "GET, HEAD, POST"},
        {"GET /buildstatus HTTP/1.1\r\nHost: test\r\n\r\n", 404, nullptr},
        {"GET / HTTP/1.1\r\nHost: test\r\n\r\n", 200, nullptr},
    };
    for (const auto& c : cases) {
        // A new connection for each case keeps an error answer from affecting the next request.
        Client client(port);
        ASSERT_TRUE(client.send(c.request));
        const auto answer = client.readReply();
        ASSERT_TRUE(answer) << c.request;
        EXPECT_EQ(answer->status, c.status) << c.request;
        if (c.allow) {
            // A missing header compares unequal, so the absence of Allow fails here too.
            EXPECT_EQ(answer->header("Allow"), c.allow) << c.request;
        }
        if (c.status == 200) {
            EXPECT_NE(answer->body.find("<html"), std::string::npos);
        }
    }
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(view.updates, 0);
}

TEST_F(ListenerTest, ALaterRegistrationReplacesTheEarlierAndCallsItsHandleRequest) {
    struct Counting : RequestHandler {
        using RequestHandler::RequestHandler;
        // Atomic because the test reads the count on its own thread while requests are handled on
        // another.
        std::atomic<int> requests{0};
        // Does not call the base class, yet second must still be updated: the received text
        // reaches its function without help from handleRequest.
        void handleRequest(const std::string&) override { ++requests; }
    };
    BuildView first, second;
    Listener& listener = Listener::singleton();
    listener.addRequestHandler("/buildstatus", first.handler());
    // Registered for the same path as first, whose handler it must displace. The test keeps a
    // pointer of its own to read the count afterwards.
    auto counting = std::make_shared<Counting>("/buildstatus", "/buildstatus", second.handler());
    listener.addRequestHandler(counting);
    const std::uint16_t port = freePort();
    listener.start(port);
    Client client(port);
    ASSERT_TRUE(client.send(post("/buildstatus", "second build")));
    ASSERT_TRUE(client.readReply());
    ASSERT_TRUE(runUntil([&] { return second.updates == 1; }));
    EXPECT_EQ(counting->requests, 1);
    EXPECT_EQ(first.updates, 0);
}

TEST_F(ListenerTest, StartingAgainLeavesTheServerAndAnotherPortReplacesIt) {
    Listener& listener = Listener::singleton();
    // A null function still makes "/buildstatus" a path that takes posts; they are answered, and
    // the text goes nowhere.
    listener.addRequestHandler("/buildstatus", nullptr);
    const std::uint16_t port = freePort();
    listener.start(port);
    // Kept to compare identities: the same pointer later means that the server was left running.
    const HTTPServerPtr first = listener.httpServer();
    Client open(port);
    ASSERT_TRUE(open.send(post("/buildstatus", "one")));
    ASSERT_TRUE(open.readReply());

    listener.start(port);
    // Starting on the port already in use by this listener must change nothing, so the open
    // connection is still served below.
    EXPECT_EQ(listener.httpServer(), first);
    ASSERT_TRUE(open.send(post("/buildstatus", "two")));
    EXPECT_TRUE(open.readReply());

    const std::uint16_t other = freePort();
    listener.start(other);
    EXPECT_NE(listener.httpServer(), first);
    EXPECT_EQ(listener.listenerPort(), other);
    // Replacing the server ends the connections of the old one, including this idle one.
    EXPECT_TRUE(open.closesWithoutAnswer());
    // The URL follows the port now in use and not the one at the first registration.
    EXPECT_EQ(listener.addRequestHandler("/buildstatus", nullptr)->getUrl(),
              "http://" + Listener::getIPAddress() + ":" + std::to_string(other) + "/buildstatus");

    // Stopped, it starts a new server on the same port.
    listener.stop();
    EXPECT_FALSE(listener.isStarted());
    listener.start(other);
    EXPECT_TRUE(listener.isStarted());
    Client again(other);
    ASSERT_TRUE(again.send(post("/buildstatus", "three")));
    EXPECT_TRUE(again.readReply());
}

TEST_F(ListenerTest, APortInUseRaisesTheApplicationsException) {
    // Holds its port for the whole test, so the start below cannot succeed.
    TestServer occupant;
    Listener& listener = Listener::singleton();
    try {
        listener.start(occupant.port());
        // Notes the failure without leaving the test, so the check after the handler still runs.
        ADD_FAILURE() << "no exception";
    } catch (const NSException& exception) {
        EXPECT_EQ(exception.name(), "STVException");
        EXPECT_NE(exception.reason().find("in use"), std::string::npos) << exception.reason();
    }
    // A failed start must not leave the listener counted as started.
    EXPECT_FALSE(listener.isStarted());
}

TEST_F(ListenerTest, RefusesAGigabyteBodyAtTheCapWithoutGrowing) {
    BuildView view;
    Listener& listener = Listener::singleton();
    listener.addRequestHandler("/buildstatus", view.handler());
    const std::uint16_t port = freePort();
    listener.start(port);
    // Taken once the server is up, so the comparison below measures the requests and not the
    // start.
    const std::uint64_t before = memoryInUse();

    // A declared gigabyte is refused before a byte of it is read.
    Client declared(port);
    ASSERT_TRUE(declared.send("POST /buildstatus HTTP/1.1\r\nHost: test\r\nContent-Length: 1073741824\r\n\r\n"));
    const auto answer = declared.readReply();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 413);

    // So is a chunk declared one byte past the cap with little data behind it, and the
    // connection ends.
    Client declaredChunk(port);
    // The size of a chunk is hexadecimal: 0x1000001 is 16,777,217, that is 16 MiB and one byte.
    // Only "abc" follows, so a server that waited for the whole chunk would never answer.
    ASSERT_TRUE(declaredChunk.send(
        "POST /buildstatus HTTP/1.1\r\nHost: test\r\nTransfer-Encoding: chunked\r\n\r\n1000001\r\nabc"));
    const auto chunkAnswer = declaredChunk.readReply();
    ASSERT_TRUE(chunkAnswer);
    EXPECT_EQ(chunkAnswer->status, 413);
    EXPECT_TRUE(declaredChunk.closesWithoutAnswer());

    // A chunked one is read up to the cap, then refused.
    Client streamed(port);
    ASSERT_TRUE(streamed.send("POST /buildstatus HTTP/1.1\r\nHost: test\r\nTransfer-Encoding: chunked\r\n\r\n"));
    // 0x100000 bytes, 1 MiB a chunk, so sixteen of them reach the cap. The line ends around the
    // data are part of the chunked form.
    const std::string chunk = "100000\r\n" + std::string(0x100000, 'x') + "\r\n";
    std::uint64_t sent = 0;
    while (sent < (1ull << 30) && streamed.send(chunk)) sent += 0x100000;
    // The loop stops early only when a send fails, so less than 1 GiB shows that the server closed
    // the connection. Reaching at least the cap shows that it did not refuse too soon.
    EXPECT_LT(sent, 1ull << 30);
    EXPECT_GE(sent, Listener::kMaximumBodySize);
    // The minimum keeps the unsigned difference from wrapping to a huge number when memory use has
    // dropped since the start.
    EXPECT_LT(memoryInUse() - std::min(before, memoryInUse()), 3 * Listener::kMaximumBodySize);
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(view.updates, 0);
}

TEST(Listener, ReportsTheWiFiAddressAsTheInterfaceListGivesIt) {
    using Entry = Listener::InterfaceAddress;
    const unsigned up = IFF_UP;
    struct Case {
        std::vector<Entry> interfaces;
        const char* address;
    };
    const Case cases[] = {
        {{}, "error"},
        {{{"lo", up | IFF_LOOPBACK, "127.0.0.1"}}, "error"},
        {{{"en0", up, std::nullopt}, {"en0", up, "10.0.0.5"}, {"en0", up, "10.0.0.6"}, {"wlan0", up, "10.1.0.1"}},
         "10.0.0.6"},
        {{{"docker0", up, "172.17.0.1"}, {"eth0", up, "192.168.1.4"}, {"wlp2s0", up, "192.168.1.9"}}, "192.168.1.9"},
        {{{"docker0", up, "172.17.0.1"}, {"eth0", up, "192.168.1.4"}, {"eth1", 0, "192.168.2.4"}}, "192.168.1.4"},
        {{{"lo", up | IFF_LOOPBACK, "127.0.0.1"}, {"tun0", up, "10.8.0.2"}}, "10.8.0.2"},
    };
    for (const auto& c : cases) EXPECT_EQ(Listener::addressFromInterfaces(c.interfaces), c.address);

    // The machine's real interfaces are unknown here, so only the form is checked: "error", or a
    // dotted address outside 127.x.
    const std::string address = Listener::getIPAddress();
    EXPECT_TRUE(address == "error" || (address.find('.') != std::string::npos && address.rfind("127.", 0) != 0))
        << address;
}

TEST(BuildHTTPConnection, HandsBuildStatusToItsBlockWithoutTheListener) {
    std::mutex mutex;  // guards texts: the block runs on the connection queue
    std::vector<std::string> texts;
    // Set before the server starts and cleared once it is gone (a failed assertion too): its
    // connections read it.
    BuildHTTPConnection::setDataReceived([&](const std::string& text) {
        std::lock_guard lock(mutex);
        texts.push_back(text);
    });
    // Runs when the test ends by any path. Declared after texts and mutex, it is destroyed before
    // them, so the block never outlives what it refers to.
    struct Clear {
        ~Clear() { BuildHTTPConnection::setDataReceived(nullptr); }
    } clear;
    {
        // The inner scope ends the server, and with it the connections that could still call the
        // block, before texts is read and the block is cleared.
        TestServer server(Class<HTTPConnection>::of<BuildHTTPConnection>());
        Client client(server.port());
        struct Case {
            std::string request;
            int status;
            const char* body;
        };
        // All three posts are answered alike, but the empty body and the invalid UTF-8 must not
        // reach the block. The two GET requests show that files are still served as usual.
        const Case cases[] = {
            {post("/buildstatus", "Compiling"), 200, "Received"},
            {post("/buildstatus", ""), 200, "Received"},
            {post("/buildstatus", "\xc3\x28"), 200, "Received"},
            {"GET /buildstatus HTTP/1.1\r\nHost: test\r\n\r\n", 404, ""},
            {"GET /index.html HTTP/1.1\r\nHost: test\r\n\r\n", 200, "<h1>root</h1>"},
        };
        // One client sends all the requests, so each answer must leave the connection ready for
        // the next.
        for (const auto& c : cases) {
            ASSERT_TRUE(client.send(c.request));
            const auto answer = client.readReply();
            ASSERT_TRUE(answer) << c.request;
            EXPECT_EQ(answer->status, c.status) << c.request;
            EXPECT_EQ(answer->body, c.body) << c.request;
        }
    }
    std::lock_guard lock(mutex);
    // A single entry shows that the text arrived once and that the other two bodies were dropped.
    EXPECT_EQ(texts, std::vector<std::string>{"Compiling"});
}

}  // namespace
