/*
 * Covers the ends and edges of an AsyncSocket's life: being dropped without a disconnect, closing
 * once a pending read is done, a TLS upgrade that fails, settings that outlast the connection, and
 * calls made from a queue the socket's own queue targets. The connection tests act on one end and
 * check both the recorder's events and what the client's descriptor receives. The last test needs
 * no connection and checks the helpers that take raw socket addresses apart, along with the
 * terminator constants.
 */
#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/foundation/NSException.h"
#include "tests/support/RunLoopTesting.h"
#include "tests/webserver/socket/SocketTesting.h"

namespace {

TEST(AsyncSocketLife, ASocketDroppedByEveryoneClosesItsConnectionAndReportsNothing) {
    settle();  // sockets of earlier tests still closing only lower the count
    const int before = openDescriptorCount();
    {
        Connection connection;
        ASSERT_TRUE(connection.server);
        // A read is left pending on purpose: queued work must not keep the socket alive once its
        // owners are gone.
        connection.server->readDataToData(AsyncSocket::CRLFData(), -1, 1);
        // The recorder's list of accepted sockets and the connection's own pointer both have to
        // let go before the socket can close.
        connection.listener.recorder->accepted.clear();
        connection.server = nullptr;
        EXPECT_TRUE(receivesEndOfStream(connection.client));
        settle();
        EXPECT_EQ(connection.recorder().count("disconnect"), 0);
    }
    EXPECT_TRUE(runUntil([&] { return openDescriptorCount() <= before; }));
}

TEST(AsyncSocketLife, DisconnectAfterReadingWaitsForThePendingRead) {
    Connection connection;
    ASSERT_TRUE(connection.server);
    connection.server->readDataToData(AsyncSocket::LFData(), -1, 1);
    connection.server->disconnectAfterReading();
    connection.server->readDataToData(AsyncSocket::LFData(), -1, 2);  // dropped
    // Gives a premature disconnect time to show while the first read still waits for its line.
    settle();
    EXPECT_EQ(connection.recorder().count("disconnect"), 0);
    sendAll(connection.client, "last\nignored\n");
    ASSERT_TRUE(runUntil([&] { return connection.recorder().count("disconnect") == 1; }));
    // "ignored\n" did reach the socket's side, but the read that would have taken it was requested
    // after the disconnect and dropped.
    EXPECT_EQ(connection.recorder().readData(), "last\n");
    // A close the program asked for carries no error, unlike a time-out or the peer's end.
    EXPECT_FALSE(connection.recorder().events.back().error.has_value());
}

TEST(AsyncSocketLife, ATLSUpgradeWaitsForEarlierRequestsAndSendsNothingInTheClearWhenItFails) {
    Connection connection;
    ASSERT_TRUE(connection.server);
    connection.server->readDataToLength(2, -1, 1);
    connection.server->writeData(bytesOf("hi"), -1, 2);
    // The upgrade takes its place in the queue: read 1 and write 2 stand before it and finish in
    // the clear, while write 3 stands behind it and may go out only encrypted.
    connection.server->startTLS({{kCFStreamSSLIsServer, Value(true)}});
    connection.server->writeData(bytesOf("secret"), -1, 3);
    // Not a handshake: the upgrade fails on it.
    sendAll(connection.client, "ok" + std::string(64, 'x'));
    ASSERT_TRUE(runUntil([&] { return connection.recorder().count("disconnect") == 1; }));
    // The first two bytes satisfy the read of length 2; the 64 letters after them are left for the
    // handshake, which can't make sense of them.
    EXPECT_EQ(connection.recorder().readData(), "ok");
    EXPECT_EQ(connection.recorder().count("write"), 1);
    const auto& error = connection.recorder().events.back().error;
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), "kCFStreamErrorDomainSSL");
    const std::string received = receive(connection.client, 64, 1);
    // Only the start is compared, so bytes sent by the failing handshake may follow "hi" without
    // upsetting the test.
    EXPECT_EQ(received.substr(0, 2), "hi");
    EXPECT_EQ(received.find("secret"), std::string::npos);
}

