/*
 * Starts and stops whole servers, asks them over real sockets, and watches their log and their
 * published service. Most tests use a ready-made test server; those about publishing or start
 * errors set up a server by hand, giving interface, type and document root before start.
 * Publishing needs a message bus and a daemon, so one test points the bus address at nothing and
 * another runs private copies of both. The bus address is an environment variable shared by the
 * whole process, which ties these two tests together through a flag.
 */
#include <cerrno>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/foundation/NSException.h"
#include "tests/support/RunLoopTesting.h"
#include "tests/webserver/http/ServerTesting.h"

namespace {

TEST(HTTPServer, ListensOnAPortTheSystemChoosesAndServes) {
    LogCapture log;
    TestServer server;
    // The server's own port stays what was asked for, where 0 lets the system choose. The port
    // really in use is reported separately.
    EXPECT_EQ(server.server()->port(), 0);
    EXPECT_NE(server.port(), 0);
    EXPECT_TRUE(log.contains("HTTPServer: Started HTTP server on port " + std::to_string(server.port())));
    EXPECT_TRUE(server.server()->isRunning());
    Client client(server.port());
    ASSERT_TRUE(client.send(getMessage("/index.html")));
    EXPECT_EQ(client.readReply()->body, "<h1>root</h1>");
    // The connection stays open after its reply, so it is still counted.
    EXPECT_EQ(server.server()->numberOfHTTPConnections(), 1u);
}

TEST(HTTPServer, ReportsAPortInUseAndStaysStopped) {
    // This server has to live to the end of the test, as it is what holds the port.
    TestServer first;
    // Made after the first server has started, so that server's own start message is not captured
    // and cannot spoil the last check.
    LogCapture log;
    auto second = HTTPServer::init();
    second->setInterface("localhost");
    second->setPort(first.port());
    NSError error;
    EXPECT_FALSE(second->start(&error));
    EXPECT_EQ(error.domain(), "NSPOSIXErrorDomain");
    // The code is the plain errno value of the failed call, in the POSIX domain.
    EXPECT_EQ(error.code(), EADDRINUSE);
    EXPECT_FALSE(second->isRunning());
    EXPECT_EQ(second->listeningPort(), 0);
    EXPECT_TRUE(log.contains("HTTPServer: Failed to start HTTP Server"));
    EXPECT_FALSE(log.contains("Started HTTP server on port " + std::to_string(first.port())));
}

TEST(HTTPServer, PublishingWorkRunsOnItsOwnThreadAndNowhereElse) {
    std::thread::id first;
    std::thread::id second;
    bool nestedRan = false;
    // The call returns after the block has run, so the block may capture locals by reference and
    // the results can be read right away. A nested call that waited for its own thread would never
    // return.
    HTTPServer::performBonjourBlock([&] {
        first = std::this_thread::get_id();
        // Already there: runs at once.
        HTTPServer::performBonjourBlock([&] { nestedRan = true; });
    });
    HTTPServer::performBonjourBlock([&] { second = std::this_thread::get_id(); });
    // A default-made id stands for no thread, so this shows that the block ran at all.
    EXPECT_NE(first, std::thread::id());
    EXPECT_NE(first, std::this_thread::get_id());
    EXPECT_EQ(first, second);
    EXPECT_TRUE(nestedRan);

    bool ranHere = false;
    try {
        // Unlike performBonjourBlock, this one does not change threads: called from elsewhere it
        // throws before the block is touched.
        HTTPServer::executeBonjourBlock([&] { ranHere = true; });
        ADD_FAILURE() << "ran on the wrong thread";
    } catch (const NSException& exception) {
        EXPECT_EQ(exception.name(), NSInternalInconsistencyException);
        EXPECT_EQ(exception.reason(), "Executed on incorrect thread");
    }
    EXPECT_FALSE(ranHere);
    // What a block throws there comes back to the thread that handed it over.
    EXPECT_THROW(HTTPServer::performBonjourBlock([] { throw std::runtime_error("refused"); }), std::runtime_error);
}

TEST(HTTPServer, StoppingKeepsOrClosesOpenConnectionsAsAsked) {
    TestServer server;
    Client kept(server.port());
    ASSERT_TRUE(kept.send(getMessage("/index.html")));
    ASSERT_TRUE(kept.readReply());
    // True keeps the open connections. Only listening ends, so a new client cannot connect while
    // the old one is still served.
    server.server()->stop(true);
    EXPECT_FALSE(server.server()->isRunning());
    EXPECT_FALSE(Client(server.port()).isConnected());
    ASSERT_TRUE(kept.send(getMessage("/docs/")));
    EXPECT_EQ(kept.readReply()->body, "<p>docs</p>");

    // Listening again on the same port, then stopping for good.
    server.server()->setPort(server.port());
    // Starting has to succeed although the kept connection still occupies the same local port.
    ASSERT_TRUE(server.server()->start());
    Client other(server.port());
    ASSERT_TRUE(other.send(getMessage("/index.html")));
    ASSERT_TRUE(other.readReply());
    // False closes the open connections, including the one that was carried over from before the
    // restart.
    server.server()->stop(false);
    EXPECT_EQ(server.server()->numberOfHTTPConnections(), 0u);
    EXPECT_TRUE(other.closesWithoutAnswer());
    EXPECT_TRUE(kept.closesWithoutAnswer());
}

TEST(HTTPServer, ConfigurationStandardisesTheDocumentRootWhenItCarriesAQueue) {
    // Without a queue the root is kept letter for letter, dots and trailing slash included.
    const auto plain = HTTPConfig::initWithServer({}, "/srv/www/../Web/");
    EXPECT_EQ(plain->documentRoot(), "/srv/www/../Web/");
    EXPECT_EQ(plain->queue(), nullptr);
    const auto queue = DispatchQueue::serial("test");
    // With a queue the same path is tidied: the two dots remove www, and the trailing slash goes.
    const auto standard = HTTPConfig::initWithServer({}, "/srv/www/../Web/", queue);
    EXPECT_EQ(standard->documentRoot(), "/srv/Web");
    EXPECT_EQ(standard->queue(), queue);

    // Leading double dots vanish at the root, since nothing lies above it, but stay in a relative
    // path: in a/../../b the first pair cancels a and the second remains, giving ../b.
    const std::pair<const char*, const char*> paths[] = {
        {"/a/./b//c/", "/a/b/c"}, {"/../..", "/"}, {"a/../../b", "../b"}, {"/", "/"}, {".", "."},
    };
    for (const auto& [path, standardised] : paths) EXPECT_EQ(HTTPConfig::standardizedPath(path), standardised) << path;
}

// The message bus library keeps the first system bus address a process uses, so once a test
// has pointed it nowhere, a daemon started later in the same process cannot be reached.
bool busAddressPinnedNowhere = false;

TEST(HTTPServer, WithoutAPublishingDaemonLogsTheFailureAndServes) {
    // Point the publishing library at a message bus that is not there, whatever the machine runs.
    TemporaryDirectory nowhere;
    // Later tests in this process read this flag and skip themselves when they need a reachable
    // bus.
    busAddressPinnedNowhere = true;
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + nowhere.string() + "/no-bus").c_str(), 1);
    LogCapture log;
    auto server = HTTPServer::init();
    server->setInterface("localhost");
    server->setType("_http._tcp.");
    server->setDocumentRoot(nowhere.string());
    // A failure to publish does not make the start fail; it shows in the log and in the missing
    // published name. The bus address has to be set before this call.
    ASSERT_TRUE(server->start());
    EXPECT_TRUE(log.contains("Failed to Publish Service: domain(local.) type(_http._tcp.) name()"));
    EXPECT_FALSE(log.contains("Bonjour Service Published"));
    EXPECT_EQ(server->publishedName(), std::nullopt);
    Client client(server->listeningPort());
    ASSERT_TRUE(client.send(getMessage("/anything")));
    // The document root is a fresh, empty folder, so 404 is the proper answer and proves that
    // requests are handled.
    EXPECT_EQ(client.readReply()->status, 404);
    server->stop();
}

