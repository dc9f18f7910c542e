/*
 * Answers a POST to the build-status path without a registry. The overrides let such a POST
 * through and declare that it has a body, the chunks gather in the request, and
 * httpResponseForMethod decodes the whole and passes it to one block shared by all connections of
 * the class. Other requests fall back to HTTPConnection.
 */
#include "webserver/listener/BuildHTTPConnection.h"

#include "platform/net/NSStringEncoding.h"
#include "webserver/http/HTTPDataResponse.h"
#include "webserver/http/HTTPLog.h"
#include "webserver/http/HTTPLogPrefix.h"
#include "webserver/listener/Listener.h"

namespace {

constexpr const char* kBuildStatusPath = "/buildstatus";

// Set while no server serves this class; read on the connection queue.
BuildHTTPConnection::DataReceivedBlock dataReceived;

}  // namespace

BuildHTTPConnection::DataReceivedBlock BuildHTTPConnection::DataReceived() { return dataReceived; }

// No lock guards the static, which is why it may change only while no server of this class is
// running.
void BuildHTTPConnection::setDataReceived(DataReceivedBlock block) { dataReceived = std::move(block); }

bool BuildHTTPConnection::supportsMethod(const std::string& method, const std::string& path) {
    if (method == "POST" && path == kBuildStatusPath) return true;
    return HTTPConnection::supportsMethod(method, path);
}

bool BuildHTTPConnection::expectsRequestBodyFromMethod(const std::string& method, const std::string& path) {
    // True for a POST to whatever path; the path is told apart in supportsMethod and again when
    // answering.
    if (method == "POST") return true;
    return HTTPConnection::expectsRequestBodyFromMethod(method, path);
}

std::uint64_t BuildHTTPConnection::maximumRequestBodySize(const std::string&, const std::string&) {
    return Listener::kMaximumBodySize;
}

void BuildHTTPConnection::prepareForBodyWithSize(std::uint64_t) {}

void BuildHTTPConnection::processBodyData(std::span<const std::uint8_t> postDataChunk) {
    if (!request()->appendData(postDataChunk)) {
        HTTPLogError(logPrefix("BuildHTTPConnection", this) + ": processBodyData: - Couldn't append bytes!");
    }
}

HTTPResponsePtr BuildHTTPConnection::httpResponseForMethod(const std::string& method, const std::string& path) {
    if (method != "POST" || path != kBuildStatusPath) return HTTPConnection::httpResponseForMethod(method, path);
    const Bytes& body = request()->body();
    if (!body.empty()) {
        const auto text = stringFromBytes(body, NSUTF8StringEncoding);
        // A copy of the block, held for the length of the call.
        const auto block = DataReceived();
        if (!text) {
            // The client still gets "Received"; the refusal shows in the log alone.
            HTTPLogWarn(logPrefix("BuildHTTPConnection", this) + ": Body posted to " + path +
                        " is not UTF-8 text; not handed on");
        } else if (block) {
            block(*text);
        }
    }
    return std::make_shared<HTTPDataResponse>(Bytes{'R', 'e', 'c', 'e', 'i', 'v', 'e', 'd'});
}
