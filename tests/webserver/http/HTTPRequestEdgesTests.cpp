// Requests at the edges of the protocol, over real sockets: clients that end their side after
// asking, clients that wait for an invitation before sending a body, methods a path does not
// take, and requests without a single host.

#include <fstream>

#include <gtest/gtest.h>
#include <sys/socket.h>

#include "tests/webserver/http/ServerTesting.h"
#include "tests/webserver/http/TestConnections.h"

namespace {

// Content-Length is counted from the body, so post("second") announces 6 bytes. The extra header
// lines land directly before the blank line that ends the header, so each must bring its own line
// end.
std::string post(const std::string& body, const std::string& extra = "") {
    return "POST /echo HTTP/1.1\r\nHost: test\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + extra +
           "\r\n" + body;
}

TEST(HTTPRequestEdges, AClientThatEndsItsSideAfterAskingGetsEveryAnswer) {
    TestServer server(echoConnectionClass());
    // Larger than the socket buffers: the end of the input arrives while the answer cannot
    // all be written.
    std::string large(3 * 1024 * 1024, '\0');
    // The letters repeat with a period of 26, so a lost, doubled or swapped block shows up in the
    // comparison unless its shift happens to be a multiple of 26.
    for (std::size_t i = 0; i < large.size(); ++i) large[i] = char('a' + i % 26);
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before a client asks for it.
    std::ofstream(server.root() + "/large.txt", std::ios::binary) << large;

    struct Case {
        const char* name;
        std::string requests;
        std::vector<std::string> bodies;
        // The end of the input can reach the server before, during or after its answer, so one
        // pass proves little; the slower cases get fewer repetitions.
        int rounds;
    };
    const Case cases[] = {
        {"GET", getMessage("/data.bin"), {TestServer::dataFile()}, 50},
        {"POST", post("build output"), {"build output"}, 50},
        {"two pipelined", getMessage("/index.html") + post("second"), {"<h1>root</h1>", "second"}, 10},
        {"large file", getMessage("/large.txt"), {large}, 5},
    };
    for (const auto& c : cases) {
        int answered = 0;
        for (int round = 0; round < c.rounds; ++round) {
            Client client(server.port());
            // For the pipelined case both requests leave in this one send, and the two replies
            // must come back in the order asked.
            ASSERT_TRUE(client.send(c.requests));
            ::shutdown(client.fd(), SHUT_WR);
            bool whole = true;
            for (const auto& body : c.bodies) {
                const auto reply = client.readReply();
                // Once a reply is missing or wrong, whole stays false for the round. The
                // pointer-like reply is tested before it is used, so a connection that ended early
                // counts as unanswered instead of crashing.
                whole = whole && reply && reply->status == 200 && reply->body == body;
            }
            // Then the server closes: nothing more was asked.
            if (whole && client.closesWithoutAnswer()) ++answered;
        }
        // Checked once per case and not per round, so a failure tells how many of the rounds went
        // well.
        EXPECT_EQ(answered, c.rounds) << c.name;
    }
}

TEST(HTTPRequestEdges, InvitesABodyOnlyWhenTheRequestCanBeTaken) {
    // With this connection class a body of 5 bytes is taken and one of 11 is refused with 413,
    // before any of it is sent.
    TestServer server(Class<HTTPConnection>::of<SmallBodiesConnection>());
    const std::string expect = "Expect: 100-continue\r\n";
    struct Case {
        std::string header;  // sent first
        std::string body;    // sent once invited
        int firstStatus;
        // Zero means that the first status is already the whole answer and nothing more is read.
        int finalStatus;
    };
    const Case cases[] = {
        {"POST /echo HTTP/1.1\r\nHost: test\r\nContent-Length: 5\r\n" + expect + "\r\n", "hello", 100, 200},
        {"POST /echo HTTP/1.1\r\nHost: test\r\nTransfer-Encoding: chunked\r\nExpect: 100-Continue\r\n\r\n",
         "5\r\nhello\r\n0\r\n\r\n", 100, 200},
        {"POST /echo HTTP/1.1\r\nHost: test\r\nContent-Length: 11\r\n" + expect + "\r\n", "", 413, 0},
        {"POST /missing HTTP/1.1\r\nHost: test\r\nContent-Length: 5\r\n" + expect + "\r\n", "", 405, 0},
        // HTTP/1.0 has no interim answers: the body is simply expected.
        {"POST /echo HTTP/1.0\r\nContent-Length: 5\r\n" + expect + "\r\n", "hello", 200, 0},
    };
    for (const auto& c : cases) {
        Client client(server.port());
        ASSERT_TRUE(client.send(c.header));
        // No invitation comes here, so the body has to go out before reading. Otherwise the server
        // would wait for 5 bytes while the client waits for the reply.
        if (c.firstStatus == 200) {
            ASSERT_TRUE(client.send(c.body));
        }
        auto reply = client.readReply();
        ASSERT_TRUE(reply) << c.header;
        EXPECT_EQ(reply->status, c.firstStatus) << c.header;
        if (c.finalStatus == 0) continue;
        // Reached only after a 100: the invited body goes out on the same connection, and the
        // second reply is the real answer.
        ASSERT_TRUE(client.send(c.body));
        reply = client.readReply();
        ASSERT_TRUE(reply) << c.header;
        EXPECT_EQ(reply->status, c.finalStatus) << c.header;
        EXPECT_EQ(reply->body, "hello") << c.header;
    }

    // curl asks by itself for a body this large, and would wait uninvited for longer than it may
    // run at all.
    TestServer echo(echoConnectionClass());
    const std::string upload = echo.outside() + "/upload.bin";
    std::ofstream(upload, std::ios::binary) << std::string(2 * 1024 * 1024, 'x');
    // The output holds the final status and the bytes curl uploaded: 2 * 1024 * 1024 = 2097152, so
    // the whole file went out after the invitation.
    EXPECT_EQ(runCommand("curl -s " + curlMaxTime() + " --expect100-timeout " + std::to_string(scaledWholeSeconds(60)) +
                         " -o /dev/null -w '%{http_code} %{size_upload}' "
                         "-H 'Expect: 100-continue' --data-binary @" + upload + " '" + echo.url("/echo") + "'"),
              "200 2097152");
}

TEST(HTTPRequestEdges, RefusedMethodsListWhatThePathTakes) {
    struct Case {
        Class<HTTPConnection> connectionClass;
        std::string request;
        std::string allow;
    };
    // The list depends on the path and the connection class: /echo also names POST, while a plain
    // file names just the two reading methods, even when the refused request was itself a POST.
    const Case cases[] = {
        {Class<HTTPConnection>::of<HTTPConnection>(), "DELETE /index.html HTTP/1.1\r\nHost: test\r\n\r\n", "GET, HEAD"},
        {Class<HTTPConnection>::of<HTTPConnection>(), "POST /index.html HTTP/1.1\r\nHost: test\r\nContent-Length: 1\r\n\r\nx",
         "GET, HEAD"},
        {echoConnectionClass(), "PUT /echo HTTP/1.1\r\nHost: test\r\nContent-Length: 1\r\n\r\nx", "GET, HEAD, POST"},
    };
    for (const auto& c : cases) {
        // The connection class is handed over when the server is made, so each case needs a server
        // of its own.
        TestServer server(c.connectionClass);
        Client client(server.port());
        ASSERT_TRUE(client.send(c.request));
        const auto reply = client.readReply();
        ASSERT_TRUE(reply) << c.request;
        EXPECT_EQ(reply->status, 405) << c.request;
        EXPECT_EQ(reply->header("Allow"), c.allow) << c.request;
    }
}

TEST(HTTPRequestEdges, RefusesRequestsWithoutASingleHost) {
    TestServer server;
    struct Case {
        std::string request;
        int status;
    };
    // Field names compare without regard to case, and two equal values are still two hosts.
    // HTTP/1.0 may leave the host out, but may not send two.
    const Case cases[] = {
        {"GET /index.html HTTP/1.1\r\n\r\n", 400},
        {"GET /index.html HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n", 400},
        {"GET /index.html HTTP/1.1\r\nHost: a\r\nhost: a\r\n\r\n", 400},
        {"GET /index.html HTTP/1.0\r\nHost: a\r\nHost: b\r\n\r\n", 400},
        {"GET /index.html HTTP/1.1\r\nHost: test:8080\r\n\r\n", 200},
        // An empty host is what a target without an authority sends.
        {"GET /index.html HTTP/1.1\r\nHost:\r\n\r\n", 200},
        {"GET /index.html HTTP/1.0\r\n\r\n", 200},
    };
    for (const auto& c : cases) {
        Client client(server.port());
        ASSERT_TRUE(client.send(c.request));
        const auto reply = client.readReply();
        ASSERT_TRUE(reply) << c.request;
        EXPECT_EQ(reply->status, c.status) << c.request;
        // A refusal also ends the connection: the reply announces it, and the client then sees the
        // close with no second answer. The accepted cases are not checked for this.
        if (c.status == 400) {
            EXPECT_EQ(reply->header("Connection"), "close") << c.request;
            EXPECT_TRUE(client.closesWithoutAnswer()) << c.request;
        }
    }
}

}  // namespace
