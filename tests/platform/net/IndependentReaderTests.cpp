// Serialised messages read back by an HTTP implementation that is not ours: Python's
// http.client, which the machines have.

#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/net/CFHTTPMessage.h"
#include "tests/support/Python.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

// What Python prints running the code on the file, errors after.
std::string pythonReads(const std::string& script, const std::string& file) {
    // A Python traceback therefore lands in the compared text: the test fails and shows the
    // reason, without a check of the exit status.
    const PythonRun run = runPythonReader({"-c", script, file});
    return run.output + run.errors;
}

TEST(IndependentReader, PythonReadsOurResponses) {
    auto response = CFHTTPMessage::createResponse(206, std::nullopt, kCFHTTPVersion1_1);
    ASSERT_TRUE(response.setHeaderFieldValue("Date", "Thu, 10 Dec 2026 05:30:25 GMT"));
    ASSERT_TRUE(response.setHeaderFieldValue("Accept-Ranges", "bytes"));
    ASSERT_TRUE(response.setHeaderFieldValue("Content-Range", "bytes 0-9/1000"));
    // Must match the ten bytes of the body, since http.client reads as many as this field says.
    ASSERT_TRUE(response.setHeaderFieldValue("Content-Length", "10"));
    response.setBody(Bytes{'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'});

    TemporaryDirectory folder;
    const std::string file = (folder.path() / "response").string();
    {
        // The inner block closes the stream at its end, so the bytes are flushed to the file
        // before Python opens it.
        const Bytes bytes = response.serializedMessage();
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // HTTPResponse takes its input from the socket's makefile(), so a class that opens the file
    // there can stand in for a connection. begin() reads the status line and the headers.
    const std::string script =
        "import http.client, sys\n"
        "class Socket:\n"
        "    def makefile(self, *args, **kwargs): return open(sys.argv[1], \"rb\")\n"
        "r = http.client.HTTPResponse(Socket(), method=\"GET\")\n"
        "r.begin()\n"
        "print(r.status, r.reason, r.version)\n"
        "for name, value in r.getheaders(): print(name + \"=\" + value)\n"
        "print(r.read().decode())\n";
    // http.client gives the version as 11 for HTTP/1.1. "Partial Content" was filled in from the
    // code 206, as no description was passed.
    EXPECT_EQ(pythonReads(script, file),
              "206 Partial Content 11\n"
              "Date=Thu, 10 Dec 2026 05:30:25 GMT\n"
              "Accept-Ranges=bytes\n"
              "Content-Range=bytes 0-9/1000\n"
              "Content-Length=10\n"
              "0123456789\n");
}

}  // namespace
