/*
 * Carries control between the socket and the parts that do the work. Calls that may come from any
 * thread are first moved onto the connection queue, while socket callbacks go straight on, reads
 * to the receiver and finished writes to the sender. Every end of the connection seen here leads
 * to die, which tells the sender and then posts the notification. The hooks give the defaults of a
 * server that takes only GET and HEAD.
 */
#include "webserver/http/HTTPConnection.h"

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/net/PercentEncoding.h"
#include "webserver/http/HTTPConnectionTags.h"
#include "webserver/http/HTTPFieldText.h"
#include "webserver/http/HTTPLog.h"
#include "webserver/http/RequestBodyFraming.h"

// ----- Life of the connection -----

void HTTPConnection::initWithAsyncSocket(AsyncSocketPtr socket, HTTPConfigPtr configuration) {
    // weak_from_this gives an empty pointer unless a shared_ptr already owns the connection, so
    // this cannot be called from a constructor.
    socket_.attach(std::move(socket), std::move(configuration), weak_from_this());
}

void HTTPConnection::start() {
    // The block holds a strong pointer, so the connection outlives its owner's reference until the
    // block has run.
    connectionQueue()->async([self = shared_from_this()] {
        switch (self->socket_.start()) {
        case HTTPConnectionSocket::Start::AlreadyStarted: return;
        // The socket went away before serving began; calling die here still gets the notification
        // posted.
        case HTTPConnectionSocket::Start::Closed: self->die(); return;
        case HTTPConnectionSocket::Start::Ready: break;
        }
        // Certificates are asked for only when isSecureServer answers true. This comes before the
        // first read because TLS, if used, has to start first.
        self->socket_.serve(self->isSecureServer() ? self->sslIdentityAndCertificates() : Array());
        self->receiver_.startReadingRequest();
    });
}

void HTTPConnection::stop() {
    connectionQueue()->async([self = shared_from_this()] { self->socket_.disconnect(); });
}

void HTTPConnection::refuseConnection() {
    connectionQueue()->async([self = shared_from_this()] {
        // Goes through the same socket start as start does, so whichever block runs first takes
        // the connection and the other returns at AlreadyStarted.
        switch (self->socket_.start()) {
        case HTTPConnectionSocket::Start::AlreadyStarted: return;
        case HTTPConnectionSocket::Start::Closed: self->die(); return;
        case HTTPConnectionSocket::Start::Ready: break;
        }
        HTTPLogWarn("HTTP Server: Error 503 - Service Unavailable: the server holds as many connections as it may");
        self->sender_.writeErrorResponse(503, {{"Connection", "close"}}, kWriteFinalAndClose);
    });
}

std::optional<std::chrono::steady_clock::time_point> HTTPConnection::idleSince() const {
    return receiver_.idleSince();
}

bool HTTPConnection::closeIfIdle() { return receiver_.closeIfIdle(); }

void HTTPConnection::die() {
    // An observer may drop the last outside reference while handling the notification; this one
    // keeps the object alive until the function returns.
    auto self = shared_from_this();
    sender_.connectionDidClose();
    NSNotificationCenter::defaultCenter().postNotificationName(HTTPConnectionDidDieNotification, self);
}

// ----- Socket callbacks -----

void HTTPConnection::socketDidReadData(AsyncSocket&, std::span<const std::uint8_t> data, long) {
    receiver_.socketDidReadData(data);
}

void HTTPConnection::socketDidWriteDataWithTag(AsyncSocket&, long tag) { sender_.socketDidWrite(tag); }

void HTTPConnection::socketDidCloseReadStream(AsyncSocket&) { receiver_.socketDidCloseReadStream(); }

void HTTPConnection::socketDidDisconnect(AsyncSocket&, const std::optional<NSError>&) {
    // The socket is released before die, so that step is already done when observers hear of the
    // end.
    socket_.release();
    die();
}

// ----- Hooks -----

bool HTTPConnection::supportsMethod(const std::string& method, const std::string&) {
    return method == "GET" || method == "HEAD";
}

bool HTTPConnection::expectsRequestBodyFromMethod(const std::string& method, const std::string&) {
    // Names POST and PUT although the base supportsMethod refuses both: a subclass that allows
    // either need not override this hook as well.
    return method == "POST" || method == "PUT";
}

