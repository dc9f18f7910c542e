/*
 * Gives the HTTP tests a running server over a temporary web folder, a raw socket client, a log
 * recorder and a way to run shell commands. The client collects received bytes in one buffer:
 * fill() appends to it, and readReply() takes exactly one reply from its front, leaving any later
 * bytes for the next call. Waits on the server have a time limit, so a server that stays silent
 * fails a test instead of hanging it.
 */
#include "tests/webserver/http/ServerTesting.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/RunLoopTesting.h"
#include "webserver/http/HTTPLog.h"

namespace {

// The cast matters because std::tolower is undefined for negative values, which a plain char can
// hold.
std::string lower(std::string text) {
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

void writeFile(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

std::string curlMaxTime() { return "--max-time " + std::to_string(scaledWholeSeconds(20)); }

// The -g option turns off curl's own pattern matching, so the brackets in an address such as [::1]
// are taken literally. The arguments go through the shell, so callers must quote them.
std::string curl(const std::string& arguments) { return runCommand("curl -s -g " + curlMaxTime() + " " + arguments + " 2>&1"); }

// The extra text must be whole header lines ending in CRLF, since the blank line that closes the
// header follows it directly.
std::string getMessage(const std::string& path, const std::string& extra) {
    return "GET " + path + " HTTP/1.1\r\nHost: test\r\n" + extra + "\r\n";
}

// ----- TestServer -----

std::string TestServer::dataFile() {
    std::string data(1000, '\0');
    // The pattern repeats every 251 bytes, not 256, so a range shifted by a power of two shows up:
    // byte 256 is 5, while byte 0 is 0.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = char(i % 251);
    return data;
}

// The folder is filled and the server configured before start(). A failed start throws, so a test
// never goes on with a server that is not listening.
TestServer::TestServer(Class<HTTPConnection> connectionClass, HTTPLimits limits) {
    root_ = folder_.string() + "/Web";
    std::filesystem::create_directories(root_ + "/docs");
    writeFile(root_ + "/data.bin", dataFile());
    writeFile(root_ + "/index.html", "<h1>root</h1>");
    writeFile(root_ + "/docs/index.htm", "<p>docs</p>");
    writeFile(root_ + "/empty.txt", "");

    server_ = HTTPServer::init();
    server_->setInterface("localhost");
    server_->setDocumentRoot(root_);
    server_->setConnectionClass(std::move(connectionClass));
    server_->setLimits(limits);
    NSError error;
    if (!server_->start(&error)) throw std::runtime_error("server did not start: " + error.localizedDescription());
    port_ = server_->listeningPort();
}

TestServer::~TestServer() {
    // Every connection and its socket run on the server's connection queue and hold it: once the
    // queue is gone, so are they. A later test's measures (memory, descriptors) then do not count
    // this server's connections still closing.
    const std::weak_ptr<DispatchQueue> connectionQueue = server_->config()->queue();
    // The weak pointer is taken before this because the queue is reached through the server, which
    // reset() lets go. Being weak, it does not itself keep the queue alive while runUntil waits.
    server_->stop();
    server_.reset();
    EXPECT_TRUE(runUntil([&] { return connectionQueue.expired(); })) << "the server's connections outlive it";
}

// An IPv6 address needs brackets in a URL, or its colons could not be told from the one before the
// port.
std::string TestServer::url(const std::string& path, bool ipv6) const {
    return std::string("http://") + (ipv6 ? "[::1]" : "127.0.0.1") + ":" + std::to_string(port_) + path;
}

// ----- HTTPReply -----

std::optional<std::string> HTTPReply::header(const std::string& name) const {
    // Header names compare without regard to case, and the first match wins when a name is
    // repeated.
    for (const auto& [key, value] : headers) {
        if (lower(key) == lower(name)) return value;
    }
    return std::nullopt;
}

// ----- Client -----

Client::Client(std::uint16_t port, const std::string& host) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    // Only numeric addresses are accepted, so connecting never waits for a name lookup.
    hints.ai_flags = AI_NUMERICHOST;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return;
    fd_ = ::socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ != -1 && ::connect(fd_, found->ai_addr, found->ai_addrlen) != 0) {
        ::close(fd_);
        // The value -1 marks a client without a connection, and keeps the destructor from closing
        // the descriptor a second time.
        fd_ = -1;
    }
    ::freeaddrinfo(found);
}

Client::~Client() {
    if (fd_ != -1) ::close(fd_);
}

bool Client::send(const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // A send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a
        // closed connection into an error return; otherwise SIGPIPE could end the whole test
        // program.
        const ssize_t result = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (result < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        sent += std::size_t(result);
    }
    return true;
}

// Makes one wait and at most one read. False can mean a timeout, an error or the peer's close, and
// callers do not learn which.
bool Client::fill(double timeoutSeconds) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, int(timeoutSeconds * 1000)) <= 0) return false;
    char chunk[65536];
    const ssize_t result = ::recv(fd_, chunk, sizeof chunk, 0);
    if (result <= 0) return false;
    buffer_.append(chunk, std::size_t(result));
    return true;
}

