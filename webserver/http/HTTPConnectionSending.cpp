// The sending half of HTTPConnection: response headers, bodies plain, chunked and in byte
// ranges, the pacing of body portions against the socket's write queue, and keep-alive.

#include "webserver/http/HTTPConnection.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "platform/foundation/Clock.h"
#include "platform/foundation/NSDateFormatter.h"
#include "platform/foundation/NSUUID.h"
#include "webserver/http/HTTPConnectionTags.h"
#include "webserver/http/HTTPFieldText.h"
#include "webserver/http/HTTPLog.h"
#include "webserver/http/HTTPLogPrefix.h"

namespace {

// The most body bytes pulled from a response at once, and the most waiting to be written.
constexpr std::uint64_t kMaximumPortion = 262144;
// Covers headers, chunk framing and part headers, and a first portion merged into the header's
// write. Body portions written on their own get AsyncSocketNoTimeout, so a slow client may take as
// long as it needs.
constexpr double kHeaderWriteTimeout = 30;
// A first body portion up to this size goes out in the same write as the header (a small file
// whole).
constexpr std::size_t kHeaderMergeLimit = 65536;

Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

// The last chunk and the empty trailer, once the previous chunk's line end is out.
const Bytes& lastChunk() {
    // Without a leading line end, unlike chunkedTransferFooter: it follows either the header
    // itself or a kWriteChunkEnd write that already closed the previous chunk.
    static const Bytes text = bytesOf("0\r\n\r\n");
    return text;
}

}  // namespace

// ----- Wire texts -----

std::string HTTPConnection::dateAsString(Date date) {
    static std::mutex mutex;  // guards the formatter's cache below: every connection's queue dates its replies
    static const NSDateFormatter formatter = [] {
        NSDateFormatter f;
        f.setDateFormat("EEE, dd MMM y HH:mm:ss 'GMT'");
        f.setTimeZone(NSTimeZone::GMT());
        f.setLocale(NSLocale("en_US"));
        return f;
    }();
    // NaN is unequal to every number, so the first call always formats.
    static double cachedSecond = std::nan("");
    static std::string cachedText;
    // Whole seconds are the cache key: 12.2 and 12.9 both become 12 and share one text.
    const double second = std::floor(date.secondsSince1970);
    std::lock_guard lock(mutex);
    // Every response carries the date: format each second once.
    if (second != cachedSecond) {
        cachedText = formatter.stringFromDate(Date{second});
        cachedSecond = second;
    }
    // The returned copy is made before the lock is released, so another queue cannot change the
    // text while it is being copied.
    return cachedText;
}

// The last position is inclusive, hence the minus one: location 0 and length 500 of 1234 give
// "bytes 0-499/1234". The range must not be empty, as length 0 at location 0 would wrap around.
std::string HTTPConnection::contentRangeText(ByteRange range, std::uint64_t contentLength) {
    return "bytes " + std::to_string(range.location) + "-" + std::to_string(range.location + range.length - 1) + "/" +
           std::to_string(contentLength);
}

Bytes HTTPConnection::chunkedTransferSizeLineForLength(std::uint64_t length) {
    // Room enough for any length: at most 16 hexadecimal digits, the line end and the terminating
    // zero make 19. A full portion of 262144 bytes gives "40000" and the line end.
    char line[24];
    const int size = std::snprintf(line, sizeof line, "%llx\r\n", static_cast<unsigned long long>(length));
    return Bytes(line, line + size);
}

// The leading line end closes the data of the chunk just written, so this replaces the
// kWriteChunkEnd write rather than following it.
Bytes HTTPConnection::chunkedTransferFooter() { return bytesOf("\r\n0\r\n\r\n"); }

Bytes HTTPConnection::preprocessResponse(HTTPMessage& response) {
    response.setHeaderField("Date", dateAsString(Clock::now()));
    response.setHeaderField("Accept-Ranges", "bytes");
    // The response's own fields go in last, after the date and whatever the caller has set. With
    // no current response, only the two fields above are added.
    if (httpResponse_) {
        for (const auto& [name, value] : httpResponse_->httpHeaders()) response.setHeaderField(name, value);
    }
    return response.messageData();
}

