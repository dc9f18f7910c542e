/*
 * Writes one answer at a time, pulling the body from the response in portions. send() writes the
 * header with the first portion; each finished write then comes back to socketDidWrite(), where
 * its tag decides whether another portion is pulled or the answer is over. writeQueue_ holds the
 * sizes of portions read but not yet written and so limits what waits in memory. A response with
 * nothing ready rests until it calls responseHasAvailableData(). After the final write the
 * connection closes or starts on its next request.
 */
#include "webserver/http/HTTPResponseSender.h"

#include <algorithm>

#include "webserver/http/HTTPConnection.h"
#include "webserver/http/HTTPConnectionTags.h"
#include "webserver/http/HTTPLog.h"
#include "webserver/http/HTTPLogPrefix.h"

namespace {

// The most body bytes pulled from a response at once, and the most waiting to be written.
constexpr std::uint64_t kMaximumPortion = 262144;
constexpr double kHeaderWriteTimeout = 30;
constexpr double kErrorWriteTimeout = 30;
// A first body portion up to this size goes out in the same write as the header (a small file
// whole).
constexpr std::size_t kHeaderMergeLimit = 65536;

Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

// The last chunk and the empty trailer, once the previous chunk's line end is out.
const Bytes& lastChunk() {
    static const Bytes text = bytesOf("0\r\n\r\n");
    return text;
}

}  // namespace

HTTPResponseSender::~HTTPResponseSender() {
    if (httpResponse_) httpResponse_->connectionDidClose();
}

void HTTPResponseSender::send(HTTPResponsePtr response) {
    httpResponse_ = std::move(response);
    sentResponseHeaders_ = false;
    sentLastBytes_ = false;
    sendResponseHeadersAndBody();
}

// The caller's tag decides what follows: after kWriteFinal the connection may be kept, after
// kWriteFinalAndClose it is closed. The length of 0 tells a client on a kept connection that no
// body comes.
void HTTPResponseSender::writeErrorResponse(int status,
                                            const std::vector<std::pair<std::string, std::string>>& headers,
                                            long tag) {
    auto response = HTTPMessage::response(status, std::nullopt, kCFHTTPVersion1_1);
    response.setHeaderField("Content-Length", "0");
    for (const auto& [name, value] : headers) response.setHeaderField(name, value);
    Bytes data = connection_.preprocessErrorResponse(response);
    if (const auto& socket = connection_.asyncSocket()) socket->writeData(std::move(data), kErrorWriteTimeout, tag);
}

void HTTPResponseSender::connectionDidClose() {
    if (httpResponse_) httpResponse_->connectionDidClose();
    httpResponse_.reset();
}

void HTTPResponseSender::release() {
    // Drops the response without telling it that it is finished, unlike connectionDidClose().
    httpResponse_.reset();
    ranges_.reset();
}

// ----- The header and the first portion -----

