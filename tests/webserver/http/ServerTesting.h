#pragma once

// What the server tests share: a document root with a few files served by a server on the
// loopback, a plain blocking client that speaks raw HTTP, the web server's log as the tests
// see it, and a way to run the independent clients (curl, Python's http.client).

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/Sanitizer.h"
#include "tests/support/TemporaryDirectory.h"
#include "tests/support/TimeLimits.h"
#include "webserver/http/HTTPServer.h"

// A server on "localhost" (IPv4 and IPv6) at a port of the system's choosing, serving a
// fresh folder that holds:
//   data.bin      1,000 bytes, byte i = i % 251
//   index.html    "<h1>root</h1>"
//   docs/index.htm "<p>docs</p>"
//   empty.txt     nothing
// Its end stops the server and waits until every connection it took in is gone.
class TestServer {
public:
    explicit TestServer(Class<HTTPConnection> connectionClass = Class<HTTPConnection>::of<HTTPConnection>(),
                        HTTPLimits limits = {});
    ~TestServer();

    const std::string& root() const { return root_; }
    // The folder that holds the root (files placed there are outside it).
    std::string outside() const { return folder_.string(); }
    std::uint16_t port() const { return port_; }
    const HTTPServerPtr& server() const { return server_; }
    std::string url(const std::string& path, bool ipv6 = false) const;

    static std::string dataFile();  // the content of data.bin

private:
    TemporaryDirectory folder_;
    std::string root_;
    HTTPServerPtr server_;
    std::uint16_t port_ = 0;
};

struct HTTPReply {
    int status = 0;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // Case-insensitive; none when absent.
    std::optional<std::string> header(const std::string& name) const;
};

// One blocking TCP connection to the server. Its waits are given in seconds on a quiet machine:
// each grows by the time-out scale (tests/support/TimeLimits.h).
class Client {
public:
    explicit Client(std::uint16_t port, const std::string& host = "127.0.0.1");
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    bool isConnected() const { return fd_ != -1; }
    // False when the server has closed the connection.
    bool send(const std::string& bytes);
    // The next response: header, then the body by its length or chunks (none for HEAD).
    std::optional<HTTPReply> readReply(bool headRequest = false, double timeoutSeconds = 10);
    // True when the server closed the connection without sending anything more.
    bool closesWithoutAnswer(double timeoutSeconds = 10);
    // Everything until the server closes the connection.
    std::string readToEnd(double timeoutSeconds = 10);
    int fd() const { return fd_; }

private:
    // At least one more byte into buffer_; false at the end of the stream or the time-out.
    bool fill(double timeoutSeconds);

    int fd_ = -1;
    std::string buffer_;
};

// The web server's warnings and errors while the object lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    std::vector<std::string> messages();
    // Some message holds the text.
    bool contains(const std::string& text);

private:
    struct State {
        std::mutex mutex;  // guards messages: the log arrives on the logging queues
        std::vector<std::string> messages;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// Standard output of a shell command (its exit status in *status when asked).
std::string runCommand(const std::string& command, int* status = nullptr);
// curl's option that ends its run after 20 seconds on a quiet machine, grown by the time-out scale.
std::string curlMaxTime();
// Runs curl with the arguments (quietly, curlMaxTime()): what it printed, errors too.
std::string curl(const std::string& arguments);
// A GET request for the path as a client writes it, with any extra header lines.
std::string getMessage(const std::string& path, const std::string& extra = "");
void writeFile(const std::string& path, const std::string& content);
bool hasIPv6Loopback();