std::optional<HTTPReply> Client::readReply(bool headRequest, double timeoutSeconds) {
    // One deadline covers the whole reply, header and body, so a server that sends a byte now and
    // then cannot stretch the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(scaledSeconds(timeoutSeconds));
    const auto left = [&] { return std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count(); };
    std::size_t end;
    while ((end = buffer_.find("\r\n\r\n")) == std::string::npos) {
        if (left() <= 0 || !fill(left())) return std::nullopt;
    }
    HTTPReply reply;
    std::istringstream lines(buffer_.substr(0, end));
    // Drops the header with its four closing characters, so the buffer now starts at the body.
    buffer_.erase(0, end + 4);
    std::string line;
    std::getline(lines, line);
    // "HTTP/1.1 200" has 12 characters, with the status digits at positions 9 to 11.
    if (line.size() < 12) return std::nullopt;
    reply.status = std::stoi(line.substr(9, 3));
    while (std::getline(lines, line)) {
        // std::getline splits at the line feed and leaves the carriage return. The last line has
        // none, because the text was cut before the closing CRLF.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string value = line.substr(colon + 1);
        while (!value.empty() && value.front() == ' ') value.erase(0, 1);
        reply.headers.emplace_back(line.substr(0, colon), value);
    }
    // A reply to HEAD may announce a length but carries no body, so waiting for one would only
    // time out.
    if (headRequest) return reply;
    if (lower(reply.header("Transfer-Encoding").value_or("")) == "chunked") {
        while (true) {
            std::size_t lineEnd;
            while ((lineEnd = buffer_.find("\r\n")) == std::string::npos) {
                if (left() <= 0 || !fill(left())) return std::nullopt;
            }
            const std::size_t size = std::stoul(buffer_.substr(0, lineEnd), nullptr, 16);
            // A chunk is complete with its size line, data and both CRLFs. For "5\r\nhello\r\n",
            // lineEnd is 1 and 1 + 2 + 5 + 2 makes the full 10 bytes.
            while (buffer_.size() < lineEnd + 2 + size + 2) {
                if (left() <= 0 || !fill(left())) return std::nullopt;
            }
            reply.body += buffer_.substr(lineEnd + 2, size);
            buffer_.erase(0, lineEnd + 2 + size + 2);
            // The chunk of size 0 ends the body. It is removed from the buffer first, so the next
            // reply starts cleanly.
            if (size == 0) return reply;
        }
    }
    // Without a Content-Length the body counts as empty, and any bytes that follow stay in the
    // buffer.
    const std::size_t length = std::stoul(reply.header("Content-Length").value_or("0"));
    while (buffer_.size() < length) {
        if (left() <= 0 || !fill(left())) return std::nullopt;
    }
    reply.body = buffer_.substr(0, length);
    buffer_.erase(0, length);
    return reply;
}

bool Client::closesWithoutAnswer(double timeoutSeconds) {
    // Bytes already buffered are an answer, so the connection did not close silently.
    if (!buffer_.empty()) return false;
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, int(scaledSeconds(timeoutSeconds) * 1000)) <= 0) return false;
    char byte;
    const ssize_t result = ::recv(fd_, &byte, 1, 0);
    // An orderly close reads as 0 bytes, and a reset counts as closing too. Running out of time
    // does not: the connection is then still open.
    return result == 0 || (result < 0 && errno == ECONNRESET);
}

// Reads until the peer closes or time runs out, and returns what came in either case. The exchange
// leaves the buffer empty.
std::string Client::readToEnd(double timeoutSeconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(scaledSeconds(timeoutSeconds));
    while (std::chrono::steady_clock::now() < deadline) {
        if (!fill(std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count())) break;
    }
    return std::exchange(buffer_, {});
}

// ----- LogCapture -----

LogCapture::LogCapture() {
    // The handler holds its own share of the state, so the messages stay valid for as long as the
    // handler exists, even past this object. The mutex lets server threads log while a test reads.
    setHTTPLogHandler([state = state_](HTTPLogLevel, int, const std::string& message) {
        std::lock_guard lock(state->mutex);
        state->messages.push_back(message);
    });
}

LogCapture::~LogCapture() { setHTTPLogHandler(nullptr); }

std::vector<std::string> LogCapture::messages() {
    // Hands over what was logged so far.
    setHTTPLogHandler([state = state_](HTTPLogLevel, int, const std::string& message) {
        std::lock_guard lock(state->mutex);
        state->messages.push_back(message);
    });
    std::lock_guard lock(state_->mutex);
    // Returns a copy and removes nothing, so a later call sees the earlier messages again.
    return state_->messages;
}

bool LogCapture::contains(const std::string& text) {
    for (const auto& message : messages()) {
        if (message.find(text) != std::string::npos) return true;
    }
    return false;
}

// ----- Processes and the machine -----

std::string runCommand(const std::string& command, int* status) {
    std::string output;
    // Only standard output is captured, unless the command redirects the rest. If the pipe cannot
    // be opened, the result is empty and status is left unchanged.
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return output;
    char chunk[4096];
    std::size_t read;
    while ((read = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) output.append(chunk, read);
    const int result = ::pclose(pipe);
    // A command that did not exit by itself, for example one killed by a signal, reports -1.
    if (status) *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    return output;
}

bool hasIPv6Loopback() {
    const int fd = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd == -1) return false;
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_loopback;
    // Creating the socket is not enough, since a machine can know IPv6 without having the address
    // ::1. Port 0 lets the system pick a free port, so a busy one cannot spoil the answer.
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

