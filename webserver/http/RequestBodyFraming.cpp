/*
 * Decides from a request's headers how its body is delimited, or why the request must be refused.
 * forRequest picks the rule set by whether the method expects a body and hands any length it finds
 * to parseContentLength. That splits the value at commas and has each item read by a digits-only
 * parser. The outcome is a plain value: a kind, a length, and a problem that logText turns into a
 * sentence.
 */
#include "webserver/http/RequestBodyFraming.h"

#include "webserver/http/HTTPFieldText.h"
#include "webserver/http/HTTPMessage.h"

namespace {

std::optional<std::uint64_t> parseDigits(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const unsigned digit = static_cast<unsigned>(c - '0');
        // Checking before the multiplication keeps value at or below kMaximumContentLength, so the
        // 64-bit arithmetic cannot wrap.
        if (value > (RequestBodyFraming::kMaximumContentLength - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

// contentLength stays 0 in a refused framing, so callers must look at kind before using it.
RequestBodyFraming invalid(RequestBodyFraming::Problem problem) {
    RequestBodyFraming framing;
    framing.kind = RequestBodyFraming::Kind::Invalid;
    framing.problem = problem;
    return framing;
}

}  // namespace

std::optional<std::uint64_t> RequestBodyFraming::parseContentLength(std::string_view value) {
    std::optional<std::uint64_t> agreed;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = value.find(',', start);
        const auto item = trimBlanks(value.substr(start, comma == std::string_view::npos ? value.npos : comma - start));
        const auto length = parseDigits(item);
        // An empty item fails in parseDigits, so "5," is refused like "5,6", while "5, 5" gives 5.
        if (!length || (agreed && *agreed != *length)) return std::nullopt;
        agreed = length;
        if (comma == std::string_view::npos) return agreed;
        start = comma + 1;
    }
}

RequestBodyFraming RequestBodyFraming::forRequest(const HTTPMessage& request, bool expectsBody) {
    const auto transferEncoding = request.headerField("Transfer-Encoding");
    const auto contentLength = request.headerField("Content-Length");
    RequestBodyFraming framing;

    if (expectsBody) {
        if (transferEncoding) {
            // The whole field must be the one word: "gzip, chunked" is refused, and so is chunked
            // beside any Content-Length, even a valid one.
            if (!equalsIgnoringCase(trimBlanks(*transferEncoding), "chunked") || contentLength) {
                return invalid(Problem::UnsupportedTransferEncoding);
            }
            framing.kind = Kind::Chunked;
            return framing;
        }
        if (!contentLength) return invalid(Problem::MissingContentLength);
        const auto length = parseContentLength(*contentLength);
        if (!length) return invalid(Problem::UnparsableContentLength);
        framing.kind = Kind::ContentLength;
        framing.contentLength = *length;
        return framing;
    }

    if (transferEncoding) return invalid(Problem::UnsupportedTransferEncoding);
    if (contentLength) {
        const auto length = parseContentLength(*contentLength);
        if (!length) return invalid(Problem::UnparsableContentLength);
        // A length of 0 falls through and leaves the kind None, just as if the header were absent.
        if (*length != 0) return invalid(Problem::UnexpectedBody);
    }
    return framing;
}

// The views point at string literals, so they outlive the framing they were asked from.
std::string_view RequestBodyFraming::logText() const {
    switch (problem) {
    case Problem::None: return "";
    case Problem::MissingContentLength: return "Method expects request body, but had no specified Content-Length";
    case Problem::UnparsableContentLength: return "Unable to parse Content-Length header into a valid number";
    case Problem::UnexpectedBody: return "Method not expecting request body had non-zero Content-Length";
    case Problem::UnsupportedTransferEncoding: return "Unsupported or conflicting Transfer-Encoding";
    }
    return "";
}