std::uint64_t HTTPConnection::maximumRequestBodySize(const std::string&, const std::string&) {
    return RequestBodyFraming::kMaximumContentLength;
}

bool HTTPConnection::isSecureServer() { return false; }

Array HTTPConnection::sslIdentityAndCertificates() { return {}; }

WebSocketPtr HTTPConnection::webSocketForURI(const std::string&) { return nullptr; }

void HTTPConnection::prepareForBodyWithSize(std::uint64_t) {}

// The base drops the bytes, so a subclass that wants a body must collect it here, portion by
// portion.
void HTTPConnection::processBodyData(std::span<const std::uint8_t>) {}

void HTTPConnection::finishBody() {}

// ----- Services -----

std::optional<std::string> HTTPConnection::requestURI() const {
    const HTTPMessage* request = receiver_.request();
    if (!request) return std::nullopt;
    return request->url();
}

Dictionary HTTPConnection::parseParams(std::string_view query) {
    Dictionary result;
    std::size_t start = 0;
    while (start <= query.size()) {
        std::size_t ampersand = query.find('&', start);
        if (ampersand == std::string_view::npos) ampersand = query.size();
        const std::string_view item = query.substr(start, ampersand - start);
        // Advanced before the checks below, because a skipped item would otherwise be read again
        // without end.
        start = ampersand + 1;
        const std::size_t equals = item.find('=');
        // Only the first "=" divides the item, so "a=x=y" has key "a" and value "x=y". In
        // "a=1&b&=2" only "a" is kept.
        if (item.empty() || equals == std::string_view::npos || equals == 0) continue;
        const auto key = stringByRemovingPercentEncoding(item.substr(0, equals));
        if (!key) continue;
        const auto value = stringByRemovingPercentEncoding(item.substr(equals + 1));
        result.set(*key, value ? Value(*value) : Value::null());
    }
    return result;
}

std::optional<Dictionary> HTTPConnection::parseGetParams() const {
    const HTTPMessage* request = receiver_.request();
    if (!request || !request->isHeaderComplete()) return std::nullopt;
    // The query below is a view into this string, so it needs a named copy that lives until
    // parseParams has returned.
    const std::string url = request->url();
    const auto question = url.find('?');
    // No "?" gives none, whereas "/a?" has an empty query and gives an empty dictionary.
    if (question == std::string::npos) return std::nullopt;
    auto query = std::string_view(url).substr(question + 1);
    if (const auto hash = query.find('#'); hash != std::string_view::npos) query = query.substr(0, hash);
    return parseParams(query);
}

// ----- Responses -----

void HTTPConnection::responseHasAvailableData(const HTTPResponsePtr& sender) {
    // The response is held weakly, so a queued call does not prolong its life; if it is gone by
    // the time the block runs, the sender receives null.
    connectionQueue()->async([self = shared_from_this(), weakSender = std::weak_ptr<HTTPResponse>(sender)] {
        self->sender_.responseHasAvailableData(weakSender.lock());
    });
}

void HTTPConnection::responseDidAbort(const HTTPResponsePtr& sender) {
    connectionQueue()->async([self = shared_from_this(), weakSender = std::weak_ptr<HTTPResponse>(sender)] {
        self->sender_.responseDidAbort(weakSender.lock());
    });
}

bool HTTPConnection::shouldDie() {
    const HTTPMessage* request = receiver_.request();
    // Without a request there is no version or header to justify keeping the connection open.
    if (!request) return true;
    const std::string version = request->version();
    const auto connection = request->headerField("Connection");
    // The defaults are opposite: with no Connection header, HTTP/1.1 stays open and HTTP/1.0
    // closes. Any other version falls through and stays open.
    if (version == kCFHTTPVersion1_1) return connection && equalsIgnoringCase(*connection, "close");
    if (version == kCFHTTPVersion1_0) return !(connection && equalsIgnoringCase(*connection, "Keep-Alive"));
    return false;
}

void HTTPConnection::finishResponse() {
    // Once the request is released, shouldDie finds none and answers true, so the keep-alive
    // decision has to be taken before this runs.
    receiver_.releaseRequest();
    sender_.release();
}