Bytes HTTPConnection::preprocessErrorResponse(HTTPMessage& response) { return preprocessResponse(response); }

// Needs ranges_ to be set and not empty. Content-Length counts the bytes of the range, while the
// full length appears only in Content-Range.
HTTPMessage HTTPConnection::newUniRangeResponse(std::uint64_t contentLength) {
    const ByteRange range = ranges_->front();
    auto response = HTTPMessage::response(206, std::nullopt, kCFHTTPVersion1_1);
    response.setHeaderField("Content-Length", std::to_string(range.length));
    response.setHeaderField("Content-Range", contentRangeText(range, contentLength));
    return response;
}

// Builds all part headers before anything is sent, because Content-Length must count them too.
// With a 36-character boundary, bytes 0-99 and 200-299 of 1000 give part headers of 76 and 79
// bytes, 200 bytes of data and a closing line of 44: 399 in all. The sending code must write
// exactly these texts, or the length is wrong.
HTTPMessage HTTPConnection::newMultiRangeResponse(std::uint64_t contentLength) {
    auto response = HTTPMessage::response(206, std::nullopt, kCFHTTPVersion1_1);
    ranges_boundry_ = NSUUID().UUIDString();
    ranges_headers_.clear();
    std::uint64_t total = 0;
    for (const ByteRange& range : *ranges_) {
        const std::string partHeader = "\r\n--" + ranges_boundry_ + "\r\nContent-Range: " +
                                       contentRangeText(range, contentLength) + "\r\n\r\n";
        ranges_headers_.push_back(bytesOf(partHeader));
        total += partHeader.size() + range.length;
    }
    total += ("\r\n--" + ranges_boundry_ + "--\r\n").size();
    response.setHeaderField("Content-Length", std::to_string(total));
    response.setHeaderField("Content-Type", "multipart/byteranges; boundary=" + ranges_boundry_);
    return response;
}

// ----- Write-queue accounting -----

void HTTPConnection::recordPortion(std::uint64_t size) {
    // writeQueueSize_ is the sum of this list and counts body bytes only, not headers or chunk
    // framing. Each recorded portion needs one write whose completion calls popPortion.
    responseDataSizes_.push_back(size);
    writeQueueSize_ += size;
}

void HTTPConnection::popPortion() {
    // Writes complete in the order they were queued, so the front entry is the one that finished.
    // The list is empty when a final write carried no recorded portion, as with a HEAD reply or a
    // chunked footer.
    if (responseDataSizes_.empty()) return;
    writeQueueSize_ -= responseDataSizes_.front();
    responseDataSizes_.pop_front();
}

// ----- Sending -----

