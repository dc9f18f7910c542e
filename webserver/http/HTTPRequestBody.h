#pragma once

// The body of the request a connection is reading: once the header is complete it decides,
// from the method and the framing, whether a body comes, how long it may be and how it is
// read; then it counts the portions and hands them to the connection's processBodyData.
// Everything runs on the connection queue.

#include <chrono>
#include <cstdint>
#include <span>

class HTTPConnection;
class HTTPMessage;
class HTTPRequestReader;

class HTTPRequestBody {
public:
    explicit HTTPRequestBody(HTTPConnection& connection) : connection_(connection) {}
    HTTPRequestBody(const HTTPRequestBody&) = delete;
    HTTPRequestBody& operator=(const HTTPRequestBody&) = delete;

    enum class Start {
        Refused,   // answered with an error status
        NoBody,    // the method takes none: answer the request
        Complete,  // an empty body: finish it and answer the request
        Reading,   // the reader takes the body
    };
    // For a request whose header is complete; tells the reader how the body is framed.
    Start start(const HTTPMessage& request, HTTPRequestReader& reader);
    void received(std::span<const std::uint8_t> data);

    // The read tag and deadline of the body being read.
    long readTag() const;
    std::chrono::steady_clock::time_point deadline() const { return deadline_; }

private:
    Start startExpectedBody(const HTTPMessage& request, HTTPRequestReader& reader);
    void sendContinueIfExpected(const HTTPMessage& request, const HTTPRequestReader& reader);

    HTTPConnection& connection_;
    // The declared length, all bits set for a chunked body.
    std::uint64_t requestContentLength_ = 0;
    std::uint64_t requestContentLengthReceived_ = 0;
    std::chrono::steady_clock::time_point deadline_;
};
