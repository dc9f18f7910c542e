/*
 * Creates requests and responses through the platform message's factories and tests a message's
 * version against the two served.
 */
#include "webserver/http/HTTPMessage.h"

HTTPMessage HTTPMessage::emptyRequest() { return HTTPMessage(CFHTTPMessage::createEmpty(true)); }

HTTPMessage HTTPMessage::request(std::string method, std::string url, std::string version) {
    return HTTPMessage(CFHTTPMessage::createRequest(std::move(method), std::move(url), std::move(version)));
}

HTTPMessage HTTPMessage::response(int statusCode, std::optional<std::string> description, std::string version) {
    return HTTPMessage(CFHTTPMessage::createResponse(statusCode, std::move(description), std::move(version)));
}

// Compares the whole text, so "HTTP/1.2" or an empty version is unsupported.
bool HTTPMessage::hasSupportedVersion() const {
    return message_.version() == kCFHTTPVersion1_1 || message_.version() == kCFHTTPVersion1_0;
}
