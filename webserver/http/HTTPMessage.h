#pragma once

// One HTTP request or response inside the web server. A connection parses a request by
// appending the bytes it reads to an empty request until the header is complete, and builds
// every response header as a response message that it serialises. A thin owner of the
// platform's message: each operation forwards to it.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/net/CFHTTPMessage.h"

class HTTPMessage {
public:
    // An empty request ready to receive bytes.
    static HTTPMessage emptyRequest();
    static HTTPMessage request(std::string method, std::string url, std::string version);
    // With no description the standard phrase for the status is used.
    static HTTPMessage response(int statusCode, std::optional<std::string> description, std::string version);

    // False when the bytes cannot be parsed; parseError() then says whether the message was
    // malformed (answer 400) or broke a limit (disconnect without an answer).
    bool appendData(std::span<const std::uint8_t> data) { return message_.appendBytes(data); }
    bool appendData(std::string_view data) { return message_.appendBytes(data); }
    bool isHeaderComplete() const { return message_.isHeaderComplete(); }
    CFHTTPMessage::ParseError parseError() const { return message_.parseError(); }

    // "HTTP/1.1", "HTTP/1.0" or the text the request line gave.
    std::string version() const { return message_.version(); }
    // The server speaks HTTP/1.0 and HTTP/1.1 only; any other version is answered 505.
    bool hasSupportedVersion() const;
    std::string method() const { return message_.requestMethod(); }
    // The request target: path and query exactly as sent.
    std::string url() const { return message_.requestURL(); }
    int statusCode() const { return message_.responseStatusCode(); }

    const std::vector<CFHTTPHeaderField>& allHeaderFields() const { return message_.allHeaderFields(); }
    // Case-insensitive; repeated headers come joined with ", ".
    std::optional<std::string> headerField(std::string_view name) const { return message_.headerFieldValue(name); }
    // Sets or replaces the header; false (and nothing set) for a name or value that could not
    // be sent as one header line.
    bool setHeaderField(std::string_view name, std::string_view value) {
        return message_.setHeaderFieldValue(name, value);
    }

    Bytes messageData() const { return message_.serializedMessage(); }
    const Bytes& body() const { return message_.body(); }
    void setBody(Bytes body) { message_.setBody(std::move(body)); }

private:
    explicit HTTPMessage(CFHTTPMessage message) : message_(std::move(message)) {}

    CFHTTPMessage message_;
};
