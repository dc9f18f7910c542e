/*
 * Opens listening sockets on the loopback addresses, connects real clients to them and checks what
 * the listener's delegate gets to see. In most tests a Listener starts on a port the system picks,
 * connectTo makes a client, and runUntil turns the run loop until the recorder holds the expected
 * accepts or disconnects. The wait is needed because those reports arrive later than the call that
 * causes them. Refused calls are checked on the spot, through the returned false and the filled
 * NSError. The last test starves the whole process of descriptors, so it first runs whatever
 * earlier tests left queued.
 */
#include <fcntl.h>
#include <sys/resource.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/foundation/NSException.h"
#include "tests/support/RunLoopTesting.h"
#include "tests/webserver/socket/SocketTesting.h"

namespace {

// The domain is printed with the code, since a code such as 1 or 2 identifies an error only within
// its domain.
std::string describe(const NSError& error) { return error.domain() + " " + std::to_string(error.code()) + " " + error.localizedDescription(); }

TEST(AsyncSocketAccepting, PortZeroGivesOnePortSharedByBothFamilies) {
    if (!hasIPv6Loopback()) GTEST_SKIP() << "no IPv6 loopback on this host";
    Listener listener;
    // No interface is named, so the listener must serve IPv4 and IPv6 alike, and on the same port
    // number.
    ASSERT_TRUE(listener.listen(std::nullopt));
    std::uint16_t port4 = 0;
    std::uint16_t port6 = 0;
    // Both ports are read in one block on the socket's queue. The locals are captured by
    // reference, and the checks below rely on performBlock returning only after the block has run.
    listener.socket->performBlock([&] {
        port4 = listener.socket->localPort4();
        port6 = listener.socket->localPort6();
    });
    EXPECT_EQ(port4, listener.port);
    EXPECT_EQ(port6, listener.port);

    struct Case {
        std::string host;
        bool ipv4;
    };
    for (const Case& c : {Case{"127.0.0.1", true}, Case{"::1", false}}) {
        SCOPED_TRACE(c.host);
        // The recorder keeps the accepts of earlier cases, so each case waits for one more than it
        // found: the first for a size of 1, the second for a size of 2. The newest connection is
        // then at the back.
        const std::size_t before = listener.recorder->accepted.size();
        const int client = connectTo(c.host, listener.port);
        ASSERT_NE(client, -1);
        ASSERT_TRUE(runUntil([&] { return listener.recorder->accepted.size() == before + 1; }));
        AsyncSocketPtr accepted = listener.recorder->accepted.back();
        EXPECT_TRUE(accepted->isConnected());
        EXPECT_EQ(accepted->isIPv4(), c.ipv4);
        EXPECT_EQ(accepted->isIPv6(), !c.ipv4);
        EXPECT_EQ(accepted->connectedHost(), c.host);
        EXPECT_EQ(accepted->localPort(), listener.port);
        // sockaddr_storage has room for an address of either family. getsockname fills in the
        // client's own end, which is the peer that the accepted socket must report.
        sockaddr_storage local{};
        socklen_t length = sizeof local;
        getsockname(client, reinterpret_cast<sockaddr*>(&local), &length);
        // The cast serves IPv6 too, because sin_port and sin6_port lie at the same offset. The
        // port is stored in network byte order, hence ntohs.
        EXPECT_EQ(accepted->connectedPort(), ntohs(reinterpret_cast<sockaddr_in*>(&local)->sin_port));
        ::close(client);
    }
}

TEST(AsyncSocketAccepting, InterfacesAreNamedAsTheSystemNamesThem) {
    if (!hasIPv6Loopback()) GTEST_SKIP() << "no IPv6 loopback on this host";
    struct Case {
        std::string interface;
        bool ipv4;
        bool ipv6;
    };
    // The three names for loopback must be reachable through both families, while a literal
    // address opens only its own.
    const Case cases[] = {
        {"localhost", true, true},
        {"loopback", true, true},
        {"lo", true, true},
        {"127.0.0.1", true, false},
        {"::1", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.interface);
        Listener listener;
        NSError error;
        // Port 0 leaves the choice to the system, so the port has to be read back before a client
        // can connect.
        ASSERT_TRUE(listener.socket->acceptOnInterface(c.interface, 0, &error)) << describe(error);
        const std::uint16_t port = listener.socket->localPort();
        const int client4 = connectTo("127.0.0.1", port);
        const int client6 = connectTo("::1", port);
        // A result of -1 means that the connection failed. For "::1" the IPv4 client must get -1
        // and the IPv6 client a descriptor.
        EXPECT_EQ(client4 != -1, c.ipv4);
        EXPECT_EQ(client6 != -1, c.ipv6);
        // Taken in whole: no handover is left queued, holding its descriptor, for a later test.
        const std::size_t connected = std::size_t(client4 != -1) + std::size_t(client6 != -1);
        EXPECT_TRUE(runUntil([&] { return listener.recorder->accepted.size() == connected; }));
        if (client4 != -1) ::close(client4);
        if (client6 != -1) ::close(client6);
        // Bound to loopback only, never to every address.
        Bytes address = listener.socket->localAddress().value_or(Bytes{});
        // A listener open for both families may report either of its addresses, so both loopback
        // hosts pass.
        const auto host = AsyncSocket::hostFromAddress(address);
        EXPECT_TRUE(host == "127.0.0.1" || host == "::1") << host.value_or("none");
    }
}

TEST(AsyncSocketAccepting, APortInTheDescriptionIsUsedUnlessThePortArgumentIsGiven) {
    // A port that is free now: the system's choice for a socket closed again.
    Listener probe;
    ASSERT_TRUE(probe.listen("127.0.0.1"));
    const std::uint16_t free1 = probe.port;
    // Disconnecting gives the port back, which lets the listeners further down bind the same
    // number.
    probe.socket->disconnect();
    Listener probe2;
    ASSERT_TRUE(probe2.listen("127.0.0.1"));
    const std::uint16_t free2 = probe2.port;
    probe2.socket->disconnect();

    Listener fromDescription;
    // A port argument of 0 counts as not given, so the number after the colon decides.
    ASSERT_TRUE(fromDescription.socket->acceptOnInterface("127.0.0.1:" + std::to_string(free1), 0));
    EXPECT_EQ(fromDescription.socket->localPort(), free1);

    Listener argumentWins;
    // fromDescription still holds free1 here. A socket that took its port from the text would
    // therefore fail to bind instead of ending up on free2.
    ASSERT_TRUE(argumentWins.socket->acceptOnInterface("127.0.0.1:" + std::to_string(free1), free2));
    EXPECT_EQ(argumentWins.socket->localPort(), free2);
}

TEST(AsyncSocketAccepting, RefusesWhatItCannotDoWithTheSystemsTexts) {
    // One refused call: how the socket is made and prepared, the interface asked for, and the
    // exact error expected. In this table code 1 goes with a socket that is not set up to listen,
    // and code 2 with an interface that does not suit.
    struct Case {
        std::string name;
        std::function<void(AsyncSocket&)> setUp;
        std::optional<std::string> interface;
        bool withDelegate;
        bool withQueue;
        std::int64_t code;
        std::string text;
    };
    const std::string unknown = "Unknown interface. Specify valid interface by name (e.g. \"en1\") or IP address.";
    const Case cases[] = {
        {"no delegate", {}, "localhost", false, true, 1, "Attempting to accept without a delegate. Set a delegate first."},
        {"no delegate queue", {}, "localhost", true, false, 1,
         "Attempting to accept without a delegate queue. Set a delegate queue first."},
        {"both families off",
         [](AsyncSocket& s) {
             s.setIPv4Enabled(false);
             s.setIPv6Enabled(false);
         },
         "localhost", true, true, 1, "Both IPv4 and IPv6 have been disabled. Must enable at least one protocol first."},
        {"unknown interface", {}, "nosuchif0", true, true, 2, unknown},
        {"unknown address", {}, "192.0.2.77", true, true, 2, unknown},
        {"IPv6 off, IPv6-only interface", [](AsyncSocket& s) { s.setIPv6Enabled(false); }, "::1", true, true, 2,
         "IPv6 has been disabled and specified interface doesn't support IPv4."},
        {"IPv4 off, IPv4-only interface", [](AsyncSocket& s) { s.setIPv4Enabled(false); }, "127.0.0.1", true, true, 2,
         "IPv4 has been disabled and specified interface doesn't support IPv6."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto recorder = std::make_shared<Recorder>();
        auto socket = AsyncSocket::initWithDelegate(c.withDelegate ? recorder : nullptr,
                                                    c.withQueue ? DispatchQueue::main() : nullptr);
        // Calling an empty std::function throws, and most cases leave setUp empty.
        if (c.setUp) c.setUp(*socket);
        NSError error;
        EXPECT_FALSE(socket->acceptOnInterface(c.interface, 0, &error));
        EXPECT_EQ(error.domain(), AsyncSocketErrorDomain);
        EXPECT_EQ(error.code(), c.code);
        EXPECT_EQ(error.localizedDescription(), c.text);
        // A refused call must leave no half-opened listener behind.
        EXPECT_TRUE(socket->isDisconnected());
    }

    // Listening already.
    Listener listener;
    ASSERT_TRUE(listener.listen());
    NSError again;
    EXPECT_FALSE(listener.socket->acceptOnPort(0, &again));
    EXPECT_EQ(again.code(), 1);
    EXPECT_EQ(again.localizedDescription(),
              "Attempting to accept while connected or accepting connections. Disconnect first.");

    // A port another listener holds: the system's error, with the failing step as its reason.
    Listener second;
    NSError inUse;
    EXPECT_FALSE(second.socket->acceptOnInterface("127.0.0.1", listener.port, &inUse));
    EXPECT_EQ(inUse.domain(), "NSPOSIXErrorDomain");
    // The errno value is passed on unchanged as the code, under the POSIX domain instead of the
    // socket's own.
    EXPECT_EQ(inUse.code(), EADDRINUSE);
    EXPECT_EQ(inUse.userInfo().get(NSLocalizedFailureReasonErrorKey).stringValue(), "Error in bind() function");
    EXPECT_TRUE(second.socket->isDisconnected());
}

TEST(AsyncSocketAccepting, DisconnectReportsOnceAndOnlyForAStartedSocket) {
    // This one never listens, so its disconnect must stay silent. That is checked only at the end,
    // after a late report has had time to arrive.
    Listener idle;
    idle.socket->disconnect();
    Listener listener;
    ASSERT_TRUE(listener.listen());
    listener.socket->disconnect();
    EXPECT_TRUE(listener.socket->isDisconnected());
    // The state changes at once, but the report goes through the delegate queue and has to be
    // waited for.
    ASSERT_TRUE(runUntil([&] { return listener.recorder->count("disconnect") == 1; }));
    // A disconnect that was asked for carries no error.
    EXPECT_FALSE(listener.recorder->events.back().error.has_value());
    // The listener is closed, and the same object can listen again.
    EXPECT_EQ(connectTo("127.0.0.1", listener.port), -1);
    ASSERT_TRUE(listener.listen());
    listener.socket->disconnect();
    // The same recorder sees both rounds, so the second report brings the count to 2.
    ASSERT_TRUE(runUntil([&] { return listener.recorder->count("disconnect") == 2; }));

    // runUntil stops as soon as the count is reached. Running on for a while gives a surplus
    // report the chance to show up before the final counts.
    settle();
    EXPECT_EQ(idle.recorder->events.size(), 0u);
    EXPECT_EQ(listener.recorder->count("disconnect"), 2);
}

TEST(AsyncSocketAccepting, AConnectionNobodyKeepsIsClosedAtOnce) {
    Listener listener;
    // The recorder then keeps no reference to the accepted socket. With no owner left the socket
    // goes away and closes its connection, which the client sees as the end of the stream.
    listener.recorder->keepsAccepted = false;
    ASSERT_TRUE(listener.listen());
    const int client = connectTo("127.0.0.1", listener.port);
    ASSERT_NE(client, -1);
    EXPECT_TRUE(receivesEndOfStream(client));
    EXPECT_EQ(listener.recorder->count("accept"), 1);
    ::close(client);
}

// Gives every accepted connection a queue of its own making.
class QueueGivingRecorder : public Recorder {
public:
    DispatchQueuePtr given = DispatchQueue::serial("test.connection");
    Bytes askedAbout;
    // Remembers the address it was asked about, so that the test can compare it with the client's,
    // and returns the same queue on every call.
    DispatchQueuePtr newSocketQueueForConnectionFromAddress(const Bytes& address, AsyncSocket&) override {
        askedAbout = address;
        return given;
    }
};

TEST(AsyncSocketAccepting, AConnectionRunsOnTheQueueItsDelegateGives) {
    // The socket is built by hand here because its delegate has to be this recorder subclass.
    auto recorder = std::make_shared<QueueGivingRecorder>();
    auto socket = AsyncSocket::initWithDelegate(recorder, DispatchQueue::main());
    ASSERT_TRUE(socket->acceptOnInterface("127.0.0.1", 0));
    const int client = connectTo("127.0.0.1", socket->localPort());
    ASSERT_TRUE(runUntil([&] { return !recorder->accepted.empty(); }));
    std::string label;
    // The block runs on the connection's own queue, so the label it finds there tells which queue
    // the socket took.
    recorder->accepted.front()->performBlock([&] { label = DispatchQueue::currentLabel(); });
    EXPECT_EQ(label, "test.connection");
    EXPECT_EQ(AsyncSocket::hostFromAddress(recorder->askedAbout), "127.0.0.1");
    ::close(client);
}

TEST(AsyncSocketAccepting, AQueueThatIsNotSerialIsRefused) {
    // A global queue runs blocks concurrently, so it cannot keep a socket's work in order. The
    // refusal is an exception, not an NSError.
    EXPECT_THROW(AsyncSocket::initWithSocketQueue(DispatchQueue::global()), NSException);
}

TEST(AsyncSocketAccepting, ABurstOfConnectionsIsAcceptedWhole) {
    Listener listener;
    ASSERT_TRUE(listener.listen());
    std::vector<int> clients;
    // All 200 connections are made before the first wait, so the listener has to cope with many
    // pending at once and lose none.
    for (int i = 0; i < 200; ++i) clients.push_back(connectTo("127.0.0.1", listener.port));
    EXPECT_TRUE(runUntil([&] { return listener.recorder->accepted.size() == 200; }));
    for (int client : clients) ::close(client);
}

// Gives the processor time used so far by all threads, in user and system mode together. Time
// spent sleeping does not count, which lets a resting listener be told from a spinning one. A
// timeval of 1 s and 500000 µs becomes 1.5.
double processSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// While it lives, the process can open no more descriptors.
struct DescriptorsExhausted {
    // Only the soft limit is lowered, to 16 above the present count: with 40 open it becomes 56.
    // The limit bounds descriptor numbers, so the loop opens files until a call fails, which also
    // fills any gaps among the lower numbers.
    DescriptorsExhausted() {
        getrlimit(RLIMIT_NOFILE, &saved);
        rlimit tight = saved;
        tight.rlim_cur = rlim_t(openDescriptorCount() + 16);
        setrlimit(RLIMIT_NOFILE, &tight);
        for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) != -1;) fillers.push_back(fd);
    }
    // The hard limit was never touched, so the old soft limit can be set again without special
    // rights. Later tests depend on both steps.
    ~DescriptorsExhausted() {
        for (int fd : fillers) ::close(fd);
        setrlimit(RLIMIT_NOFILE, &saved);
    }
    rlimit saved{};
    std::vector<int> fillers;
};

