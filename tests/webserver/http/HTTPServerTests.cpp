#include <cerrno>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tests/support/RunLoopTesting.h"
#include "tests/webserver/http/ServerTesting.h"

namespace {

std::string get(const std::string& path) { return "GET " + path + " HTTP/1.1\r\nHost: test\r\n\r\n"; }

TEST(HTTPServer, ListensOnAPortTheSystemChoosesAndServes) {
    TestServer server;
    EXPECT_EQ(server.server()->port(), 0);
    EXPECT_NE(server.port(), 0);
    EXPECT_TRUE(server.server()->isRunning());
    Client client(server.port());
    ASSERT_TRUE(client.send(get("/index.html")));
    EXPECT_EQ(client.readReply()->body, "<h1>root</h1>");
    EXPECT_EQ(server.server()->numberOfHTTPConnections(), 1u);
}

TEST(HTTPServer, ReportsAPortInUseAndStaysStopped) {
    TestServer first;
    LogCapture log;
    auto second = HTTPServer::init();
    second->setInterface("localhost");
    second->setPort(first.port());
    NSError error;
    EXPECT_FALSE(second->start(&error));
    EXPECT_EQ(error.domain(), "NSPOSIXErrorDomain");
    EXPECT_EQ(error.code(), EADDRINUSE);
    EXPECT_FALSE(second->isRunning());
    EXPECT_EQ(second->listeningPort(), 0);
    EXPECT_TRUE(log.contains("HTTPServer: Failed to start HTTP Server"));
}

TEST(HTTPServer, StoppingKeepsOrClosesOpenConnectionsAsAsked) {
    TestServer server;
    Client kept(server.port());
    ASSERT_TRUE(kept.send(get("/index.html")));
    ASSERT_TRUE(kept.readReply());
    server.server()->stop(true);
    EXPECT_FALSE(server.server()->isRunning());
    EXPECT_FALSE(Client(server.port()).isConnected());
    ASSERT_TRUE(kept.send(get("/docs/")));
    EXPECT_EQ(kept.readReply()->body, "<p>docs</p>");

    // Listening again on the same port, then stopping for good.
    server.server()->setPort(server.port());
    ASSERT_TRUE(server.server()->start());
    Client other(server.port());
    ASSERT_TRUE(other.send(get("/index.html")));
    ASSERT_TRUE(other.readReply());
    server.server()->stop(false);
    EXPECT_EQ(server.server()->numberOfHTTPConnections(), 0u);
    EXPECT_TRUE(other.closesWithoutAnswer());
    EXPECT_TRUE(kept.closesWithoutAnswer());
}

TEST(HTTPServer, ConfigurationStandardisesTheDocumentRootWhenItCarriesAQueue) {
    const auto plain = HTTPConfig::initWithServer({}, "/srv/www/../Web/");
    EXPECT_EQ(plain->documentRoot(), "/srv/www/../Web/");
    EXPECT_EQ(plain->queue(), nullptr);
    const auto queue = DispatchQueue::serial("test");
    const auto standard = HTTPConfig::initWithServer({}, "/srv/www/../Web/", queue);
    EXPECT_EQ(standard->documentRoot(), "/srv/Web");
    EXPECT_EQ(standard->queue(), queue);

    const std::pair<const char*, const char*> paths[] = {
        {"/a/./b//c/", "/a/b/c"}, {"/../..", "/"}, {"a/../../b", "../b"}, {"/", "/"}, {".", "."},
    };
    for (const auto& [path, standardised] : paths) EXPECT_EQ(HTTPConfig::standardizedPath(path), standardised) << path;
}

TEST(HTTPServer, WithoutAPublishingDaemonLogsTheFailureAndServes) {
    // Point the publishing library at a message bus that is not there, whatever the machine runs.
    TemporaryDirectory nowhere;
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + nowhere.string() + "/no-bus").c_str(), 1);
    LogCapture log;
    auto server = HTTPServer::init();
    server->setInterface("localhost");
    server->setType("_http._tcp.");
    server->setDocumentRoot(nowhere.string());
    ASSERT_TRUE(server->start());
    EXPECT_TRUE(log.contains("Failed to Publish Service: domain(local.) type(_http._tcp.) name()"));
    EXPECT_EQ(server->publishedName(), std::nullopt);
    Client client(server->listeningPort());
    ASSERT_TRUE(client.send(get("/anything")));
    EXPECT_EQ(client.readReply()->status, 404);
    server->stop();
}

}  // namespace
