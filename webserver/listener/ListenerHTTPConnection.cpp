/*
 * Turns a POST into a call on a registered handler. The overrides consult the Listener's registry
 * for each request, so a handler added while the server runs is found by later ones. The body
 * gathers in the request, and httpResponseForMethod decodes it and passes the text to the
 * handler's block, then to handleRequest.
 */
#include "webserver/listener/ListenerHTTPConnection.h"

#include "platform/net/NSStringEncoding.h"
#include "webserver/http/HTTPDataResponse.h"
#include "webserver/http/HTTPLog.h"
#include "webserver/http/HTTPLogPrefix.h"
#include "webserver/listener/Listener.h"

namespace {

// Made once and immutable, so all answers can share the same bytes.
const std::shared_ptr<const Bytes>& receivedText() {
    static const auto text = std::make_shared<const Bytes>(Bytes{'R', 'e', 'c', 'e', 'i', 'v', 'e', 'd'});
    return text;
}

}  // namespace

bool ListenerHTTPConnection::supportsMethod(const std::string& method, const std::string& path) {
    // The registry is keyed by name: a handler named "build" with path "/build" is not found by a
    // POST to "/build".
    if (method == "POST" && Listener::singleton().requestHandlerNamed(path)) return true;
    return HTTPConnection::supportsMethod(method, path);
}

bool ListenerHTTPConnection::expectsRequestBodyFromMethod(const std::string& method, const std::string& path) {
    if (method == "POST") return true;
    return HTTPConnection::expectsRequestBodyFromMethod(method, path);
}

std::uint64_t ListenerHTTPConnection::maximumRequestBodySize(const std::string&, const std::string&) {
    return Listener::kMaximumBodySize;
}

void ListenerHTTPConnection::prepareForBodyWithSize(std::uint64_t) {}

void ListenerHTTPConnection::processBodyData(std::span<const std::uint8_t> postDataChunk) {
    // The whole body collects in the request.
    request()->appendData(postDataChunk);
}

HTTPResponsePtr ListenerHTTPConnection::httpResponseForMethod(const std::string& method, const std::string& path) {
    // Looked up again, as the registry may have changed since supportsMethod; the pointer keeps
    // this handler alive through both calls below.
    const auto handler = method == "POST" ? Listener::singleton().requestHandlerNamed(path) : nullptr;
    if (!handler) return HTTPConnection::httpResponseForMethod(method, path);

    const Bytes& body = request()->body();
    if (!body.empty()) {
        if (const auto text = stringFromBytes(body, NSUTF8StringEncoding)) {
            // The block may be empty, and calling an empty std::function throws.
            if (handler->dataReceived()) handler->dataReceived()(*text);
            handler->handleRequest(*text);
        } else {
            // A receiver keeps the text it has rather than losing it to garbage.
            HTTPLogWarn(logPrefix("ListenerHTTPConnection", this) + ": Body posted to " + path +
                        " is not UTF-8 text; not handed on");
        }
    }
    return std::make_shared<HTTPDataResponse>(receivedText());
}
