/*
 * Answers a POST to "/echo" with its own body, gathered piece by piece in body_ until
 * httpResponseForMethod copies it out, adds a redirect at "/old" and a filled-in template at
 * "/page", and leaves other requests to HTTPConnection.
 */
#include "tests/webserver/http/TestConnections.h"

#include "webserver/http/HTTPDataResponse.h"
#include "webserver/http/HTTPDynamicFileResponse.h"
#include "webserver/http/HTTPRedirectResponse.h"

bool EchoConnection::supportsMethod(const std::string& method, const std::string& path) {
    if (method == "POST" && path == "/echo") return true;
    return HTTPConnection::supportsMethod(method, path);
}

// One connection can carry several requests, so text from an earlier POST must go before the next
// body arrives.
void EchoConnection::prepareForBodyWithSize(std::uint64_t) { body_.clear(); }

void EchoConnection::processBodyData(std::span<const std::uint8_t> data) { body_.append(data.begin(), data.end()); }

HTTPResponsePtr EchoConnection::httpResponseForMethod(const std::string& method, const std::string& path) {
    if (method == "POST" && path == "/echo") return std::make_shared<HTTPDataResponse>(Bytes(body_.begin(), body_.end()));
    if (path == "/old") return std::make_shared<HTTPRedirectResponse>("/index.html");
    if (path == "/page") {
        return HTTPDynamicFileResponse::initWithFilePath(filePathForURI("/page.txt"), weak_from_this(), "%%",
                                                         Dictionary{{"name", Value("Ada")}, {"count", Value(42)}});
    }
    return HTTPConnection::httpResponseForMethod(method, path);
}