void HTTPResponseSender::sendResponseHeadersAndBody() {
    const auto& socket = connection_.asyncSocket();
    if (!httpResponse_ || !socket) return;
    // sentResponseHeaders_ stays false, so the response's later responseHasAvailableData() runs
    // this method again from the start.
    if (httpResponse_->delayResponseHeaders()) return;

    const bool isChunked = httpResponse_->isChunked();
    const std::uint64_t contentLength = isChunked ? 0 : httpResponse_->contentLength();
    const bool isZeroLengthResponse = !isChunked && contentLength == 0;
    const HTTPMessage* request = connection_.request();

    std::optional<HTTPMessage> response;
    // continueSending() chooses its path by ranges_, so those of the previous answer must not
    // survive.
    ranges_.reset();
    if (!isChunked) {
        if (const auto rangeHeader = request->headerField("Range")) {
            ranges_ = HTTPByteRangeBody::forRequest(*rangeHeader, contentLength);
            // With ranges to serve, the header comes from ranges_ and the response's own status is
            // not asked for.
            if (ranges_) response = ranges_->responseHeader();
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

    Bytes header = connection_.preprocessResponse(*response);
    sentResponseHeaders_ = true;
    // The header is the whole answer here, so it carries the final tag. For HEAD it still states
    // the length of the body left out.
    if (request->method() == "HEAD" || isZeroLengthResponse) {
        write(std::move(header), kHeaderWriteTimeout, kWriteFinal);
        return;
    }

    if (ranges_) {
        sendFirstRangesPortion(std::move(header));
    } else if (const auto data = readPortion(kMaximumPortion)) {
        writeStandardPortion(data, std::move(header));
    } else {
        write(std::move(header), kHeaderWriteTimeout, kWriteHeader);
        // The completion of a kWriteHeader write starts nothing, so without data the answer rests
        // here. A chunked response that is already done has its body ended at once.
        if (isChunked && httpResponse_->isDone()) write(lastChunk(), kHeaderWriteTimeout, kWriteFinal);
    }
}

void HTTPResponseSender::sendFirstRangesPortion(Bytes header) {
    const ByteRange range = ranges_->range();
    if (ranges_->isSingle()) {
        httpResponse_->setOffset(range.location);
        if (const auto data = readPortion(std::min(range.length, kMaximumPortion))) {
            // A range at 100 of length 500 that is read in full is final at once. If only 300
            // bytes come, they go out as kWriteRangeBody, and offset 400 leaves 200 for later.
            writeHeaderAndPortion(std::move(header), data, data->size() == range.length ? kWriteFinal : kWriteRangeBody);
        } else {
            write(std::move(header), kHeaderWriteTimeout, kWriteHeader);
        }
        return;
    }
    // With several ranges no portion is tagged final, even one that completes its range, because
    // the closing boundary still has to follow.
    write(std::move(header), kHeaderWriteTimeout, kWriteHeader);
    write(ranges_->partHeader(), kHeaderWriteTimeout, kWriteHeader);
    httpResponse_->setOffset(range.location);
    if (const auto data = readPortion(std::min(range.length, kMaximumPortion))) {
        write(data, AsyncSocketNoTimeout, kWriteRangesBody);
    }
}

void HTTPResponseSender::write(Bytes data, double timeout, long tag) {
    // Set when the write is queued, not when it completes: in between, a response announcing data
    // must not add bytes behind the end. The socket is not checked here, so callers must have done
    // it.
    if (tag == kWriteFinal) sentLastBytes_ = true;
    connection_.asyncSocket()->writeData(std::move(data), timeout, tag);
}

void HTTPResponseSender::write(std::shared_ptr<const Bytes> data, double timeout, long tag) {
    if (tag == kWriteFinal) sentLastBytes_ = true;
    connection_.asyncSocket()->writeData(std::move(data), timeout, tag);
}

std::shared_ptr<const Bytes> HTTPResponseSender::readPortion(std::uint64_t length) {
    auto data = httpResponse_->readDataOfLength(length);
    if (!data || data->empty()) return nullptr;
    // Each portion recorded here must go out under a tag for which socketDidWrite() calls pop(),
    // or its room stays taken for the rest of the answer.
    writeQueue_.record(data->size());
    return data;
}

void HTTPResponseSender::writeHeaderAndPortion(Bytes header, const std::shared_ptr<const Bytes>& data, long tag) {
    // A small portion is copied behind the header, and the joint write takes the data's tag so
    // that the recorded size is popped. A larger one follows as a write of its own, without a
    // time-out.
    if (data->size() <= kHeaderMergeLimit) {
        header.insert(header.end(), data->begin(), data->end());
        write(std::move(header), kHeaderWriteTimeout, tag);
        return;
    }
    write(std::move(header), kHeaderWriteTimeout, kWriteHeader);
    write(data, AsyncSocketNoTimeout, tag);
}

void HTTPResponseSender::writeStandardPortion(const std::shared_ptr<const Bytes>& data, std::optional<Bytes> header) {
    if (httpResponse_->isChunked()) {
        if (header) write(std::move(*header), kHeaderWriteTimeout, kWriteHeader);
        // Only the data counts in writeQueue_, not the size line or line end. isDone() is asked
        // after the read, so the portion that empties the response is followed directly by the
        // footer.
        write(HTTPConnection::chunkedTransferSizeLineForLength(data->size()), kHeaderWriteTimeout, kWriteChunkSize);
        write(data, AsyncSocketNoTimeout, kWriteChunkData);
        if (httpResponse_->isDone()) {
            write(HTTPConnection::chunkedTransferFooter(), kHeaderWriteTimeout, kWriteFinal);
        } else {
            write(bytesOf("\r\n"), kHeaderWriteTimeout, kWriteChunkEnd);
        }
        return;
    }
    // A response of known length has to be done as soon as its last byte is handed out. If it said
    // so only later, this portion would go out as kWriteBody and no write would carry the final
    // tag.
    const long tag = httpResponse_->isDone() ? kWriteFinal : kWriteBody;
    if (header) {
        writeHeaderAndPortion(std::move(*header), data, tag);
    } else {
        write(data, AsyncSocketNoTimeout, tag);
    }
}

// ----- The portions that follow -----

void HTTPResponseSender::continueSending() {
    if (!ranges_) {
        continueSendingStandardResponseBody();
    } else if (ranges_->isSingle()) {
        continueSendingSingleRangeResponseBody();
    } else {
        continueSendingMultiRangeResponseBody();
    }
}

void HTTPResponseSender::continueSendingStandardResponseBody() {
    // Once the answer's last bytes are queued, a response saying it has data changes nothing.
    if (!httpResponse_ || !connection_.asyncSocket() || sentLastBytes_ || writeQueue_.size() >= kMaximumPortion) return;
    // Asks only for the room left: with 200000 bytes still queued that is 62144.
    if (const auto data = readPortion(kMaximumPortion - writeQueue_.size())) {
        writeStandardPortion(data, std::nullopt);
    } else if (httpResponse_->isChunked() && httpResponse_->isDone()) {
        // The last portion was empty: end the body after the chunk already out.
        write(lastChunk(), kHeaderWriteTimeout, kWriteFinal);
    }
}

void HTTPResponseSender::continueSendingSingleRangeResponseBody() {
    if (!httpResponse_ || !connection_.asyncSocket() || sentLastBytes_ || writeQueue_.size() >= kMaximumPortion) return;
    const ByteRange range = ranges_->range();
    const std::uint64_t offset = httpResponse_->offset();
    if (offset >= range.end()) return;
    const std::uint64_t left = range.end() - offset;
    if (const auto data = readPortion(std::min(left, kMaximumPortion - writeQueue_.size()))) {
        // The end of the range decides, not isDone(), as the response may have more bytes behind
        // the range.
        write(data, AsyncSocketNoTimeout, data->size() == left ? kWriteFinal : kWriteRangeBody);
    }
}

void HTTPResponseSender::continueSendingMultiRangeResponseBody() {
    if (!httpResponse_ || !connection_.asyncSocket() || sentLastBytes_ || writeQueue_.size() >= kMaximumPortion) return;
    const std::uint64_t room = kMaximumPortion - writeQueue_.size();
    const ByteRange range = ranges_->range();
    const std::uint64_t offset = httpResponse_->offset();
    if (offset < range.end()) {
        if (const auto data = readPortion(std::min(range.end() - offset, room))) {
            write(data, AsyncSocketNoTimeout, kWriteRangesBody);
        }
        return;
    }
    // The current range is used up. The new offset lies in the new range, so if no data is ready
    // yet, a later call only reads on and does not write the part header twice.
    if (ranges_->nextRange()) {
        write(ranges_->partHeader(), kHeaderWriteTimeout, kWriteHeader);
        const ByteRange next = ranges_->range();
        httpResponse_->setOffset(next.location);
        if (const auto data = readPortion(std::min(next.length, room))) {
            write(data, AsyncSocketNoTimeout, kWriteRangesBody);
        }
        return;
    }
    write(ranges_->closingBoundary(), kHeaderWriteTimeout, kWriteFinal);
}

// ----- Asynchronous responses -----

void HTTPResponseSender::responseHasAvailableData(const HTTPResponsePtr& sender) {
    // A response from an earlier answer may call late, and must not push the current one on.
    if (!sender || sender != httpResponse_) {
        HTTPLogWarn(logPrefix("HTTPConnection", &connection_) +
                    ": responseHasAvailableData: - Sender is not current httpResponse");
        return;
    }
    if (!sentResponseHeaders_) {
        sendResponseHeadersAndBody();
    } else {
        continueSending();
    }
}

// The header may be out already, so no error status can replace it; the early close shows the
// client that the body is incomplete.
void HTTPResponseSender::responseDidAbort(const HTTPResponsePtr& sender) {
    if (!sender || sender != httpResponse_) {
        HTTPLogWarn(logPrefix("HTTPConnection", &connection_) + ": responseDidAbort: - Sender is not current httpResponse");
        return;
    }
    // The client gets what was already queued, then the end of the connection.
    if (const auto& socket = connection_.asyncSocket()) socket->disconnectAfterWriting();
}

// ----- Write completions and keep-alive -----

void HTTPResponseSender::socketDidWrite(long tag) {
    switch (tag) {
    case kWriteBody:
        writeQueue_.pop();
        continueSendingStandardResponseBody();
        break;
    case kWriteChunkData:
        // Only makes room: the chunk's line end is queued behind the data, and its completion asks
        // for the next portion.
        writeQueue_.pop();
        break;
    case kWriteChunkEnd:
        continueSendingStandardResponseBody();
        break;
    case kWriteRangeBody:
        writeQueue_.pop();
        continueSendingSingleRangeResponseBody();
        break;
    case kWriteRangesBody:
        writeQueue_.pop();
        continueSendingMultiRangeResponseBody();
        break;
    case kWriteFinal:
        // The final write may carry no recorded portion, as with HEAD or the closing boundary, so
        // the queue can be empty here.
        writeQueue_.pop();
        responseDidFinishWriting(false);
        break;
    case kWriteFinalAndClose:
        writeQueue_.pop();
        responseDidFinishWriting(true);
        break;
    default:
        break;
    }
}

void HTTPResponseSender::responseDidFinishWriting(bool close) {
    if (httpResponse_) httpResponse_->connectionDidClose();
    const bool doDie = close || connection_.shouldDie();
    // startReadingRequest() asserts that the old request is gone, so this has to run before it.
    // Pipelined bytes the reader still holds are then processed at once, before any new read.
    connection_.finishResponse();
    writeQueue_.clear();
    if (doDie) {
        if (const auto& socket = connection_.asyncSocket()) socket->disconnect();
        return;
    }
    if (connection_.asyncSocket()) connection_.receiver_.startReadingRequest();
}
