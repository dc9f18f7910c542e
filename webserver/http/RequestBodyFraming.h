#pragma once

// How the body of a request is delimited, read strictly: when the framing is in any doubt the
// request is refused, so that the bytes of one request are never taken for the next (a body
// smuggled past the connection would be read as a request of its own).
//
// - A method that expects a body: "Transfer-Encoding: chunked" (alone, any case) gives a
//   chunked body; any other transfer coding, or one next to a "Content-Length", is refused.
//   Otherwise "Content-Length" must be present and read strictly.
// - A method that expects none: any "Transfer-Encoding" is refused, and a "Content-Length"
//   must read strictly as 0 when present.

#include <cstdint>
#include <optional>
#include <string_view>

class HTTPMessage;

struct RequestBodyFraming {
    enum class Kind { None, ContentLength, Chunked, Invalid };
    enum class Problem {
        None,
        MissingContentLength,
        UnparsableContentLength,
        UnexpectedBody,
        UnsupportedTransferEncoding,
    };

    // Every Content-Length above this is refused; it keeps all-bits-set free as the chunked
    // marker and every length safe for signed file offsets.
    static constexpr std::uint64_t kMaximumContentLength = 0x7fffffffffffffffULL;

    Kind kind = Kind::None;
    std::uint64_t contentLength = 0;
    Problem problem = Problem::None;

    static RequestBodyFraming forRequest(const HTTPMessage& request, bool expectsBody);

    // A "Content-Length" value: decimal digits only, no sign or blank inside, nothing after
    // them. Repeated headers arrive joined by commas and must all carry the same number.
    static std::optional<std::uint64_t> parseContentLength(std::string_view value);

    // The connection's log sentence for the problem (after its "%@[%p]: " prefix).
    std::string_view logText() const;
};
