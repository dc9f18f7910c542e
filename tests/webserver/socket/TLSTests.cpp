/*
 * Tests the TLS upgrade of AsyncSocket over loopback, with the same class, curl, openssl or a raw
 * descriptor at the other end. Tests connect, queue startTLS among ordinary reads and writes, run
 * the main loop until the recorders hold the awaited events, and then check text, order and
 * errors. Requests queued behind startTLS wait for the handshake, so a test need not wait for it
 * before queueing them. The client's trust store comes from process-wide environment variables and
 * must be chosen before the client starts its upgrade.
 */
#include <algorithm>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <openssl/ssl.h>

#include "tests/support/RunLoopTesting.h"
#include "tests/webserver/socket/SocketTesting.h"
#include "tests/webserver/socket/TLSTesting.h"
#include "webserver/socket/SSLContext.h"

namespace {

// Errors of the handshake itself carry this domain; settings refused before it begins are reported
// under AsyncSocketErrorDomain.
constexpr const char* sslErrorDomain = "kCFStreamErrorDomainSSL";

// Steps through 23 letters from the seed: with 'a' it starts a, h, o, v, f. The i / 1021 term
// shifts the sequence every 1021 bytes; without it the text would repeat every 23, and a block
// displaced by a multiple of 23 would go unnoticed.
std::string pattern(std::size_t size, char seed) {
    std::string text(size, '\0');
    for (std::size_t i = 0; i < size; ++i) text[i] = char(seed + (i * 7 + i / 1021) % 23);
    return text;
}

// Where the completion of a request (or the first event of a kind) stands among the events;
// past the end when it is not there.
std::size_t positionOf(const Recorder& recorder, const std::string& what, long tag = 0) {
    // Events that belong to no request, such as "secure", are recorded with tag 0, so the default
    // finds them.
    for (std::size_t i = 0; i < recorder.events.size(); ++i)
        if (recorder.events[i].what == what && recorder.events[i].tag == tag) return i;
    return recorder.events.size();
}

std::size_t positionOfRequest(const Recorder& recorder, long tag) {
    // The kind that is missing gives the size of the list, so the smaller value is the one that
    // exists. With 5 events and a write at index 4 this is min(5, 4) = 4. It needs tags that reads
    // and writes do not share.
    return std::min(positionOf(recorder, "read", tag), positionOf(recorder, "write", tag));
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// While corked, the kernel holds back segments that are not full, so separate small writes can
// leave together once the cork is removed.
void setCorked(AsyncSocket& sock, bool corked) {
    const int on = corked;
    sock.performBlock([&] { setsockopt(sock.socketFD(), IPPROTO_TCP, TCP_CORK, &on, sizeof on); });
}

// The bytes waiting to be read (FIONREAD) or sent (TIOCOUTQ) on the socket's descriptor.
int queuedBytes(AsyncSocket& sock, unsigned long request) {
    // Stays 0 if the ioctl fails, so a caller waiting for more bytes goes on waiting.
    int count = 0;
    sock.performBlock([&] { ioctl(sock.socketFD(), request, &count); });
    return count;
}

// The protocol version an upgraded socket speaks.
std::string protocolOf(AsyncSocket& sock) {
    std::string version;
    sock.performBlock([&] {
        // The context can be had only on the socket's queue, hence the block. A socket that has
        // not been upgraded gives an empty string.
        if (SSLContext* context = sock.sslContext()) version = SSL_get_version(context->ssl());
    });
    return version;
}

// Everything is queued up front without waiting for any step, so the order checked below has to
// come from the sockets' own queues. Tags 1 to 4 belong to the server and 11 to 14 to the client.
TEST(AsyncSocketTLS, AnUpgradeBetweenQueuedRequestsKeepsTheirOrderAndSecuresOnce) {
    trustTestCA();
    SocketPair pair;
    ASSERT_TRUE(pair.server);
    // Before the marker: plain text both ways; after it: through TLS.
    pair.server->writeData(bytesOf("ab"), -1, 1);
    pair.server->readDataToLength(2, -1, 2);
    pair.server->startTLS(serverSettings());
    pair.server->startTLS(serverSettings());  // a second upgrade is dropped
    pair.server->writeData(bytesOf("from the server"), -1, 3);
    // 15 is the length of "from the client", and of "from the server" as well.
    pair.server->readDataToLength(15, -1, 4);

    pair.client->readDataToLength(2, -1, 11);
    pair.client->writeData(bytesOf("cd"), -1, 12);
    pair.client->startTLS({{kCFStreamSSLPeerName, Value("localhost")}});
    pair.client->writeData(bytesOf("from the client"), -1, 13);
    pair.client->readDataToLength(15, -1, 14);

    // Completions on the two sides come in no fixed order relative to each other, so all four
    // counts are awaited together.
    ASSERT_TRUE(runUntil([&] {
        return pair.serverRecorder().count("read") == 2 && pair.clientRecorder->count("read") == 2 &&
               pair.serverRecorder().count("write") == 2 && pair.clientRecorder->count("write") == 2;
    })) << describeError(pair.clientRecorder->events.back().error);
    EXPECT_EQ(pair.serverRecorder().readData(), "cdfrom the client");
    EXPECT_EQ(pair.clientRecorder->readData(), "abfrom the server");

    struct Side {
        std::string name;
        Recorder& recorder;
        long before[2];
        long after[2];
    };
    for (const Side& side : {Side{"server", pair.serverRecorder(), {1, 2}, {3, 4}},
                             Side{"client", *pair.clientRecorder, {11, 12}, {13, 14}}}) {
        SCOPED_TRACE(side.name);
        EXPECT_EQ(side.recorder.count("secure"), 1);
        const std::size_t secure = positionOf(side.recorder, "secure");
        // A request that never completed stands past the end, so it fails this check too.
        for (long tag : side.before) EXPECT_LT(positionOfRequest(side.recorder, tag), secure) << tag;
        // Here a missing request would pass the first comparison, as the end of the list lies
        // behind "secure"; the second one catches it.
        for (long tag : side.after) {
            EXPECT_GT(positionOfRequest(side.recorder, tag), secure) << tag;
            EXPECT_LT(positionOfRequest(side.recorder, tag), side.recorder.events.size()) << tag;
        }
    }
    EXPECT_TRUE(pair.server->isSecure());
    EXPECT_TRUE(pair.client->isSecure());
    // Neither side sets a version, so they settle on the newest.
    EXPECT_EQ(protocolOf(*pair.client), "TLSv1.3");
    EXPECT_EQ(pair.server->sslContext(), nullptr);  // only on the socket queue
}

// The server is upgraded by the socket under test while the client is a separate program with its
// own verification, so a mistake shared by both ends of a SocketPair cannot hide here.
TEST(AsyncSocketTLS, IndependentClientsVerifyTheServerAgainstTheTestCA) {
    const TestCertificates& certificates = TestCertificates::shared();
    struct Case {
        std::string name;
        std::vector<std::string> arguments;
        std::string input;
        std::string terminator;
        std::string response;
        std::vector<std::string> expected;
    };
    // Twelve bytes, so the HTTP response announces a Content-Length of 12.
    const std::string body = "secure hello";
    // PORT stands for a number known only once a listener exists. Without -ign_eof, s_client would
    // quit when its input ends, possibly before the reply; with it, the server's close ends the
    // program.
    const Case cases[] = {
        {"curl",
         {"curl", "--silent", "--show-error", "--cacert", certificates.caFile, "https://localhost:PORT/"},
         "",
         "\r\n\r\n",
         "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body,
         {body}},
        {"openssl s_client",
         {"openssl", "s_client", "-connect", "localhost:PORT", "-CAfile", certificates.caFile, "-verify_return_error",
          "-verify_hostname", "localhost", "-servername", "localhost", "-brief", "-ign_eof"},
         "ping\n",
         "\n",
         "pong\n",
         {"Verification: OK", "Verified peername: localhost", "pong"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Listener listener;
        ASSERT_TRUE(listener.listen("localhost"));
        // Set before the program starts, so the reply is ready whenever the request is complete.
        // The disconnect waits for the reply to be written.
        listener.recorder->onRead = [&](AsyncSocket& sock, const std::string&, long) {
            sock.writeData(bytesOf(c.response), -1, 2);
            sock.disconnectAfterWriting();
        };
        // The cases are constant, so the port goes into a copy: on port 40123, "localhost:PORT"
        // becomes "localhost:40123".
        std::vector<std::string> arguments = c.arguments;
        for (std::string& argument : arguments)
            if (auto at = argument.find("PORT"); at != std::string::npos) argument.replace(at, 4, std::to_string(listener.port));
        Program program(arguments, c.input);
        ASSERT_TRUE(runUntil([&] { return !listener.recorder->accepted.empty(); }));
        AsyncSocketPtr server = listener.recorder->accepted.front();
        // Queued ahead of the read, so the client's first handshake bytes are not taken for
        // request text.
        server->startTLS(serverSettings());
        server->readDataToData(bytesOf(c.terminator), -1, 1);
        // False as well when the program hung and had to be killed, so a stalled handshake fails
        // here.
        ASSERT_TRUE(program.wait());
        EXPECT_EQ(program.status(), 0) << program.output();
        for (const std::string& part : c.expected) EXPECT_TRUE(contains(program.output(), part)) << program.output();
        // The program can exit before the main queue has delivered the server's last event.
        ASSERT_TRUE(runUntil([&] { return listener.recorder->count("disconnect") == 1; }));
        EXPECT_EQ(listener.recorder->count("secure"), 1);
        EXPECT_FALSE(listener.recorder->named("disconnect")[0].error) << describeError(listener.recorder->named("disconnect")[0].error);
        // A bare Listener has no destructor that takes its delegate off, unlike Connection and
        // SocketPair, so each round does it.
        listener.socket->synchronouslySetDelegate({});
    }
}

// Each case puts its settings on the server and lets openssl s_client try to connect; what the
// client prints shows which version and cipher were agreed.
TEST(AsyncSocketTLS, ProtocolAndCipherSettingsAreWhatAnIndependentClientCanNegotiate) {
    const TestCertificates& certificates = TestCertificates::shared();
    struct Case {
        std::string name;
        Dictionary settings;
        std::vector<std::string> clientArguments;
        std::vector<std::string> expected;  // in the client's output; none: the handshake fails
        std::int64_t serverCode;            // the server's error when it fails
        std::string serverDescription;      // for set-up failures (code 8)
    };
    // OpenSSL turns down TLS 1.1 at its usual security level, so that client lowers the level;
    // otherwise it would give up by itself and the server's refusal would go untested. The cipher
    // list can decide the version too: a single TLS 1.2 suite brings the connection down to TLS
    // 1.2 with no maximum set.
    const Case cases[] = {
        {"no settings", {}, {}, {"Protocol version: TLSv1.3"}, 0, ""},
        {"TLS 1.1 is below the default minimum", {}, {"-tls1_1", "-cipher", "DEFAULT@SECLEVEL=0"}, {},
         statusCode(SSLStatus::Negotiation), ""},
        {"a TLS 1.2 maximum", {{AsyncSocketSSLProtocolVersionMax, Value(kTLSProtocol12)}}, {},
         {"Protocol version: TLSv1.2"}, 0, ""},
        {"a TLS 1.2 maximum refuses a TLS 1.3 client", {{AsyncSocketSSLProtocolVersionMax, Value(kTLSProtocol12)}},
         {"-tls1_3"}, {}, statusCode(SSLStatus::Negotiation), ""},
        {"TLS 1.1 to 1.2",
         {{AsyncSocketSSLProtocolVersionMin, Value(kTLSProtocol11)}, {AsyncSocketSSLProtocolVersionMax, Value(kTLSProtocol12)}},
         {}, {"Protocol version: TLSv1.2"}, 0, ""},
        {"an SSL 3 minimum means no minimum of SSL 3", {{AsyncSocketSSLProtocolVersionMin, Value(kSSLProtocol3)}}, {},
         {"Protocol version: TLSv1.3"}, 0, ""},
        {"an unknown text leaves the bound alone", {{AsyncSocketSSLProtocolVersionMax, Value("kTLSProtocol13")}}, {},
         {"Protocol version: TLSv1.3"}, 0, ""},
        {"a level is ignored beside a version key",
         {{kCFStreamSSLLevel, Value(kCFStreamSocketSecurityLevelTLSv1)}, {AsyncSocketSSLProtocolVersionMax, Value(kTLSProtocol12)}},
         {}, {"Protocol version: TLSv1.2"}, 0, ""},
        {"the SSL 3 level is refused", {{kCFStreamSSLLevel, Value(kCFStreamSocketSecurityLevelSSLv3)}}, {}, {},
         AsyncSocketOtherError, "Error in SSLSetProtocolVersionMinMax"},
        {"an SSL 3 maximum is refused", {{AsyncSocketSSLProtocolVersionMax, Value(kSSLProtocol3)}}, {}, {},
         AsyncSocketOtherError, "Error in SSLSetProtocolVersionMinMax"},
        {"one TLS 1.2 cipher suite", {{AsyncSocketSSLCipherSuites, Value::array({Value(0xC02B)})}}, {},
         {"Protocol version: TLSv1.2", "Ciphersuite: ECDHE-ECDSA-AES128-GCM-SHA256"}, 0, ""},
        {"one TLS 1.3 cipher suite", {{AsyncSocketSSLCipherSuites, Value::array({Value(0x1301)})}}, {},
         {"Protocol version: TLSv1.3", "Ciphersuite: TLS_AES_128_GCM_SHA256"}, 0, ""},
        {"no known cipher suite", {{AsyncSocketSSLCipherSuites, Value::array({Value(0xFFFF)})}}, {}, {},
         AsyncSocketOtherError, "Error in SSLSetEnabledCiphers"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Listener listener;
        // The client connects by address and is given no name to verify, so only the certificate
        // chain is checked on its side.
        ASSERT_TRUE(listener.listen("127.0.0.1"));
        listener.recorder->onRead = [](AsyncSocket& sock, const std::string&, long) {
            sock.writeData(bytesOf("pong\n"), -1, 2);
            sock.disconnectAfterWriting();
        };
        std::vector<std::string> arguments = {"openssl",     "s_client",   "-connect",
                                              "127.0.0.1:" + std::to_string(listener.port),
                                              "-CAfile",     certificates.caFile,
                                              "-verify_return_error", "-brief", "-ign_eof"};
        // The case's own options are added to the common ones, so a case without any runs the
        // client with its default versions and ciphers.
        arguments.insert(arguments.end(), c.clientArguments.begin(), c.clientArguments.end());
        Program program(arguments, "ping\n");
        ASSERT_TRUE(runUntil([&] { return !listener.recorder->accepted.empty(); }));
        AsyncSocketPtr server = listener.recorder->accepted.front();
        server->startTLS(serverSettings(c.settings));
        // Queued even where the handshake is meant to fail: the read must then never complete,
        // which the missing "pong" shows.
        server->readDataToData(AsyncSocket::LFData(), -1, 1);
        ASSERT_TRUE(program.wait());
        ASSERT_TRUE(runUntil([&] { return listener.recorder->count("disconnect") == 1; }));
        const std::optional<NSError> error = listener.recorder->named("disconnect")[0].error;
        // An empty list means the handshake must fail, so a case meant to succeed has to name at
        // least one text.
        if (!c.expected.empty()) {
            EXPECT_EQ(program.status(), 0) << program.output();
            for (const std::string& part : c.expected) EXPECT_TRUE(contains(program.output(), part)) << program.output();
            EXPECT_TRUE(contains(program.output(), "pong")) << program.output();
            EXPECT_FALSE(error) << describeError(error);
        } else {
            EXPECT_NE(program.status(), 0) << program.output();
            EXPECT_FALSE(contains(program.output(), "pong")) << program.output();
            ASSERT_TRUE(error);
            EXPECT_EQ(error->code(), c.serverCode) << describeError(error);
            // A description marks settings refused at set-up, before any negotiation. The others
            // fail during the handshake and are told apart by code alone.
            if (!c.serverDescription.empty()) {
                EXPECT_EQ(error->domain(), AsyncSocketErrorDomain);
                EXPECT_EQ(error->localizedDescription(), c.serverDescription);
            } else {
                EXPECT_EQ(error->domain(), sslErrorDomain);
            }
            EXPECT_EQ(listener.recorder->count("secure"), 0);
        }
        listener.socket->synchronouslySetDelegate({});
    }
}

// Varies the client's settings, the trust store and the server's certificate, and expects either a
// secured connection or one exact error.
TEST(AsyncSocketTLS, TheClientChecksTheServersCertificateUnlessTheSettingsRelaxIt) {
    struct Case {
        std::string name;
        Dictionary settings;
        bool trustCA;
        bool expiredServerCertificate;
        std::int64_t code;  // 0: secured
        std::string description;
    };
    const Value yes(true);
    const Value no(false);
    // Each relaxation lifts one check: allowing any root still leaves the name and the expiry date
    // to be checked. Turning chain validation off lifts them all, so that case combines an
    // untrusted root, a wrong name and an expired certificate and still secures. Two options are
    // refused by the strict engine even with values that ask for no relaxation.
    const Case cases[] = {
        {"the right name", {{kCFStreamSSLPeerName, Value("localhost")}}, true, false, 0, ""},
        {"the right address", {{kCFStreamSSLPeerName, Value("127.0.0.1")}}, true, false, 0, ""},
        {"no name to check", {}, true, false, 0, ""},
        {"another name", {{kCFStreamSSLPeerName, Value("elsewhere.test")}}, true, false,
         statusCode(SSLStatus::HostNameMismatch), ""},
        {"another address", {{kCFStreamSSLPeerName, Value("127.0.0.2")}}, true, false,
         statusCode(SSLStatus::HostNameMismatch), ""},
        {"a root nobody trusts", {{kCFStreamSSLPeerName, Value("localhost")}}, false, false,
         statusCode(SSLStatus::UnknownRootCert), ""},
        {"an expired certificate", {{kCFStreamSSLPeerName, Value("localhost")}}, true, true,
         statusCode(SSLStatus::CertExpired), ""},
        {"any root allowed", {{kCFStreamSSLPeerName, Value("localhost")}, {kCFStreamSSLAllowsAnyRoot, yes}}, false,
         false, 0, ""},
        {"any root allowed, but not another name",
         {{kCFStreamSSLPeerName, Value("elsewhere.test")}, {kCFStreamSSLAllowsAnyRoot, yes}}, false, false,
         statusCode(SSLStatus::HostNameMismatch), ""},
        {"any root allowed, but not an expired certificate",
         {{kCFStreamSSLPeerName, Value("localhost")}, {kCFStreamSSLAllowsAnyRoot, yes}}, true, true,
         statusCode(SSLStatus::CertExpired), ""},
        {"expired certificates allowed",
         {{kCFStreamSSLPeerName, Value("localhost")}, {kCFStreamSSLAllowsExpiredCertificates, yes}}, true, true, 0, ""},
        {"no chain validation",
         {{kCFStreamSSLPeerName, Value("elsewhere.test")}, {kCFStreamSSLValidatesCertificateChain, no}}, false, true, 0,
         ""},
        {"chain validation asked of the strict engine", {{kCFStreamSSLValidatesCertificateChain, yes}}, true, false,
         AsyncSocketOtherError,
         "Security option unavailable via SecureTransport in iOS - kCFStreamSSLValidatesCertificateChain"},
        {"any root refused in so many words", {{kCFStreamSSLAllowsAnyRoot, no}}, true, false, AsyncSocketOtherError,
         "Security option unavailable via SecureTransport in iOS - kCFStreamSSLAllowsAnyRoot"},
        {"a peer name that is no name", {{kCFStreamSSLPeerName, Value("")}}, true, false, AsyncSocketOtherError,
         "Error in SSLSetPeerDomainName"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Chosen anew in each round, since the variables keep the value of the round before.
        if (c.trustCA)
            trustTestCA();
        else
            trustNothing();
        SocketPair pair;
        ASSERT_TRUE(pair.server);
        pair.server->startTLS(serverSettings({}, c.expiredServerCertificate));
        // The length of "secret". The read completes only if the client has accepted the
        // certificate and sent its text.
        pair.server->readDataToLength(6, -1, 1);
        pair.client->startTLS(c.settings);
        pair.client->writeData(bytesOf("secret"), -1, 2);
        // Waits for either outcome, so a case that goes the wrong way fails at the checks below
        // and not by running out of time.
        ASSERT_TRUE(runUntil([&] {
            return pair.serverRecorder().count("read") == 1 || pair.clientRecorder->count("disconnect") == 1;
        }));
        if (c.code == 0) {
            EXPECT_EQ(pair.clientRecorder->count("secure"), 1);
            EXPECT_EQ(pair.serverRecorder().readData(), "secret");
            continue;
        }
        // Should the server have read the text after all, there may be no such event; at then
        // throws, which fails the test, where [0] would read past the end.
        const std::optional<NSError> error = pair.clientRecorder->named("disconnect").at(0).error;
        ASSERT_TRUE(error);
        // As in the server cases, a description stands for settings refused at set-up and its
        // absence for a failed handshake.
        EXPECT_EQ(error->domain(), c.description.empty() ? sslErrorDomain : AsyncSocketErrorDomain);
        EXPECT_EQ(error->code(), c.code);
        if (!c.description.empty()) {
            EXPECT_EQ(error->localizedDescription(), c.description);
        }
        EXPECT_EQ(pair.clientRecorder->count("secure"), 0);
        // The server learns of it as a failed handshake, never as a secured connection.
        ASSERT_TRUE(runUntil([&] { return pair.serverRecorder().count("disconnect") == 1; }));
        const std::optional<NSError> serverError = pair.serverRecorder().named("disconnect")[0].error;
        ASSERT_TRUE(serverError);
        EXPECT_EQ(serverError->domain(), sslErrorDomain) << describeError(serverError);
        // The queued text must not have crossed, neither through TLS nor as plain bytes.
        EXPECT_EQ(pair.serverRecorder().count("read"), 0);
    }
}

// Covers a peer that closes or resets before the handshake is done, first with the socket as
// server and then as client. All of these are to end with the same code.
TEST(AsyncSocketTLS, APeerThatGoesAwayDuringTheHandshakeEndsItWithClosedAbort) {
    struct Case {
        std::string name;
        std::string sent;  // by the client before it goes
        bool reset;
    };
    // The start of a handshake record that announces more than comes.
    const std::string partialRecord("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11);
    // The explicit length given to partialRecord keeps the zero bytes inside it; without it the
    // text would stop at the first one.
    const Case cases[] = {
        {"closing before sending anything", "", false},
        {"closing in the middle of a record", partialRecord, false},
        {"resetting in the middle of a record", partialRecord, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Connection connection;
        ASSERT_TRUE(connection.server);
        connection.server->startTLS(serverSettings());
        // For the first case the text is empty, so nothing is sent at all.
        sendAll(connection.client, c.sent);
        if (c.reset) {
            // Lingering for 0 seconds makes close discard the connection with a reset in place of
            // an orderly end.
            const linger abortive{1, 0};
            setsockopt(connection.client, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
        }
        ::close(connection.client);
        connection.client = -1;
        ASSERT_TRUE(runUntil([&] { return connection.recorder().count("disconnect") == 1; }));
        const std::optional<NSError> error = connection.recorder().named("disconnect")[0].error;
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain(), sslErrorDomain);
        EXPECT_EQ(error->code(), statusCode(SSLStatus::ClosedAbort));
        EXPECT_EQ(connection.recorder().count("secure"), 0);
    }

    // The same from the client's side: the server goes while the client waits for its answer.
    trustTestCA();
    SocketPair pair;
    ASSERT_TRUE(pair.server);
    pair.client->startTLS({{kCFStreamSSLPeerName, Value("localhost")}});
    pair.server->readDataWithTimeout(-1, 1);  // the client's hello, read as plain bytes
    ASSERT_TRUE(runUntil([&] { return pair.serverRecorder().count("read") == 1; }));
    // The client has sent its hello and has had no answer, so this close falls in the middle of
    // its handshake.
    pair.server->disconnect();
    ASSERT_TRUE(runUntil([&] { return pair.clientRecorder->count("disconnect") == 1; }));
    const std::optional<NSError> error = pair.clientRecorder->named("disconnect")[0].error;
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), sslErrorDomain);
    EXPECT_EQ(error->code(), statusCode(SSLStatus::ClosedAbort));
}

// A single read can pull in the line that asks for TLS together with the first handshake bytes
// behind it. The strict engine carries those bytes over into the handshake; the relaxed one ends
// the connection with an error.
TEST(AsyncSocketTLS, HandshakeBytesThatArriveBeforeTheMarkerAreKeptOnlyByTheStrictEngine) {
    struct Case {
        std::string name;
        Dictionary extra;
        bool secures;
    };
    // The two cases differ only in this one server setting, which brings in the relaxed engine.
    const Case cases[] = {
        {"strict engine", {}, true},
        {"relaxed engine", {{kCFStreamSSLAllowsAnyRoot, Value(true)}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        trustTestCA();
        SocketPair pair;
        ASSERT_TRUE(pair.server);
        // The client asks for the upgrade and starts its handshake before the server reads a
        // byte; both leave in one segment, so the server learns of them together.
        setCorked(*pair.client, true);
        pair.client->writeData(bytesOf("STARTTLS\n"), -1, 1);
        pair.client->startTLS({{kCFStreamSSLPeerName, Value("localhost")}});
        // Waits in the client's queue until the handshake is done, so it is not part of what the
        // cork holds back.
        pair.client->writeData(bytesOf("hello"), -1, 2);
        // "STARTTLS\n" is 9 bytes, so a tenth unsent byte proves that the handshake has begun
        // behind it.
        ASSERT_TRUE(runUntil([&] { return queuedBytes(*pair.client, TIOCOUTQ) > 9; }));
        setCorked(*pair.client, false);
        // The server has not been asked to read yet. Waiting for more than 9 bytes makes sure that
        // its first read finds handshake bytes past the line; otherwise the case would test
        // nothing.
        ASSERT_TRUE(runUntil([&] { return queuedBytes(*pair.server, FIONREAD) > 9; }));
        // One read takes the request line and, past it, the start of the client's handshake.
        pair.server->readDataToData(AsyncSocket::LFData(), -1, 3);
        pair.server->startTLS(serverSettings(c.extra));
        pair.server->readDataToLength(5, -1, 4);
        // The strict case ends with a second read and the relaxed one with a disconnect; either
        // lets the checks go on.
        ASSERT_TRUE(runUntil([&] {
            return pair.serverRecorder().count("read") == 2 || pair.serverRecorder().count("disconnect") == 1;
        }));
        // Whatever becomes of the upgrade, the plain line before it must be delivered.
        ASSERT_GE(pair.serverRecorder().count("read"), 1)
            << describeError(pair.serverRecorder().events.back().error) << " client: " << describeError(pair.clientRecorder->events.back().error);
        // The read ends at the newline, so the handshake bytes behind it must not show up in its
        // data.
        EXPECT_EQ(pair.serverRecorder().named("read").at(0).data, "STARTTLS\n");
        if (c.secures) {
            EXPECT_EQ(pair.serverRecorder().readData(), "STARTTLS\nhello");
            EXPECT_EQ(pair.serverRecorder().count("secure"), 1);
        } else {
            // Reported under the socket's own domain, as the fault lies in the transition and not
            // in the negotiation.
            const std::optional<NSError> error = pair.serverRecorder().named("disconnect").at(0).error;
            ASSERT_TRUE(error);
            EXPECT_EQ(error->domain(), AsyncSocketErrorDomain);
            EXPECT_EQ(error->code(), AsyncSocketOtherError);
            EXPECT_EQ(error->localizedDescription(), "Invalid TLS transition. Handshake has already been read from socket.");
        }
    }
}

// Both directions are busy at once with far more than the socket buffers hold, so each side has to
// go on reading while its own writes are held up.
TEST(AsyncSocketTLS, LargeTransfersBothWaysArriveWholeAndInOrder) {
    trustTestCA();
    SocketPair pair;
    ASSERT_TRUE(pair.server);
    // 6 << 20 is 6291456 bytes. The other direction gets 12345 more and capital letters, so the
    // two texts cannot be mistaken for each other.
    constexpr std::size_t size = 6 << 20;
    const std::string toClient = pattern(size, 'a');
    const std::string toServer = pattern(size + 12345, 'A');
    pair.server->startTLS(serverSettings());
    pair.client->startTLS({{kCFStreamSSLPeerName, Value("localhost")}});
    // Many writes of uneven sizes one way, one big write the other.
    for (std::size_t at = 0, step = 1; at < size; at += step, step = step * 3 % 70001 + 1)
        pair.server->writeData(bytesOf(toClient.substr(at, step)), -1, 1);
    // The server's pieces run 1, 4, 13, 40 and so on, never above 70001 bytes, so they range from
    // far below a TLS record's 16384 bytes to over four times that. This single write has to be
    // split up by the socket.
    pair.client->writeData(bytesOf(toServer), -1, 2);
    // One read for the whole length, so a single "read" event means that everything has arrived.
    pair.client->readDataToLength(size, -1, 3);
    pair.server->readDataToLength(toServer.size(), -1, 4);
    ASSERT_TRUE(runUntil([&] {
        return pair.clientRecorder->count("read") == 1 && pair.serverRecorder().count("read") == 1;
    })) << describeError(pair.clientRecorder->events.back().error);
    // Compared inside EXPECT_TRUE, so a failure does not print megabytes of text as EXPECT_EQ
    // would.
    EXPECT_TRUE(pair.clientRecorder->readData() == toClient);
    EXPECT_TRUE(pair.serverRecorder().readData() == toServer);
    // However many records it took, the one big write is reported complete once.
    EXPECT_EQ(pair.clientRecorder->count("write"), 1);
    EXPECT_EQ(pair.clientRecorder->count("disconnect"), 0);
    EXPECT_EQ(pair.serverRecorder().count("disconnect"), 0);
}

// Data and the end of the stream may already lie waiting when the server first reads; the data has
// to come out before the close is reported.
TEST(AsyncSocketTLS, BytesSentJustBeforeThePeersGoodbyeAreReadThenTheSocketClosesWithCode7) {
    trustTestCA();
    SocketPair pair;
    ASSERT_TRUE(pair.server);
    pair.server->startTLS(serverSettings());
    pair.client->startTLS({{kCFStreamSSLPeerName, Value("localhost")}});
    // Waits until the handshake is over, so the close that follows counts as the end of a secured
    // connection and not as an aborted handshake.
    ASSERT_TRUE(runUntil([&] { return pair.serverRecorder().count("secure") == 1; }));
    // Nobody reads on the server while the last words and the goodbye arrive.
    pair.client->writeData(bytesOf("last words"), -1, 1);
    pair.client->disconnectAfterWriting();
    ASSERT_TRUE(runUntil([&] { return pair.clientRecorder->count("disconnect") == 1; }));
    // The client closed by its own request, so it sees no error.
    EXPECT_FALSE(pair.clientRecorder->named("disconnect")[0].error);
    // This read takes "last", the next one what is left, and the third finds only the end of the
    // stream, which disconnects the server.
    pair.server->readDataToLength(4, -1, 2);
    pair.server->readDataWithTimeout(-1, 3);
    pair.server->readDataWithTimeout(-1, 4);
    ASSERT_TRUE(runUntil([&] { return pair.serverRecorder().count("disconnect") == 1; }));
    EXPECT_EQ(pair.serverRecorder().readData(), "last words");
    const std::optional<NSError> error = pair.serverRecorder().named("disconnect")[0].error;
    ASSERT_TRUE(error);
    // After the handshake, the peer's goodbye is an ordinary close in the socket's own domain,
    // unlike the ClosedAbort of a handshake cut short.
    EXPECT_EQ(error->domain(), AsyncSocketErrorDomain);
    EXPECT_EQ(error->code(), AsyncSocketClosedError);
}

}  // namespace
