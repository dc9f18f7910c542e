/*
 * Drives the reader for one connection and turns its statuses into actions. startReadingRequest()
 * opens a request and socketDidReadData() feeds it; both end in processReceivedBytes(), which asks
 * the socket for more, fails the request or goes on to replyToHTTPRequest(). One request is held
 * at a time, and the old one must be released before the next starts. awaitingBytes_ and
 * inputEnded_ decide what the client's closing does: it ends a waiting connection at once, a busy
 * one after its answer.
 */
#include "webserver/http/HTTPRequestReceiver.h"

#include <algorithm>

#include "platform/foundation/Clock.h"
#include "platform/foundation/NSAssert.h"
#include "webserver/http/HTTPConnection.h"
#include "webserver/http/HTTPConnectionTags.h"
#include "webserver/http/HTTPLog.h"
#include "webserver/http/HTTPLogPrefix.h"
#include "webserver/http/HTTPServer.h"
#include "webserver/http/WebSocket.h"

namespace {

// Seconds of the program's time until a wall-clock deadline: the socket scales its time-outs.
double programSecondsUntil(std::chrono::steady_clock::time_point deadline) {
    // Wall-clock seconds in one program second. If that is 0.1 and 3 wall-clock seconds are left,
    // the result is 30; a deadline already past gives 0, not a negative time-out.
    const auto unit = std::chrono::duration<double>(TimeScale::scaled(1.0)).count();
    const auto left = std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0 || unit <= 0) return 0;
    return left / unit;
}

}  // namespace

// ----- Reading -----

void HTTPRequestReceiver::startReadingRequest() {
    NSAssert(!request_, "Request not properly released in finishBody");
    request_ = HTTPMessage::emptyRequest();
    reader_.beginRequest();
    const auto now = SteadyClock::now();
    idleSince_ = now;
    // Pipelined bytes count at once, so a connection whose next request has partly come is not
    // taken for idle.
    requestBytesReceived_ = reader_.heldBytes();
    // Both deadlines start before any byte has come, so they also limit how long a kept-alive
    // connection waits for its next request.
    headerDeadline_ = now + TimeScale::scaled(connection_.config()->limits().headerTimeout);
    lineDeadline_ = now + TimeScale::scaled(connection_.config()->limits().headerLineTimeout);
    linesSeen_ = 0;
    processReceivedBytes();
}

void HTTPRequestReceiver::socketDidReadData(std::span<const std::uint8_t> data) {
    if (!request_ || !connection_.asyncSocket()) return;
    // Cleared before processing, because readMoreBytes() may set it again within the same call.
    awaitingBytes_ = false;
    requestBytesReceived_ += data.size();
    reader_.append(data);
    processReceivedBytes();
}

void HTTPRequestReceiver::socketDidCloseReadStream() {
    inputEnded_ = true;
    // Waiting for bytes that cannot come: nothing more will be answered. Otherwise the answer
    // under way goes out first (readMoreBytes closes after it).
    if (awaitingBytes_) connection_.socket_.disconnect();
}

std::optional<std::chrono::steady_clock::time_point> HTTPRequestReceiver::idleSince() const {
    // Each condition rules out one case: no socket, no read under way, part of a request received,
    // or a client that has ended its side.
    if (!connection_.asyncSocket() || !awaitingBytes_ || requestBytesReceived_ > 0 || inputEnded_) return std::nullopt;
    return idleSince_;
}

bool HTTPRequestReceiver::closeIfIdle() {
    if (!idleSince()) return false;
    awaitingBytes_ = false;
    connection_.socket_.disconnect();
    return true;
}

void HTTPRequestReceiver::processReceivedBytes() {
    const auto onBody = [this](std::span<const std::uint8_t> data) { body_.received(data); };
    while (request_) {
        const auto status = reader_.process(*request_, onBody);
        // The line deadline moves only when a line has ended. A client sending single bytes
        // without a line feed gains no time, and one that keeps ending lines is still bound by
        // headerDeadline_.
        if (reader_.linesTaken() != linesSeen_) {
            linesSeen_ = reader_.linesTaken();
            lineDeadline_ = SteadyClock::now() + TimeScale::scaled(connection_.config()->limits().headerLineTimeout);
        }
        switch (status) {
        case HTTPRequestReader::Status::NeedsBytes:
            readMoreBytes();
            return;
        case HTTPRequestReader::Status::HeaderComplete:
            headerDidComplete();
            // Body bytes may already be held behind the header, so the reader takes those before
            // more are asked for.
            if (reader_.isReadingBody()) continue;
            return;
        case HTTPRequestReader::Status::BodyComplete:
            connection_.finishBody();
            replyToHTTPRequest();
            return;
        case HTTPRequestReader::Status::Failed:
            requestDidFail();
            return;
        }
    }
}

