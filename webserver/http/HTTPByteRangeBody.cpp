/*
 * Turns a Range header into the header of a 206 answer. The ranges are parsed against the content
 * length once, in forRequest, and responseHeader then picks the plain or the multipart form. The
 * multipart form also makes the boundary and the part headers that partHeader and closingBoundary
 * hand out, so responseHeader has to run before either is used.
 */
#include "webserver/http/HTTPByteRangeBody.h"

#include "platform/foundation/NSUUID.h"

std::optional<HTTPByteRangeBody> HTTPByteRangeBody::forRequest(std::string_view rangeHeader,
                                                               std::uint64_t contentLength) {
    auto ranges = parseRangeRequest(rangeHeader, contentLength);
    if (!ranges) return std::nullopt;
    return HTTPByteRangeBody(std::move(*ranges), contentLength);
}

HTTPMessage HTTPByteRangeBody::responseHeader() {
    return isSingle() ? newUniRangeResponse() : newMultiRangeResponse();
}

std::string HTTPByteRangeBody::contentRangeText(ByteRange range, std::uint64_t contentLength) {
    // The last position is inclusive, hence the minus one: location 0 and length 100 of 1000 give
    // "bytes 0-99/1000". A range must hold at least one byte, since length 0 at location 0 would
    // wrap round.
    return "bytes " + std::to_string(range.location) + "-" + std::to_string(range.location + range.length - 1) + "/" +
           std::to_string(contentLength);
}

Bytes HTTPByteRangeBody::closingBoundary() const {
    const std::string text = "\r\n--" + ranges_boundry_ + "--\r\n";
    return Bytes(text.begin(), text.end());
}

HTTPMessage HTTPByteRangeBody::newUniRangeResponse() const {
    const ByteRange range = ranges_.front();
    auto response = HTTPMessage::response(206, std::nullopt, kCFHTTPVersion1_1);
    response.setHeaderField("Content-Length", std::to_string(range.length));
    response.setHeaderField("Content-Range", contentRangeText(range, contentLength_));
    return response;
}

HTTPMessage HTTPByteRangeBody::newMultiRangeResponse() {
    auto response = HTTPMessage::response(206, std::nullopt, kCFHTTPVersion1_1);
    ranges_boundry_ = NSUUID().UUIDString();
    // Without this a second call would append behind the old part headers, and partHeader would
    // return text carrying the earlier boundary.
    ranges_headers_.clear();
    std::uint64_t total = 0;
    for (const ByteRange& range : ranges_) {
        const std::string partHeader = "\r\n--" + ranges_boundry_ + "\r\nContent-Range: " +
                                       contentRangeText(range, contentLength_) + "\r\n\r\n";
        ranges_headers_.emplace_back(partHeader.begin(), partHeader.end());
        // Content-Length has to match what goes out byte for byte: each part header, each range's
        // bytes and, after the loop, the closing boundary.
        total += partHeader.size() + range.length;
    }
    total += closingBoundary().size();
    response.setHeaderField("Content-Length", std::to_string(total));
    response.setHeaderField("Content-Type", "multipart/byteranges; boundary=" + ranges_boundry_);
    return response;
}