void HTTPConnection::sendResponseHeadersAndBody() {
    if (!httpResponse_ || !asyncSocket_) return;
    // Nothing is marked as sent here, so the next responseHasAvailableData comes back to this
    // method and tries again.
    if (httpResponse_->delayResponseHeaders()) return;

    const bool isChunked = httpResponse_->isChunked();
    const std::uint64_t contentLength = isChunked ? 0 : httpResponse_->contentLength();
    const bool isZeroLengthResponse = !isChunked && contentLength == 0;

    std::optional<HTTPMessage> response;
    // ranges_ later selects how the body is continued: unset for a plain body, one entry for a
    // single range, more for multipart. It must therefore describe this response before any write
    // completes.
    ranges_.reset();
    // Ranges need a known total length, so a chunked response ignores the Range header. A header
    // that parseRangeRequest rejects is ignored as well, and the whole body goes out with the
    // response's own status.
    if (!isChunked) {
        if (const auto rangeHeader = request_->headerField("Range")) {
            if (auto ranges = parseRangeRequest(*rangeHeader, contentLength)) {
                ranges_ = std::move(*ranges);
                rangeIndex_ = 0;
                response = ranges_->size() == 1 ? newUniRangeResponse(contentLength) : newMultiRangeResponse(contentLength);
            }
        }
    }
    if (!response) {
        response = HTTPMessage::response(httpResponse_->status(), std::nullopt, kCFHTTPVersion1_1);
        if (isChunked) {
            response->setHeaderField("Transfer-Encoding", "chunked");
        } else {
            response->setHeaderField("Content-Length", std::to_string(contentLength));
        }
    }

    Bytes header = preprocessResponse(*response);
    // From here on, responseHasAvailableData continues the body instead of sending the header
    // again.
    sentResponseHeaders_ = true;
    // The header is the whole reply here, so it carries the final tag and its completion ends the
    // request. A HEAD reply still states the length or chunked encoding worked out above.
    if (request_->method() == "HEAD" || isZeroLengthResponse) {
        asyncSocket_->writeData(std::move(header), kHeaderWriteTimeout, kWriteFinal);
        return;
    }

    if (!ranges_) {
        const auto data = httpResponse_->readDataOfLength(kMaximumPortion);
        if (data && !data->empty()) {
            recordPortion(data->size());
            writeStandardPortion(data, std::move(header));
        } else {
            // No data yet: the header goes alone, and its completion triggers nothing. The body
            // begins when the response reports data through responseHasAvailableData, unless a
            // chunked one is already done, which is ended at once.
            asyncSocket_->writeData(std::move(header), kHeaderWriteTimeout, kWriteHeader);
            if (isChunked && httpResponse_->isDone()) asyncSocket_->writeData(lastChunk(), kHeaderWriteTimeout, kWriteFinal);
        }
    } else if (ranges_->size() == 1) {
        const ByteRange range = ranges_->front();
        httpResponse_->setOffset(range.location);
        const auto data = httpResponse_->readDataOfLength(std::min(range.length, kMaximumPortion));
        if (data && !data->empty()) {
            recordPortion(data->size());
            // A portion as long as the range is all of it, so its write is the final one.
            // Otherwise the completion of kWriteRangeBody fetches the rest.
            writeHeaderAndPortion(std::move(header), data, data->size() == range.length ? kWriteFinal : kWriteRangeBody);
        } else {
            asyncSocket_->writeData(std::move(header), kHeaderWriteTimeout, kWriteHeader);
        }
    } else {
        // No write in this branch is final, even if the first part is read whole: the closing
        // boundary is still to come, and continueSendingMultiRangeResponseBody sends it after the
        // last part.
        asyncSocket_->writeData(std::move(header), kHeaderWriteTimeout, kWriteHeader);
        asyncSocket_->writeData(ranges_headers_.front(), kHeaderWriteTimeout, kWriteHeader);
        const ByteRange range = ranges_->front();
        httpResponse_->setOffset(range.location);
        const auto data = httpResponse_->readDataOfLength(std::min(range.length, kMaximumPortion));
        if (data && !data->empty()) {
            recordPortion(data->size());
            asyncSocket_->writeData(data, AsyncSocketNoTimeout, kWriteRangesBody);
        }
    }
}

// The tag belongs to the body portion. When both go out in one write, that write takes the tag, so
// the portion is still popped and the body continued exactly once.
void HTTPConnection::writeHeaderAndPortion(Bytes header, const std::shared_ptr<const Bytes>& data, long tag) {
    if (data->size() <= kHeaderMergeLimit) {
        header.insert(header.end(), data->begin(), data->end());
        asyncSocket_->writeData(std::move(header), kHeaderWriteTimeout, tag);
        return;
    }
    asyncSocket_->writeData(std::move(header), kHeaderWriteTimeout, kWriteHeader);
    asyncSocket_->writeData(data, AsyncSocketNoTimeout, tag);
}

void HTTPConnection::writeStandardPortion(const std::shared_ptr<const Bytes>& data, std::optional<Bytes> header) {
    // A chunk is a size line, the data and a line end, queued together so that nothing gets in
    // between. The data's completion pops the portion, and only the line end's completion pulls
    // the next one.
    if (httpResponse_->isChunked()) {
        if (header) asyncSocket_->writeData(std::move(*header), kHeaderWriteTimeout, kWriteHeader);
        asyncSocket_->writeData(chunkedTransferSizeLineForLength(data->size()), kHeaderWriteTimeout, kWriteChunkSize);
        asyncSocket_->writeData(data, AsyncSocketNoTimeout, kWriteChunkData);
        if (httpResponse_->isDone()) {
            asyncSocket_->writeData(chunkedTransferFooter(), kHeaderWriteTimeout, kWriteFinal);
        } else {
            asyncSocket_->writeData(bytesOf("\r\n"), kHeaderWriteTimeout, kWriteChunkEnd);
        }
        return;
    }
    // isDone is asked after the read that produced this data, so a true answer means no further
    // portion follows and this write can end the response.
    const long tag = httpResponse_->isDone() ? kWriteFinal : kWriteBody;
    if (header) {
        writeHeaderAndPortion(std::move(*header), data, tag);
    } else {
        asyncSocket_->writeData(data, AsyncSocketNoTimeout, tag);
    }
}