TEST(AsyncSocketLife, ConfigurationAndUserDataSurviveClosing) {
    Listener listener;
    listener.socket->setIPv6Enabled(false);
    listener.socket->setUserData(Value("mine"));
    ASSERT_TRUE(listener.listen());
    EXPECT_TRUE(listener.socket->isIPv4());
    EXPECT_FALSE(listener.socket->isIPv6());
    listener.socket->disconnect();
    // Closing drops the listening descriptors, but the choice of protocols made before listening
    // must remain.
    EXPECT_FALSE(listener.socket->isIPv6Enabled());
    EXPECT_TRUE(listener.socket->isIPv4Enabled());
    EXPECT_EQ(listener.socket->userData(), Value("mine"));
}

TEST(AsyncSocketLife, AMarkedQueueCountsAsTheSocketQueue) {
    auto owner = DispatchQueue::serial("test.owner");
    // Work on the socket's queue runs on its target, so a plain synchronous call from the owner
    // would wait for the very queue it occupies.
    auto socketQueue = DispatchQueue::serial("test.socket", owner);
    auto socket = AsyncSocket::initWithSocketQueue(socketQueue);
    socket->markSocketQueueTargetQueue(owner);
    // A synchronous call from the owner's queue runs directly instead of waiting for itself.
    bool ipv4 = false;
    int fd = 0;
    owner->sync([&] {
        ipv4 = socket->isIPv4Enabled();
        fd = socket->socketFD();
    });
    EXPECT_TRUE(ipv4);
    EXPECT_EQ(fd, -1);  // idle: no descriptor, but asked from the right place
    socket->unmarkSocketQueueTargetQueue(owner);
    // Without the mark the owner's queue is no longer recognised, and the call is refused with an
    // exception that passes out through sync.
    EXPECT_THROW(owner->sync([&] { socket->isIPv4Enabled(); }), NSException);
}

TEST(AsyncSocketUtilities, AddressesAndConstants) {
    sockaddr_in address4{};
    address4.sin_family = AF_INET;
    address4.sin_port = htons(8080);
    inet_pton(AF_INET, "10.1.2.3", &address4.sin_addr);
    sockaddr_in6 address6{};
    address6.sin6_family = AF_INET6;
    address6.sin6_port = htons(443);
    inet_pton(AF_INET6, "fe80::1", &address6.sin6_addr);
    // Copies the first n raw bytes of the structure, which lets the cases below cut an address
    // short: 16 bytes make a whole IPv4 address and 28 a whole IPv6 one.
    auto bytes = [](const void* p, std::size_t n) {
        return Bytes(static_cast<const std::uint8_t*>(p), static_cast<const std::uint8_t*>(p) + n);
    };
    struct Case {
        std::string name;
        Bytes address;
        bool valid;
        std::string host;
        std::uint16_t port;
    };
    const Case cases[] = {
        {"IPv4", bytes(&address4, 16), true, "10.1.2.3", 8080},
        {"IPv6", bytes(&address6, 28), true, "fe80::1", 443},
        {"IPv6 cut to 27 bytes", bytes(&address6, 27), false, "", 0},
        {"under 16 bytes", bytes(&address4, 15), false, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string host;
        std::uint16_t port = 0;
        EXPECT_EQ(AsyncSocket::getHost(&host, &port, c.address), c.valid);
        // A rejected address yields no host, which value_or turns into the empty text the case
        // expects; its port reads as 0.
        EXPECT_EQ(AsyncSocket::hostFromAddress(c.address).value_or(""), c.host);
        EXPECT_EQ(AsyncSocket::portFromAddress(c.address), c.port);
    }
    EXPECT_EQ(AsyncSocket::CRLFData(), (Bytes{0x0D, 0x0A}));
    EXPECT_EQ(AsyncSocket::CRData(), (Bytes{0x0D}));
    EXPECT_EQ(AsyncSocket::LFData(), (Bytes{0x0A}));
    EXPECT_EQ(AsyncSocket::ZeroData(), (Bytes{0x00}));
}

}  // namespace
