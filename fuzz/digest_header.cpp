// An "Authorization" header arrives from any host on the network before anyone is known.
// The parse must never crash; a value it finds for a quoted parameter is what the list says,
// so the two ways of asking for one parameter never both answer.

#include <cstdint>
#include <string>

#include "webserver/http/HTTPAuthenticationRequest.h"

namespace {

void check(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string value(reinterpret_cast<const char*>(data), size);
    auto request = HTTPMessage::request("GET", "/", "HTTP/1.1");
    request.setHeaderField("Authorization", value);
    const HTTPAuthenticationRequest auth(request);
    check(!(auth.isBasic() && auth.isDigest()));
    for (const char* name : {"nonce", "cnonce", "nc", "qop", "uri", "realm"}) {
        const auto quoted = HTTPAuthenticationRequest::quotedSubHeaderFieldValue(name, value);
        const auto bare = HTTPAuthenticationRequest::nonquotedSubHeaderFieldValue(name, value);
        check(!(quoted && bare));
    }
    return 0;
}