void HTTPConnection::continueSendingStandardResponseBody() {
    // A full queue waits for a completion to make room. The check also keeps the subtraction below
    // from wrapping: with 200000 bytes queued, at most 62144 more are read.
    if (!httpResponse_ || !asyncSocket_ || writeQueueSize_ >= kMaximumPortion) return;
    const auto data = httpResponse_->readDataOfLength(kMaximumPortion - writeQueueSize_);
    if (data && !data->empty()) {
        recordPortion(data->size());
        writeStandardPortion(data, std::nullopt);
    } else if (httpResponse_->isChunked() && httpResponse_->isDone()) {
        // The last portion was empty: end the body after the chunk already out.
        asyncSocket_->writeData(lastChunk(), kHeaderWriteTimeout, kWriteFinal);
    }
}

void HTTPConnection::continueSendingSingleRangeResponseBody() {
    if (!httpResponse_ || !asyncSocket_ || writeQueueSize_ >= kMaximumPortion) return;
    const ByteRange range = ranges_->front();
    const std::uint64_t offset = httpResponse_->offset();
    // The whole range has been read and its final write is queued already. Going on would make the
    // subtraction below wrap.
    if (offset >= range.end()) return;
    const std::uint64_t left = range.end() - offset;
    const auto data = httpResponse_->readDataOfLength(std::min(left, kMaximumPortion - writeQueueSize_));
    if (data && !data->empty()) {
        recordPortion(data->size());
        // For a range of 500000 bytes, the first portion takes 262144 and leaves 237856. A read
        // that returns all of these is tagged final, a shorter one leads to another round.
        asyncSocket_->writeData(data, AsyncSocketNoTimeout, data->size() == left ? kWriteFinal : kWriteRangeBody);
    }
}

// Each call does one step: more of the current part, the start of the next part, or the closing
// boundary. rangeIndex_ names the current part, and the response's offset tells how far it has
// been read.
void HTTPConnection::continueSendingMultiRangeResponseBody() {
    if (!httpResponse_ || !asyncSocket_ || writeQueueSize_ >= kMaximumPortion) return;
    const std::uint64_t room = kMaximumPortion - writeQueueSize_;
    const ByteRange range = (*ranges_)[rangeIndex_];
    const std::uint64_t offset = httpResponse_->offset();
    if (offset < range.end()) {
        const auto data = httpResponse_->readDataOfLength(std::min(range.end() - offset, room));
        if (data && !data->empty()) {
            recordPortion(data->size());
            asyncSocket_->writeData(data, AsyncSocketNoTimeout, kWriteRangesBody);
        }
        // Returns even if nothing could be read, so an unfinished part is never left for the next
        // one. The response's next report of data resumes it.
        return;
    }
    if (++rangeIndex_ < ranges_->size()) {
        asyncSocket_->writeData(ranges_headers_[rangeIndex_], kHeaderWriteTimeout, kWriteHeader);
        const ByteRange next = (*ranges_)[rangeIndex_];
        // Moving the offset into the new part makes later calls take the branch above, so this
        // part's header is written once even if no data is ready yet.
        httpResponse_->setOffset(next.location);
        const auto data = httpResponse_->readDataOfLength(std::min(next.length, room));
        if (data && !data->empty()) {
            recordPortion(data->size());
            asyncSocket_->writeData(data, AsyncSocketNoTimeout, kWriteRangesBody);
        }
        return;
    }
    asyncSocket_->writeData(bytesOf("\r\n--" + ranges_boundry_ + "--\r\n"), kHeaderWriteTimeout, kWriteFinal);
}

// ----- Asynchronous responses -----