TEST(AsyncSocketAccepting, OutOfDescriptorsTheListenerRestsAndLaterAcceptsWhatWaited) {
    // Whatever is still queued from before runs now, not while descriptors are short: a socket
    // it frees then would let the listener accept.
    ASSERT_TRUE(runUntilIdle());
    Listener listener;
    ASSERT_TRUE(listener.listen("127.0.0.1"));
    // The clients' descriptors exist before the process runs out.
    std::vector<int> clients;
    for (int i = 0; i < 4; ++i) clients.push_back(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(listener.port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    double busy = 0;
    {
        DescriptorsExhausted exhausted;
        // The kernel completes these connections in the listener's backlog, without an accept, so
        // the calls return even though no descriptor is left for the other end.
        for (int client : clients) ::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address);
        const double before = processSeconds();
        bool waited = false;
        // Keeps the run loop turning for half a second, during which the listener could report an
        // accept if it managed one.
        DispatchQueue::main()->after(0.5, [&] { waited = true; });
        ASSERT_TRUE(runUntil([&] { return waited; }));
        busy = processSeconds() - before;
        EXPECT_EQ(listener.recorder->count("accept"), 0);
    }
    // Resting, not spinning on the connections it cannot take.
    EXPECT_LT(busy, 0.25);
    // The descriptors were released at the end of the block. The four connections still wait in
    // the backlog and must now come in without any new connect.
    EXPECT_TRUE(runUntil([&] { return listener.recorder->count("accept") == 4; }));
    for (int client : clients) ::close(client);
}

}  // namespace
