#pragma once

// The platform's HTTP message: one request or response, either parsed incrementally from the
// bytes a peer sends or built field by field and serialised.
//
// Parsing is strict, since every host on the network can reach the server: a start line, then
// header lines, each ended by CR LF, then the empty line that completes the header; bytes after
// it are the body. Empty lines before the start line are skipped (they count as lines).
// A line longer than kMaximumLineLength bytes (line end included), or more than
// kMaximumHeaderLines lines before the empty line, make the message invalid.
//
// Header names compare without regard to case. A repeated header keeps the spelling and place
// of its first line and joins the values with ", ". An obsolete folded line (one that starts
// with a blank) continues the previous line's value, joined by one space.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Value.h"

inline constexpr const char* kCFHTTPVersion1_0 = "HTTP/1.0";
inline constexpr const char* kCFHTTPVersion1_1 = "HTTP/1.1";

struct CFHTTPHeaderField {
    std::string name;
    std::string value;
    friend bool operator==(const CFHTTPHeaderField&, const CFHTTPHeaderField&) = default;
};

class CFHTTPMessage {
public:
    // Why appended bytes were refused. Malformed bytes deserve a 400 answer; a line too long
    // or too many lines are treated as an attack and end the connection without one.
    enum class ParseError { None, Malformed, LineTooLong, TooManyLines };

    static constexpr std::size_t kMaximumLineLength = 8190;
    static constexpr std::size_t kMaximumHeaderLines = 100;

    // An empty message ready to receive bytes.
    static CFHTTPMessage createEmpty(bool isRequest);
    static CFHTTPMessage createRequest(std::string method, std::string url, std::string version);
    // With no description the standard phrase for the status is used.
    static CFHTTPMessage createResponse(int statusCode, std::optional<std::string> statusDescription,
                                        std::string version);

    bool isRequest() const { return isRequest_; }

    // Parses the bytes in order. False once the bytes cannot be parsed; the message then stays
    // invalid and refuses every later append.
    bool appendBytes(std::span<const std::uint8_t> bytes);
    bool appendBytes(std::string_view bytes);
    bool isHeaderComplete() const { return headerComplete_; }
    ParseError parseError() const { return error_; }

    const std::string& version() const { return version_; }
    const std::string& requestMethod() const { return method_; }
    // The request target exactly as the request line carries it.
    const std::string& requestURL() const { return url_; }
    int responseStatusCode() const { return statusCode_; }
    const std::string& responseStatusDescription() const { return statusDescription_; }

    // In the order of first appearance.
    const std::vector<CFHTTPHeaderField>& allHeaderFields() const { return fields_; }
    std::optional<std::string> headerFieldValue(std::string_view name) const;
    // Sets or replaces the field. A name that is not a token, or a value holding a control
    // character other than tab (a line break would let the value forge headers), is refused.
    bool setHeaderFieldValue(std::string_view name, std::string_view value);

    // Start line, header lines, empty line, then the body.
    Bytes serializedMessage() const;
    const Bytes& body() const { return body_; }
    void setBody(Bytes body) { body_ = std::move(body); }

    // "OK", "Not Found", ...; the empty text for a status without a standard phrase.
    static std::string_view standardReasonPhrase(int statusCode);

private:
    explicit CFHTTPMessage(bool isRequest) : isRequest_(isRequest) {}

    bool fail(ParseError error);
    bool takeLine(std::string_view line);
    bool takeStartLine(std::string_view line);
    bool takeHeaderLine(std::string_view line);
    CFHTTPHeaderField* findField(std::string_view name);
    const CFHTTPHeaderField* findField(std::string_view name) const;

    bool isRequest_;
    bool headerComplete_ = false;
    bool sawStartLine_ = false;
    ParseError error_ = ParseError::None;
    std::size_t lines_ = 0;
    std::string pendingLine_;
    // The field the last header line went into, for a folded continuation.
    std::optional<std::size_t> lastField_;

    std::string method_;
    std::string url_;
    std::string version_;
    int statusCode_ = 0;
    std::string statusDescription_;
    std::vector<CFHTTPHeaderField> fields_;
    Bytes body_;
};