void HTTPConnection::responseHasAvailableData(const HTTPResponsePtr& sender) {
    // The block holds the connection strongly, so it lives until the block has run, but the
    // response only weakly. A report for a response that was finished or replaced meanwhile is
    // dropped below, since it must not drive the body of another request.
    connectionQueue_->async([self = shared_from_this(), weakSender = std::weak_ptr<HTTPResponse>(sender)] {
        const auto sender = weakSender.lock();
        if (!sender || sender != self->httpResponse_) {
            HTTPLogWarn(logPrefix("HTTPConnection", self.get()) +
                        ": responseHasAvailableData: - Sender is not current httpResponse");
            return;
        }
        if (!self->sentResponseHeaders_) {
            self->sendResponseHeadersAndBody();
        } else if (!self->ranges_) {
            self->continueSendingStandardResponseBody();
        } else if (self->ranges_->size() == 1) {
            self->continueSendingSingleRangeResponseBody();
        } else {
            self->continueSendingMultiRangeResponseBody();
        }
    });
}

void HTTPConnection::responseDidAbort(const HTTPResponsePtr& sender) {
    connectionQueue_->async([self = shared_from_this(), weakSender = std::weak_ptr<HTTPResponse>(sender)] {
        const auto sender = weakSender.lock();
        if (!sender || sender != self->httpResponse_) {
            HTTPLogWarn(logPrefix("HTTPConnection", self.get()) + ": responseDidAbort: - Sender is not current httpResponse");
            return;
        }
        // The client gets what was already queued, then the end of the connection.
        if (self->asyncSocket_) self->asyncSocket_->disconnectAfterWriting();
    });
}

// ----- Write completions and keep-alive -----

void HTTPConnection::socketDidWriteDataWithTag(AsyncSocket&, long tag) {
    // Completions pace the body: each pops what was written, then asks for more. Header, size line
    // and interim writes fall to the default, because whatever follows them is already queued or
    // waits for the response.
    switch (tag) {
    case kWriteBody:
        popPortion();
        continueSendingStandardResponseBody();
        break;
    case kWriteChunkData:
        // Only the accounting changes here. The chunk's line end or the footer is queued right
        // behind, and its completion decides what comes next.
        popPortion();
        break;
    case kWriteChunkEnd:
        continueSendingStandardResponseBody();
        break;
    case kWriteRangeBody:
        popPortion();
        continueSendingSingleRangeResponseBody();
        break;
    case kWriteRangesBody:
        popPortion();
        continueSendingMultiRangeResponseBody();
        break;
    case kWriteFinal:
        // The final write may be a body portion or just a header, footer or boundary. In the
        // latter case the list is empty and this does nothing.
        popPortion();
        responseDidFinishWriting(false);
        break;
    case kWriteFinalAndClose:
        popPortion();
        responseDidFinishWriting(true);
        break;
    default:
        break;
    }
}

void HTTPConnection::responseDidFinishWriting(bool close) {
    if (httpResponse_) httpResponse_->connectionDidClose();
    // Must be decided before finishResponse, which clears the request: shouldDie would then find
    // none and close every connection.
    const bool doDie = close || shouldDie();
    finishResponse();
    responseDataSizes_.clear();
    writeQueueSize_ = 0;
    if (doDie) {
        if (asyncSocket_) asyncSocket_->disconnect();
        return;
    }
    // The connection is kept: the next request is read from the same socket, with the write
    // accounting back at zero.
    if (asyncSocket_) startReadingRequest();
}

// HTTP/1.1 stays open unless the client sends "Connection: close", and HTTP/1.0 closes unless it
// sends "Keep-Alive", both in any letter case. Without a request the connection closes, and with
// another version it stays open.
bool HTTPConnection::shouldDie() {
    if (!request_) return true;
    const std::string version = request_->version();
    const auto connection = request_->headerField("Connection");
    if (version == kCFHTTPVersion1_1) return connection && equalsIgnoringCase(*connection, "close");
    if (version == kCFHTTPVersion1_0) return !(connection && equalsIgnoringCase(*connection, "Keep-Alive"));
    return false;
}

// Drops what belongs to one request. The portion sizes are not touched here;
// responseDidFinishWriting clears them itself.
void HTTPConnection::finishResponse() {
    request_.reset();
    httpResponse_.reset();
    ranges_.reset();
    ranges_headers_.clear();
    ranges_boundry_.clear();
}
