// The server as real clients see it: curl and Python's http.client, over IPv4 and IPv6.

#include <fstream>

#include <gtest/gtest.h>

#include "tests/support/Python.h"
#include "tests/support/RunLoopTesting.h"
#include "tests/webserver/http/ServerTesting.h"

namespace {

// The address families to test, as values for an "is IPv6" flag. IPv4 is always included; IPv6
// joins when the machine has a loopback address for it, so hosts without one still pass.
std::vector<bool> families() {
    std::vector<bool> ipv6{false};
    if (hasIPv6Loopback()) ipv6.push_back(true);
    return ipv6;
}

TEST(HTTPClients, CurlFetchesFilesHeadersAndRanges) {
    TestServer server;
    const std::string data = TestServer::dataFile();
    for (bool ipv6 : families()) {
        const std::string url = server.url("/data.bin", ipv6);
        // Comparing inside EXPECT_TRUE keeps a thousand binary bytes out of the failure message.
        EXPECT_TRUE(curl("'" + url + "'") == data) << url;
        const std::string head = curl("-I '" + url + "'");
        EXPECT_NE(head.find("HTTP/1.1 200 OK"), std::string::npos) << head;
        EXPECT_NE(head.find("Content-Length: 1000"), std::string::npos) << head;

        // Outcomes are the status and the number of body bytes. The file's last byte is 999, so
        // "0-1000" reaches past the end and yields the whole file with 200; the overlapping
        // "0-9,5-14" does the same.
        const std::pair<const char*, const char*> ranges[] = {
            {"0-99", "206 100"}, {"-100", "206 100"}, {"950-", "206 50"}, {"0-1000", "200 1000"}, {"0-9,5-14", "200 1000"},
        };
        for (const auto& [range, outcome] : ranges) {
            EXPECT_EQ(curl("-o /dev/null -w '%{http_code} %{size_download}' -r " + std::string(range) + " '" + url + "'"),
                      outcome)
                << range;
        }
        const std::string parts = curl("-i -r 0-9,20-29 '" + url + "'");
        EXPECT_NE(parts.find("HTTP/1.1 206"), std::string::npos) << parts;
        EXPECT_NE(parts.find("Content-Range: bytes 0-9/1000"), std::string::npos);
        EXPECT_NE(parts.find("Content-Range: bytes 20-29/1000"), std::string::npos);

        EXPECT_EQ(curl("-0 -o /dev/null -w '%{http_code}' '" + url + "'"), "200");
        // curl's -0 selects HTTP/1.0, where keeping the connection must be asked for. Each of the
        // two URLs needs its own -o, and the status is written once per transfer, hence "200200".
        EXPECT_EQ(curl("-0 -H 'Connection: Keep-Alive' -o /dev/null -o /dev/null -w '%{http_code}' '" + url + "' '" + url + "'"),
                  "200200");
        EXPECT_EQ(curl("-H 'Connection: CLOSE' -o /dev/null -w '%{http_code}' '" + url + "'"), "200");
    }
}

TEST(HTTPClients, CurlIsRefusedMethodsTheServerDoesNotServe) {
    TestServer server;
    for (bool ipv6 : families()) {
        // Each entry is a piece of curl command line rather than a bare method name, so that PUT
        // can bring a body along.
        for (const char* method : {"-X PUT -d x", "-X DELETE"}) {
            const std::string reply = curl(std::string("-i ") + method + " '" + server.url("/data.bin", ipv6) + "'");
            EXPECT_NE(reply.find("HTTP/1.1 405 Method Not Allowed"), std::string::npos) << reply;
            EXPECT_NE(reply.find("Connection: close"), std::string::npos) << reply;
        }
    }
}

TEST(HTTPClients, CurlTraversalProbesNeverLeaveTheDocumentRoot) {
    TestServer server;
    std::ofstream(server.outside() + "/secret.txt") << "secret";
    for (bool ipv6 : families()) {
        for (const char* probe : {"/../secret.txt", "/%2e%2e/secret.txt", "/..%2fsecret.txt", "/docs/..%2f..%2fsecret.txt",
                                  "/secret.txt%00", "/data.bin%00/../../secret.txt"}) {
            // Without --path-as-is curl would resolve the "/../" parts itself and the server would
            // never see them. The expected reply begins with a space because the body in front of
            // it is empty.
            const std::string reply =
                curl("--path-as-is -w ' %{http_code}' '" + server.url("", ipv6) + probe + "'");
            EXPECT_EQ(reply, " 404") << probe;
        }
    }
}

TEST(HTTPClients, PythonReusesOneConnectionForAHundredRequests) {
    TestServer server;
    // The client alternates between two files and notes the identity of its socket after each
    // response. http.client drops its socket when the server ends the connection and opens another
    // for the next request, so a single identity together with a socket still present at the end
    // means the connection was reused.
    const std::string script = R"(
import http.client, sys
host, port, limit = sys.argv[1], int(sys.argv[2]), float(sys.argv[3])
expected = bytes(i % 251 for i in range(1000))
conn = http.client.HTTPConnection(host, port, timeout=limit)
sockets = set()
for i in range(100):
    path = "/data.bin" if i % 2 == 0 else "/index.html"
    conn.request("GET", path)
    response = conn.getresponse()
    body = response.read()
    assert response.status == 200, response.status
    assert body == (expected if i % 2 == 0 else b"<h1>root</h1>"), i
    sockets.add(id(conn.sock))
assert conn.sock is not None and len(sockets) == 1, sockets
print("ok")
)";
    std::ofstream(server.outside() + "/client.py") << script;
    for (bool ipv6 : families()) {
        // The script's arguments are the host, the port and the time limit in seconds, the last
        // one scaled for slow machines.
        const PythonRun run = runPython({server.outside() + "/client.py", ipv6 ? "::1" : "127.0.0.1", std::to_string(server.port()),
                                         std::to_string(scaledSeconds(20))});
        EXPECT_EQ(run.status, 0) << run.errors;
        EXPECT_EQ(run.output, "ok\n");
    }
    // The script has exited and its sockets are closed, but the server notices that
    // asynchronously, so the count is awaited rather than read once.
    EXPECT_TRUE(runUntil([&] { return server.server()->numberOfHTTPConnections() == 0; }));
}

}  // namespace