// A message bus and a publishing daemon of the test's own, which see only the loopback
// interface (nothing reaches the network) and end with the test. Not started when the machine
// runs a daemon of its own (they would share its run folder) or the programs are missing.
class PrivatePublishingDaemon {
public:
    // The steps build on each other: the bus first, then the daemon that connects to it. Each
    // early return leaves a reason in why_ and the process ids not yet reached at -1, so the
    // destructor ends just what was started.
    PrivatePublishingDaemon() {
        if (busAddressPinnedNowhere) {
            why_ = "an earlier test in this process pointed the message bus nowhere (run each test alone, as ctest does)";
            return;
        }
        int status = -1;
        runCommand("command -v dbus-daemon avahi-daemon avahi-browse >/dev/null", &status);
        if (status != 0 || ::geteuid() != 0) {
            why_ = "needs dbus-daemon, avahi-daemon and avahi-browse, and root";
            return;
        }
        // The check exits with 0 when a daemon is already running, so here success is the reason
        // to stop.
        runCommand("avahi-daemon --check 2>/dev/null", &status);
        if (status == 0) {
            why_ = "the machine runs its own publishing daemon";
            return;
        }
        const std::string bus = folder_.string() + "/bus";
        busAddress_ = "unix:path=" + bus;
        // The listen address equals the one put into the environment below. The stream closes at
        // the end of the statement, so the file is complete before the bus reads it.
        std::ofstream(folder_.string() + "/bus.conf")
            << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig><type>system</type><listen>" << busAddress_ << "</listen><auth>EXTERNAL</auth>"
               "<policy context=\"default\"><allow user=\"*\"/><allow own=\"*\"/>"
               "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/></policy></busconfig>\n";
        std::ofstream(folder_.string() + "/avahi.conf")
            << "[server]\nuse-ipv4=yes\nuse-ipv6=no\nallow-interfaces=lo\nenable-dbus=yes\n"
               "[publish]\npublish-hinfo=no\npublish-workstation=no\n";
        ::setenv("DBUS_SYSTEM_BUS_ADDRESS", busAddress_.c_str(), 1);

        // The child processes inherit the environment, so the bus address had to be set before.
        // That is how the publishing daemon finds this bus and not the machine's.
        busPid_ = spawn({"dbus-daemon", "--nofork", "--config-file=" + folder_.string() + "/bus.conf"}, "bus.log");
        // The socket file appears once the bus listens; a daemon started sooner would find nothing
        // to connect to.
        if (!runUntil([&] { return std::filesystem::exists(bus); })) {
            why_ = "the message bus did not start";
            return;
        }
        daemonPid_ = spawn({"avahi-daemon", "--no-chroot", "--no-drop-root", "--no-rlimits", "-f",
                            folder_.string() + "/avahi.conf"},
                           "avahi.log");
        // The daemon's own log tells when it is ready. The log is read anew each time, and a file
        // not there yet reads as empty.
        if (!runUntil([&] { return log("avahi.log").find("Server startup complete") != std::string::npos; })) {
            why_ = "the publishing daemon did not start: " + log("avahi.log");
        }
    }

