// The answers of HTTPConnection that subclasses may change: the error statuses, the common
// headers of every answer and the texts they are made of.

#include "webserver/http/HTTPConnection.h"

#include <cmath>
#include <mutex>

#include "platform/foundation/Clock.h"
#include "platform/foundation/NSDateFormatter.h"
#include "webserver/http/HTTPConnectionTags.h"
#include "webserver/http/HTTPLog.h"

// ----- Error answers -----

void HTTPConnection::handleVersionNotSupported(const std::string& version) {
    HTTPLogWarn("HTTP Server: Error 505 - Version Not Supported: " + version + " (" + requestURI().value_or("") + ")");
    sender_.writeErrorResponse(505, {}, kWriteFinal);
}

void HTTPConnection::handleInvalidRequest(std::span<const std::uint8_t>) {
    HTTPLogWarn("HTTP Server: Error 400 - Bad Request (" + requestURI().value_or("") + ")");
    sender_.writeErrorResponse(400, {{"Connection", "close"}}, kWriteFinalAndClose);
}

void HTTPConnection::handleUnknownMethod(const std::string& method) {
    const std::string uri = requestURI().value_or("");
    HTTPLogWarn("HTTP Server: Error 405 - Method Not Allowed: " + method + " (" + uri + ")");
    // The methods the path does take, as far as the hook tells for the common ones.
    std::string allowed;
    for (const char* candidate : {"GET", "HEAD", "POST", "PUT", "DELETE", "PATCH", "OPTIONS"}) {
        if (!supportsMethod(candidate, uri)) continue;
        if (!allowed.empty()) allowed += ", ";
        allowed += candidate;
    }
    sender_.writeErrorResponse(405, {{"Allow", allowed}, {"Connection", "close"}}, kWriteFinalAndClose);
}

void HTTPConnection::handleResourceNotFound() { sender_.writeErrorResponse(404, {}, kWriteFinal); }

void HTTPConnection::handleRequestBodyTooLarge() {
    HTTPLogWarn("HTTP Server: Error 413 - Request Entity Too Large (" + requestURI().value_or("") + ")");
    sender_.writeErrorResponse(413, {{"Connection", "close"}}, kWriteFinalAndClose);
}

void HTTPConnection::handleAuthenticationFailed() {
    auto challenge = HTTPMessage::response(401, std::nullopt, kCFHTTPVersion1_1);
    if (useDigestAccessAuthentication()) {
        addDigestAuthChallenge(challenge);
    } else {
        addBasicAuthChallenge(challenge);
    }
    sender_.writeErrorResponse(401, {{"WWW-Authenticate", challenge.headerField("WWW-Authenticate").value_or("")}},
                               kWriteFinal);
}

// ----- Common headers -----

Bytes HTTPConnection::preprocessResponse(HTTPMessage& response) {
    response.setHeaderField("Date", dateAsString(Clock::now()));
    response.setHeaderField("Accept-Ranges", "bytes");
    if (const auto& httpResponse = sender_.response()) {
        for (const auto& [name, value] : httpResponse->httpHeaders()) response.setHeaderField(name, value);
    }
    return response.messageData();
}

Bytes HTTPConnection::preprocessErrorResponse(HTTPMessage& response) { return preprocessResponse(response); }

// ----- Wire texts -----

std::string HTTPConnection::dateAsString(Date date) {
    // Guards the formatter and its cache below: a server's connections date their replies on its
    // one connection queue, and a process may run several servers (tests and the bench do).
    static std::mutex mutex;
    static const NSDateFormatter formatter = [] {
        NSDateFormatter f;
        f.setDateFormat("EEE, dd MMM y HH:mm:ss 'GMT'");
        f.setTimeZone(NSTimeZone::GMT());
        f.setLocale(NSLocale("en_US"));
        return f;
    }();
    static double cachedSecond = std::nan("");
    static std::string cachedText;
    const double second = std::floor(date.secondsSince1970);
    std::lock_guard lock(mutex);
    // Every response carries the date: format each second once.
    if (second != cachedSecond) {
        cachedText = formatter.stringFromDate(Date{second});
        cachedSecond = second;
    }
    return cachedText;
}

Bytes HTTPConnection::chunkedTransferSizeLineForLength(std::uint64_t length) {
    char line[24];
    const int size = std::snprintf(line, sizeof line, "%llx\r\n", static_cast<unsigned long long>(length));
    return Bytes(line, line + size);
}

Bytes HTTPConnection::chunkedTransferFooter() {
    const std::string_view text = "\r\n0\r\n\r\n";
    return Bytes(text.begin(), text.end());
}