void HTTPRequestReceiver::requestDidFail() {
    const std::string prefix = logPrefix("HTTPConnection", &connection_);
    // A malformed header and the two chunk failures get the same answer and differ only in the log
    // line; a body over the limit has an answer of its own.
    switch (reader_.failure()) {
    case HTTPRequestReader::Failure::MalformedHeader:
        HTTPLogWarn(prefix + ": Malformed request");
        connection_.handleInvalidRequest({});
        break;
    case HTTPRequestReader::Failure::BadChunkSize:
        HTTPLogWarn(prefix + ": Method expects chunk size, but received something else");
        connection_.handleInvalidRequest({});
        break;
    case HTTPRequestReader::Failure::MissingChunkEnd:
        HTTPLogWarn(prefix + ": Method expects chunk trailer, but is missing");
        connection_.handleInvalidRequest({});
        break;
    case HTTPRequestReader::Failure::BodyTooLarge:
        connection_.handleRequestBodyTooLarge();
        break;
    case HTTPRequestReader::Failure::LimitExceeded:
    case HTTPRequestReader::Failure::None:
        // Treated as an attack: no answer.
        connection_.socket_.disconnect();
        break;
    }
}

void HTTPRequestReceiver::readMoreBytes() {
    const auto& socket = connection_.asyncSocket();
    if (!socket) return;
    if (inputEnded_) {
        // The client has said all it will: a request it left unfinished gets no answer.
        socket->disconnect();
        return;
    }
    awaitingBytes_ = true;
    if (reader_.isReadingHeader()) {
        // The nearer deadline counts: with 4 seconds left for the line and 20 for the header, the
        // read may wait 4.
        const double timeout = std::min(programSecondsUntil(lineDeadline_), programSecondsUntil(headerDeadline_));
        socket->readDataWithTimeout(timeout, nullptr, 0, reader_.readLengthWanted(), kReadHeader);
    } else {
        const double timeout =
            std::min(connection_.config()->limits().bodyReadTimeout, programSecondsUntil(body_.deadline()));
        socket->readDataWithTimeout(timeout, nullptr, 0, reader_.readLengthWanted(), body_.readTag());
    }
}

void HTTPRequestReceiver::headerDidComplete() {
    // The host the request is for: exactly one, and always in HTTP/1.1. Repeated fields arrive
    // joined by a comma, which no host name holds.
    const auto host = request_->headerField("Host");
    // Fields "a" and "b" arrive joined and are refused. A missing field is refused for HTTP/1.1
    // but passes for HTTP/1.0.
    if ((host && host->find(',') != std::string::npos) || (!host && request_->version() == kCFHTTPVersion1_1)) {
        HTTPLogWarn(logPrefix("HTTPConnection", &connection_) + ": Request without a single Host header");
        connection_.handleInvalidRequest({});
        return;
    }
    // Refused and Reading both just return, and processReceivedBytes() tells them apart by
    // isReadingBody(). Complete needs finishBody() here, as BodyComplete does there.
    switch (body_.start(*request_, reader_)) {
    case HTTPRequestBody::Start::Refused:
    case HTTPRequestBody::Start::Reading:
        return;
    case HTTPRequestBody::Start::Complete:
        connection_.finishBody();
        replyToHTTPRequest();
        return;
    case HTTPRequestBody::Start::NoBody:
        replyToHTTPRequest();
        return;
    }
}

// ----- Dispatching -----

bool HTTPRequestReceiver::isAuthenticated() {
    return request_ && credentials_.isAuthenticated(*request_, connection_);
}

// Runs once the body, if there is one, is complete. The first check that fails gives the answer,
// so a WebSocket or response for the URI is looked up only after version and credentials have
// passed.
void HTTPRequestReceiver::replyToHTTPRequest() {
    if (!request_->hasSupportedVersion()) {
        connection_.handleVersionNotSupported(request_->version());
        return;
    }
    const std::string uri = request_->url();
    // Authentication comes first: an upgrade must not be a way around it.
    if (connection_.isPasswordProtected(uri) && !connection_.isAuthenticated()) {
        connection_.handleAuthenticationFailed();
        return;
    }
    if (WebSocket::isWebSocketRequest(*request_)) {
        const WebSocketPtr webSocket = connection_.webSocketForURI(uri);
        if (!webSocket) {
            connection_.handleResourceNotFound();
            return;
        }
        handOverToWebSocket(webSocket);
        return;
    }
    auto response = connection_.httpResponseForMethod(request_->method(), uri);
    if (!response) {
        connection_.handleResourceNotFound();
        return;
    }
    connection_.sender_.send(std::move(response));
}

void HTTPRequestReceiver::handOverToWebSocket(const WebSocketPtr& webSocket) {
    // The WebSocket is the socket's delegate now; what the reader holds past the request
    // (early frames, the draft challenge) is the WebSocket's.
    webSocket->takeBytesAlreadyRead(reader_.takeHeldBytes());
    // The WebSocket ends with the client's stream, as a socket does by default.
    if (const auto& socket = connection_.asyncSocket()) socket->setAutoDisconnectOnClosedReadStream(true);
    const auto& config = connection_.config();
    if (auto server = config ? config->server() : nullptr) server->addWebSocket(webSocket);
    webSocket->start();
    // The connection gives up the socket before it dies, as the WebSocket goes on using it. The
    // held bytes had to be handed over before start(), being older than anything the socket still
    // delivers.
    connection_.socket_.release();
    connection_.die();
}