    // The daemon ends before the bus it uses. Waiting for each process leaves no zombie, and
    // because this body runs before the members are destroyed, the folder outlives the processes
    // that write to it.
    ~PrivatePublishingDaemon() {
        for (pid_t pid : {daemonPid_, busPid_}) {
            // A process that never started has -1 here, and kill with -1 would signal every
            // process the test may reach.
            if (pid <= 0) continue;
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
        ::unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    }

    // Why it is not running; empty when it is.
    const std::string& unavailable() const { return why_; }
    // What the daemon's browser sees of the services of a type, resolved.
    std::string browse(const std::string& type) {
        // The options resolve each service, end after the current list and print fields separated
        // by semicolons. The timeout bounds a browser that hangs, and the error output is kept so
        // that a failed check can show it.
        return runCommand("DBUS_SYSTEM_BUS_ADDRESS='" + busAddress_ + "' timeout " + std::to_string(scaledWholeSeconds(10)) + " avahi-browse -rtp " + type + " 2>&1");
    }

private:
    // Starts a program found through PATH, with both outputs in a log file in the test's folder,
    // and returns its process id, or -1 when it could not be started.
    pid_t spawn(const std::vector<std::string>& arguments, const std::string& logName) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string logPath = folder_.string() + "/" + logName;
        posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The order of the two actions matters: copying output 1 to 2 before the log is opened
        // would send errors to the test's own output.
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        std::vector<char*> argv;
        // The pointers refer to the caller's strings, which outlive the call. The cast just meets
        // the old C signature.
        for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        pid_t pid = -1;
        // posix_spawnp returns an error number and may leave the id undefined, so it is set back
        // to -1 for the destructor.
        if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }

