#pragma once

// The byte ranges a response sends instead of its whole body (a "Range" request): their 206
// header, and for several ranges the "multipart/byteranges" part headers and boundary, with
// the range being sent.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Value.h"
#include "webserver/http/ByteRange.h"
#include "webserver/http/HTTPMessage.h"

class HTTPByteRangeBody {
public:
    // None when the header asks for no satisfiable byte ranges: the body goes whole.
    static std::optional<HTTPByteRangeBody> forRequest(std::string_view rangeHeader, std::uint64_t contentLength);

    bool isSingle() const { return ranges_.size() == 1; }
    // The 206 header: of the one range, or of a multipart body (whose part headers and
    // boundary it makes).
    HTTPMessage responseHeader();

    // The range being sent, and its part header in a multipart body.
    const ByteRange& range() const { return ranges_[rangeIndex_]; }
    const Bytes& partHeader() const { return ranges_headers_[rangeIndex_]; }
    // On to the next range; false after the last, which stays the range.
    bool nextRange() {
        if (rangeIndex_ + 1 == ranges_.size()) return false;
        ++rangeIndex_;
        return true;
    }
    Bytes closingBoundary() const;

    // "bytes 0-99/1000"
    static std::string contentRangeText(ByteRange range, std::uint64_t contentLength);

private:
    HTTPByteRangeBody(std::vector<ByteRange> ranges, std::uint64_t contentLength)
        : ranges_(std::move(ranges)), contentLength_(contentLength) {}
    HTTPMessage newUniRangeResponse() const;
    HTTPMessage newMultiRangeResponse();

    std::vector<ByteRange> ranges_;
    std::vector<Bytes> ranges_headers_;
    std::string ranges_boundry_;
    std::size_t rangeIndex_ = 0;
    std::uint64_t contentLength_ = 0;
};
