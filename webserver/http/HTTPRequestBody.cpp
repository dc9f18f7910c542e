/*
 * Turns a complete request header into one of four outcomes. start() splits on whether the
 * connection expects a body; both branches settle the framing first and the method second, and a
 * refusal has already gone through the connection when it is returned. An expected body must then
 * pass the size limit before the connection and the reader are told of it. After Reading,
 * readTag() and deadline() describe the reads, and received() takes each portion.
 */
#include "webserver/http/HTTPRequestBody.h"

#include "platform/foundation/Clock.h"
#include "webserver/http/HTTPConnection.h"
#include "webserver/http/HTTPConnectionTags.h"
#include "webserver/http/HTTPFieldText.h"
#include "webserver/http/HTTPLog.h"
#include "webserver/http/HTTPLogPrefix.h"
#include "webserver/http/HTTPRequestReader.h"
#include "webserver/http/RequestBodyFraming.h"

namespace {

// Marks a chunked body, whose length is not known in advance; readTag() tells the two framings
// apart by it.
constexpr std::uint64_t kChunkedBodyLength = ~std::uint64_t(0);
constexpr double kInterimWriteTimeout = 30;

}  // namespace

HTTPRequestBody::Start HTTPRequestBody::start(const HTTPMessage& request, HTTPRequestReader& reader) {
    const std::string method = request.method();
    const std::string uri = request.url();
    if (connection_.expectsRequestBodyFromMethod(method, uri)) return startExpectedBody(request, reader);

    // Framing is checked even where no body is expected, and before the method, so bad framing is
    // handled as an invalid request rather than an unknown method.
    const auto framing = RequestBodyFraming::forRequest(request, false);
    if (framing.kind == RequestBodyFraming::Kind::Invalid) {
        HTTPLogWarn(logPrefix("HTTPConnection", &connection_) + ": " + std::string(framing.logText()));
        connection_.handleInvalidRequest({});
        return Start::Refused;
    }
    // Clears the figures of an earlier request, which readTag() would otherwise still go by.
    requestContentLength_ = 0;
    requestContentLengthReceived_ = 0;
    reader.expectBody(0);
    if (!connection_.supportsMethod(method, uri)) {
        connection_.handleUnknownMethod(method);
        return Start::Refused;
    }
    return Start::NoBody;
}

HTTPRequestBody::Start HTTPRequestBody::startExpectedBody(const HTTPMessage& request, HTTPRequestReader& reader) {
    const std::string method = request.method();
    const std::string uri = request.url();
    const auto framing = RequestBodyFraming::forRequest(request, true);
    if (framing.kind == RequestBodyFraming::Kind::Invalid) {
        HTTPLogWarn(logPrefix("HTTPConnection", &connection_) + ": " + std::string(framing.logText()));
        connection_.handleInvalidRequest({});
        return Start::Refused;
    }
    if (!connection_.supportsMethod(method, uri)) {
        connection_.handleUnknownMethod(method);
        return Start::Refused;
    }
    const std::uint64_t maximum = connection_.maximumRequestBodySize(method, uri);
    const bool chunked = framing.kind == RequestBodyFraming::Kind::Chunked;
    // Only a declared length can be refused up front, and one equal to the maximum passes; for a
    // chunked body the reader is given the maximum instead.
    if (!chunked && framing.contentLength > maximum) {
        connection_.handleRequestBodyTooLarge();
        return Start::Refused;
    }
    requestContentLength_ = chunked ? kChunkedBodyLength : framing.contentLength;
    requestContentLengthReceived_ = 0;
    connection_.prepareForBodyWithSize(requestContentLength_);
    // Leaves before the deadline and any interim answer, as there is nothing to read. A chunked
    // body does not come this way even if it proves empty, because its length here is the all-ones
    // mark.
    if (requestContentLength_ == 0) {
        reader.expectBody(0);
        return Start::Complete;
    }
    // One deadline covers the whole body: received() does not extend it, so many small portions
    // gain no time.
    deadline_ = std::chrono::steady_clock::now() + TimeScale::scaled(connection_.config()->limits().bodyTimeout);
    sendContinueIfExpected(request, reader);
    if (chunked) {
        reader.expectChunkedBody(maximum);
    } else {
        reader.expectBody(requestContentLength_);
    }
    return Start::Reading;
}

void HTTPRequestBody::received(std::span<const std::uint8_t> data) {
    requestContentLengthReceived_ += data.size();
    connection_.processBodyData(data);
}

long HTTPRequestBody::readTag() const {
    return requestContentLength_ == kChunkedBodyLength ? kReadChunkedBody : kReadBody;
}

// A client that asks waits for this before it sends the body; one that sent some already needs
// no invitation. A request refused before its body (405, 413) gets its answer instead.
void HTTPRequestBody::sendContinueIfExpected(const HTTPMessage& request, const HTTPRequestReader& reader) {
    const auto expect = request.headerField("Expect");
    if (!expect || !equalsIgnoringCase(trimBlanks(*expect), "100-continue")) return;
    const auto& socket = connection_.asyncSocket();
    if (request.version() != kCFHTTPVersion1_1 || reader.heldBytes() > 0 || !socket) return;
    // Built once, on first use, and shared by later calls; the bytes are const, so several pending
    // writes can refer to them.
    static const auto interim = [] {
        const std::string_view text = "HTTP/1.1 100 Continue\r\n\r\n";
        return std::make_shared<const Bytes>(text.begin(), text.end());
    }();
    socket->writeData(interim, kInterimWriteTimeout, kWriteInterim);
}