    std::string log(const std::string& name) {
        std::ifstream in(folder_.string() + "/" + name);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Declared before the other members, so it is destroyed after them.
    TemporaryDirectory folder_;
    std::string busAddress_;
    std::string why_;
    pid_t busPid_ = -1;
    pid_t daemonPid_ = -1;
};

TEST(HTTPServer, PublishesItsServiceWithPortAndTextRecord) {
    // Declared first and so destroyed last: the server goes away while the daemon and its bus are
    // still there.
    PrivatePublishingDaemon daemon;
    if (!daemon.unavailable().empty()) GTEST_SKIP() << daemon.unavailable();
    LogCapture log;
    TemporaryDirectory root;
    auto server = HTTPServer::init();
    server->setInterface("localhost");
    server->setType("_http._tcp.");
    server->setName("Stelvane-test");
    server->setTXTRecordDictionary(Dictionary{{"path", Value("/buildstatus")}});
    server->setDocumentRoot(root.string());
    ASSERT_TRUE(server->start());
    const std::string port = std::to_string(server->listeningPort());
    // The name is confirmed some time after start has returned, so the run loop has to turn until
    // it arrives.
    ASSERT_TRUE(runUntil([&] { return server->publishedName() == "Stelvane-test"; }))
        << (log.messages().empty() ? "" : log.messages().back());
    EXPECT_TRUE(log.contains("Bonjour Service Published: domain(local.) type(_http._tcp.) name(Stelvane-test)"));

    std::string seen;
    ASSERT_TRUE(runUntil(
        [&] {
            seen = daemon.browse("_http._tcp");
            // The equals sign marks a resolved entry, which carries port and text record; entries
            // merely found begin differently.
            return seen.find("=;lo;IPv4;Stelvane-test;") != std::string::npos;
        }))
        << seen;
    // In a resolved line the port is followed by the quoted text record, so port 40123 would read
    // ;40123;"path=/buildstatus".
    EXPECT_NE(seen.find(";" + port + ";\"path=/buildstatus\""), std::string::npos) << seen;

    // A new text record replaces the published one.
    server->setTXTRecordDictionary(Dictionary{{"path", Value("/other")}});
    EXPECT_TRUE(runUntil(
        [&] {
            // Each round browses afresh, because the daemon may still show the old record for a
            // while after the change.
            seen = daemon.browse("_http._tcp");
            return seen.find("\"path=/other\"") != std::string::npos;
        }))
        << seen;

    // Requests are served while published.
    Client client(server->listeningPort());
    ASSERT_TRUE(client.send(getMessage("/missing")));
    EXPECT_EQ(client.readReply()->status, 404);
    server->stop();
    EXPECT_EQ(server->publishedName(), std::nullopt);
}

}  // namespace
