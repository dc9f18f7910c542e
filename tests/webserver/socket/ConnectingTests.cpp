/*
 * Connects AsyncSockets to listeners on loopback and checks the choice of address, the errors, and
 * the reports to the delegate. An Outgoing bundles the connecting socket with its recorder. A call
 * that cannot start returns false and fills its NSError at once; one that starts returns true, and
 * its outcome arrives later as a connect or disconnect event. Two tests hold the lookup of
 * slow.test before connecting and release it afterwards, to show that a late answer changes
 * nothing.
 */
#include <cstring>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/RunLoopTesting.h"
#include "tests/webserver/socket/FakeResolver.h"
#include "tests/webserver/socket/SocketTesting.h"
#include "tests/webserver/socket/TLSTesting.h"

namespace {

// One connecting socket whose delegate calls arrive on the main queue. The recorder is declared
// first because the socket's initialiser uses it.
struct Outgoing {
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    AsyncSocketPtr socket = AsyncSocket::initWithDelegate(recorder, DispatchQueue::main());

    // The delegate is taken away first, so the disconnect that follows is not reported to a
    // recorder that is about to go.
    ~Outgoing() {
        socket->synchronouslySetDelegate({});
        socket->disconnect();
    }
    bool connected() { return runUntil([&] { return recorder->count("connect") == 1; }); }
    // Returns at the first report, so a test that cares about duplicates must check the count
    // itself.
    bool disconnected() { return runUntil([&] { return recorder->count("disconnect") >= 1; }); }
    // Takes the first disconnect event. at(0) throws if there is none, so disconnected() has to
    // succeed before this is called. The result is empty when the socket closed without an error.
    std::optional<NSError> error() { return recorder->named("disconnect").at(0).error; }
};

// A port on 127.0.0.1 where nothing listens.
std::uint16_t closedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // sin_port is still 0, so the system picks a free port and getsockname reads it back. The
    // socket never listens, and closing it releases the number.
    bind(fd, reinterpret_cast<sockaddr*>(&address), length);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

TEST(AsyncSocketConnecting, LocalhostAndAHostWithBothFamiliesUseIPv4UnlessIPv6IsPreferredOrIPv4Disabled) {
    if (!hasIPv6Loopback()) GTEST_SKIP() << "no IPv6 loopback on this host";
    Listener listener;
    // Listening for both families lets either choice succeed, so the family picked shows in the
    // peer address and not in a failure.
    ASSERT_TRUE(listener.listen(std::nullopt));
    struct Case {
        std::string host;
        bool preferIPv6;
        bool ipv4Enabled;
        std::string peer;
    };
    const Case cases[] = {
        {"localhost", false, true, "127.0.0.1"}, {"localhost", true, true, "::1"},
        {"localhost", false, false, "::1"},      {"loopback", false, true, "127.0.0.1"},
        {"both.test", false, true, "127.0.0.1"}, {"both.test", true, true, "::1"},
        {"both.test", false, false, "::1"},      {"127.0.0.1", true, true, "127.0.0.1"},
        {"::1", false, true, "::1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host + (c.preferIPv6 ? " preferring IPv6" : "") + (c.ipv4Enabled ? "" : " without IPv4"));
        Outgoing outgoing;
        // The setter's sense is the reverse of the field's: preferIPv6 true passes false.
        outgoing.socket->setPreferIPv4OverIPv6(!c.preferIPv6);
        outgoing.socket->setIPv4Enabled(c.ipv4Enabled);
        NSError error;
        ASSERT_TRUE(outgoing.socket->connectToHost(c.host, listener.port, &error)) << describeError(error);
        ASSERT_TRUE(outgoing.connected()) << describeError(outgoing.recorder->events.back().error);
        // In a connect event data holds the peer's host and length its port.
        const SocketEvent connect = outgoing.recorder->named("connect").at(0);
        EXPECT_EQ(connect.data, c.peer);
        EXPECT_EQ(connect.length, listener.port);
        EXPECT_EQ(outgoing.socket->isIPv6(), c.peer == "::1");
        EXPECT_EQ(outgoing.socket->connectedHost(), c.peer);
        EXPECT_TRUE(outgoing.socket->isConnected());
    }
}

TEST(AsyncSocketConnecting, LookupsThatFindNothingUsableCloseWithTheirError) {
    Listener listener;
    ASSERT_TRUE(listener.listen("127.0.0.1"));
    struct Case {
        std::string host;
        bool ipv4Enabled;
        bool ipv6Enabled;
        std::string domain;
        std::int64_t code;
        std::string description;
    };
    // The first two lookups give addresses only of the family that is turned off, and the socket
    // answers with an error of its own. In the third the lookup itself fails, and the resolver's
    // code and text are passed on under the NetDB domain.
    const Case cases[] = {
        {"v6only.test", true, false, AsyncSocketErrorDomain, AsyncSocketOtherError,
         "IPv6 has been disabled and DNS lookup found no IPv4 address."},
        {"v4only.test", false, true, AsyncSocketErrorDomain, AsyncSocketOtherError,
         "IPv4 has been disabled and DNS lookup found no IPv6 address."},
        {"missing.test", true, true, "kCFStreamErrorDomainNetDB", EAI_NONAME, gai_strerror(EAI_NONAME)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        Outgoing outgoing;
        outgoing.socket->setIPv4Enabled(c.ipv4Enabled);
        outgoing.socket->setIPv6Enabled(c.ipv6Enabled);
        // The call succeeds even for a host that will not resolve, because the lookup's result
        // comes only afterwards.
        ASSERT_TRUE(outgoing.socket->connectToHost(c.host, listener.port));
        ASSERT_TRUE(outgoing.disconnected());
        // The checks below dereference the optional, so the test stops here if it is empty.
        ASSERT_TRUE(outgoing.error()) << "closed without an error";
        EXPECT_EQ(outgoing.error()->domain(), c.domain);
        EXPECT_EQ(outgoing.error()->code(), c.code);
        EXPECT_EQ(outgoing.error()->localizedDescription(), c.description);
        EXPECT_EQ(outgoing.recorder->count("connect"), 0);
        EXPECT_TRUE(outgoing.socket->isDisconnected());
    }
}

TEST(AsyncSocketConnecting, ATimeOutShorterThanTheLookupClosesOnceWithCode3AndTheLateAnswerIsIgnored) {
    // Must come before the connect, so that the lookup cannot answer within the 0.2 s time-out.
    FakeResolver::holdSlowLookups();
    Listener listener;
    ASSERT_TRUE(listener.listen("127.0.0.1"));
    Outgoing outgoing;
    ASSERT_TRUE(outgoing.socket->connectToHost("slow.test", listener.port, 0.2));
    // Queued while the lookup is pending, this write must be dropped with the attempt; the
    // listener sees no connection at all.
    outgoing.socket->writeData(bytesOf("never sent"), -1, 1);
    ASSERT_TRUE(outgoing.disconnected());
    ASSERT_TRUE(outgoing.error());
    EXPECT_EQ(outgoing.error()->domain(), AsyncSocketErrorDomain);
    EXPECT_EQ(outgoing.error()->code(), AsyncSocketConnectTimeoutError);
    EXPECT_EQ(outgoing.error()->localizedDescription(), "Attempt to connect to host timed out");

    // The counter is read before the release, so the wait below ends only when a lookup has
    // finished after this point.
    const int before = FakeResolver::finishedLookups();
    FakeResolver::releaseSlowLookups();
    ASSERT_TRUE(runUntil([&] { return FakeResolver::finishedLookups() > before; }));
    // The lookup being finished does not mean that the socket has dealt with the answer, so the
    // loop runs on a little before the counts are checked.
    settle(0.1);
    EXPECT_EQ(outgoing.recorder->count("disconnect"), 1);
    EXPECT_EQ(outgoing.recorder->count("connect"), 0);
    EXPECT_TRUE(listener.recorder->accepted.empty());
    EXPECT_TRUE(outgoing.socket->isDisconnected());
}

TEST(AsyncSocketConnecting, DisconnectDuringTheLookupReportsOnceWithoutErrorAndTheSocketCanConnectAgain) {
    FakeResolver::holdSlowLookups();
    Listener listener;
    ASSERT_TRUE(listener.listen("127.0.0.1"));
    Outgoing outgoing;
    ASSERT_TRUE(outgoing.socket->connectToHost("slow.test", listener.port));
    // A socket waiting for its lookup already counts as in use.
    EXPECT_FALSE(outgoing.socket->isDisconnected());
    outgoing.socket->disconnect();
    ASSERT_TRUE(outgoing.disconnected());
    EXPECT_FALSE(outgoing.error().has_value());

    // A new attempt, started before the first lookup answers, is not confused by that answer.
    ASSERT_TRUE(outgoing.socket->connectToHost("localhost", listener.port));
    // The first attempt never reported a connect, so this one brings the count to exactly 1.
    ASSERT_TRUE(outgoing.connected());
    const int before = FakeResolver::finishedLookups();
    FakeResolver::releaseSlowLookups();
    ASSERT_TRUE(runUntil([&] { return FakeResolver::finishedLookups() > before; }));
    settle(0.1);
    EXPECT_EQ(outgoing.recorder->count("disconnect"), 1);
    EXPECT_EQ(outgoing.recorder->count("connect"), 1);
    // A second accepted connection would mean that the late answer had been used after all.
    EXPECT_EQ(listener.recorder->accepted.size(), 1u);
    EXPECT_TRUE(outgoing.socket->isConnected());
}

TEST(AsyncSocketConnecting, TheOutgoingSideBindsToTheInterfaceAndItsPort) {
    Listener listener;
    ASSERT_TRUE(listener.listen("127.0.0.1"));
    const std::uint16_t port = closedPort();
    Outgoing outgoing;
    NSError error;
    // The text after the colon is the local port, so "lo:40000" would bind the outgoing end to
    // port 40000 on loopback before connecting.
    ASSERT_TRUE(outgoing.socket->connectToHost("localhost", listener.port, "lo:" + std::to_string(port), -1, &error))
        << describeError(error);
    ASSERT_TRUE(outgoing.connected()) << describeError(outgoing.recorder->events.back().error);
    EXPECT_EQ(outgoing.socket->localPort(), port);
    EXPECT_EQ(outgoing.socket->localHost(), "127.0.0.1");
    ASSERT_TRUE(runUntil([&] { return listener.recorder->accepted.size() == 1; }));
    // The listener's view must agree: the peer port it sees is the local port that was asked for.
    EXPECT_EQ(listener.recorder->accepted[0]->connectedPort(), port);
}

TEST(AsyncSocketConnecting, RequestsAndAnUpgradeQueuedWhileConnectingStartOnceConnected) {
    trustTestCA();
    Listener listener;
    ASSERT_TRUE(listener.listen("127.0.0.1"));
    Outgoing outgoing;
    // localAddress gives an optional; dereferencing it relies on the listen above having
    // succeeded.
    const Bytes address = *listener.socket->localAddress();
    ASSERT_TRUE(outgoing.socket->connectToAddress(address, 5.0));
    // All four requests are queued before the connection is up and must run in this order: "hello"
    // in the clear, then the upgrade, then "secret" and the read over TLS.
    outgoing.socket->writeData(bytesOf("hello\n"), -1, 1);
    outgoing.socket->startTLS({{kCFStreamSSLPeerName, Value("localhost")}});
    outgoing.socket->writeData(bytesOf("secret\n"), -1, 2);
    outgoing.socket->readDataToData(AsyncSocket::LFData(), -1, 3);
    ASSERT_TRUE(runUntil([&] { return listener.recorder->accepted.size() == 1; }));
    AsyncSocketPtr server = listener.recorder->accepted[0];
    // The server has to mirror the client's order. Its first read ends at the line feed of
    // "hello", so the bytes that follow are left for the handshake. With startTLS first, the plain
    // line would be taken for handshake data.
    server->readDataToData(AsyncSocket::LFData(), -1, 4);
    server->startTLS(serverSettings());
    server->readDataToData(AsyncSocket::LFData(), -1, 5);
    server->writeData(bytesOf("there\n"), -1, 6);
    ASSERT_TRUE(runUntil([&] { return outgoing.recorder->count("read") == 1 && listener.recorder->count("read") == 2; }))
        << describeError(outgoing.recorder->events.back().error);
    EXPECT_EQ(outgoing.recorder->readData(), "there\n");
    // Joins both of the server's reads, one from before the upgrade and one from after it.
    EXPECT_EQ(listener.recorder->readData(), "hello\nsecret\n");
    EXPECT_TRUE(outgoing.socket->isSecure());
    // The connect report comes first.
    EXPECT_EQ(outgoing.recorder->events.front().what, "connect");
    EXPECT_EQ(outgoing.recorder->events.front().data, "127.0.0.1");
    // The outgoing socket closes the connection when it is destroyed. Without a delegate the
    // server's end no longer reports that to the listener's recorder.
    server->synchronouslySetDelegate({});
}

TEST(AsyncSocketConnecting, ARefusedConnectionClosesWithThePOSIXErrorOfConnect) {
    Outgoing outgoing;
    // The call returns true, since the refusal comes only from the connection attempt itself.
    ASSERT_TRUE(outgoing.socket->connectToHost("127.0.0.1", closedPort()));
    ASSERT_TRUE(outgoing.disconnected());
    ASSERT_TRUE(outgoing.error());
    EXPECT_EQ(outgoing.error()->domain(), "NSPOSIXErrorDomain");
    // As with a failed bind on the listening side, the errno value is the code and the failing
    // step is the reason.
    EXPECT_EQ(outgoing.error()->code(), ECONNREFUSED);
    EXPECT_EQ(outgoing.error()->userInfo().get(NSLocalizedFailureReasonErrorKey).stringValue(),
              "Error in connect() function");
    EXPECT_EQ(outgoing.recorder->count("connect"), 0);
}

TEST(AsyncSocketConnecting, CallsThatCannotStartAnswerAtOnceAndReportNothing) {
    Listener listener;
    ASSERT_TRUE(listener.listen("127.0.0.1"));
    const Bytes address4 = *listener.socket->localAddress();
    Bytes wrongFamily = address4;
    const sa_family_t family6 = AF_INET6;
    // Leaves the 16 bytes of an IPv4 address but marks them as IPv6, whose sockaddr_in6 is 28
    // bytes long, so length and family disagree. The field is written with memcpy because the
    // buffer is plain bytes.
    std::memcpy(wrongFamily.data() + offsetof(sockaddr, sa_family), &family6, sizeof family6);
    auto noDelegate = std::make_shared<Recorder>();

    // prepare brings the socket into the state under test and may be null; connect makes the call
    // that has to be refused.
    struct Case {
        std::string name;
        std::function<void(AsyncSocket&)> prepare;
        std::function<bool(AsyncSocket&, NSError*)> connect;
        std::int64_t code;
        std::string description;
    };
    // The target is valid and listening, so a refusal can only come from what prepare did to the
    // socket.
    const auto toListener = [&](AsyncSocket& sock, NSError* error) {
        return sock.connectToHost("127.0.0.1", listener.port, error);
    };
    const Case cases[] = {
        {"no delegate", [](AsyncSocket& sock) { sock.synchronouslySetDelegate({}); }, toListener,
         AsyncSocketBadConfigError, "Attempting to connect without a delegate. Set a delegate first."},
        {"no delegate queue", [](AsyncSocket& sock) { sock.synchronouslySetDelegateQueue(nullptr); }, toListener,
         AsyncSocketBadConfigError, "Attempting to connect without a delegate queue. Set a delegate queue first."},
        {"already connecting",
         [&](AsyncSocket& sock) { sock.connectToHost("127.0.0.1", listener.port); }, toListener,
         AsyncSocketBadConfigError,
         "Attempting to connect while connected or accepting connections. Disconnect first."},
        {"both families disabled",
         [](AsyncSocket& sock) {
             sock.setIPv4Enabled(false);
             sock.setIPv6Enabled(false);
         },
         toListener, AsyncSocketBadConfigError,
         "Both IPv4 and IPv6 have been disabled. Must enable at least one protocol first."},
        {"empty host", nullptr, [](AsyncSocket& sock, NSError* error) { return sock.connectToHost("", 80, error); },
         AsyncSocketBadParamError,
         "Invalid host parameter (nil or \"\"). Should be a domain name or IP address string."},
        {"unknown interface", nullptr,
         [&](AsyncSocket& sock, NSError* error) {
             // The host is fine here; only the interface name is unknown, and that alone must stop
             // the call.
             return sock.connectToHost("127.0.0.1", listener.port, "no-such-interface0", -1, error);
         },
         AsyncSocketBadParamError,
         "Unknown interface. Specify valid interface by name (e.g. \"en1\") or IP address."},
        {"16 bytes of IPv6", nullptr,
         [&](AsyncSocket& sock, NSError* error) { return sock.connectToAddress(wrongFamily, error); },
         AsyncSocketBadParamError, "A valid IPv4 or IPv6 address was not given"},
        {"IPv4 address with IPv4 disabled", [](AsyncSocket& sock) { sock.setIPv4Enabled(false); },
         [&](AsyncSocket& sock, NSError* error) { return sock.connectToAddress(address4, error); },
         AsyncSocketBadParamError, "IPv4 has been disabled and an IPv4 address was passed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Outgoing outgoing;
        if (c.prepare) c.prepare(*outgoing.socket);
        // Counted after prepare, so only events that arrive from here on are looked at.
        const std::size_t eventsBefore = outgoing.recorder->events.size();
        NSError error;
        EXPECT_FALSE(c.connect(*outgoing.socket, &error));
        EXPECT_EQ(error.domain(), AsyncSocketErrorDomain);
        EXPECT_EQ(error.code(), c.code);
        EXPECT_EQ(error.localizedDescription(), c.description);
        // A wrongly sent report would arrive with a delay, so the loop runs for a moment before
        // the events are checked.
        settle(0.1);
        // Only the attempt of "already connecting" reports anything: its own connect.
        for (std::size_t i = eventsBefore; i < outgoing.recorder->events.size(); ++i)
            EXPECT_NE(outgoing.recorder->events[i].what, "disconnect");
    }
}

TEST(AsyncSocketConnecting, BackgroundingIsAskedOnTheSocketQueueOfAConnection) {
    Listener listener;
    ASSERT_TRUE(listener.listen("127.0.0.1"));
    Outgoing outgoing;
    // Starts as true, so that the false expected below also proves the block has run.
    bool beforeConnecting = true;
    // Asked on the right queue, but with no connection yet, the answer is still no.
    outgoing.socket->performBlock([&] { beforeConnecting = outgoing.socket->enableBackgroundingOnSocket(); });
    EXPECT_FALSE(beforeConnecting);
    ASSERT_TRUE(outgoing.socket->connectToHost("127.0.0.1", listener.port));
    ASSERT_TRUE(outgoing.connected());
    EXPECT_FALSE(outgoing.socket->enableBackgroundingOnSocket());  // off the socket queue
    // Both start as false, so only answers given inside the block can turn them true.
    bool withCaveat = false;
    bool without = false;
    outgoing.socket->performBlock([&] {
        withCaveat = outgoing.socket->enableBackgroundingOnSocketWithCaveat();
        without = outgoing.socket->enableBackgroundingOnSocket();
    });
    EXPECT_TRUE(withCaveat);
    EXPECT_TRUE(without);
    // The connection carries on as before.
    ASSERT_TRUE(runUntil([&] { return listener.recorder->accepted.size() == 1; }));
    outgoing.socket->writeData(bytesOf("still here"), -1, 1);
    // "still here" is exactly 10 bytes, so the read completes without waiting for more data or a
    // terminator.
    listener.recorder->accepted[0]->readDataToLength(10, -1, 2);
    ASSERT_TRUE(runUntil([&] { return listener.recorder->count("read") == 1; }));
    EXPECT_EQ(listener.recorder->readData(), "still here");
    // Detached for the same reason as in the TLS test: the connection is closed as the locals are
    // destroyed.
    listener.recorder->accepted[0]->synchronouslySetDelegate({});
}

}  // namespace
