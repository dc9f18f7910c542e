// A reply's header fields come from whatever server the user named: its content type, its
// charset, the body's bytes in that charset, a redirect's Location, an Accept-like list. Input:
// header lines, an empty line, then the body.

#include <cstdint>
#include <string>
#include <string_view>

#include "bridge/HTTPRequestOperation.h"
#include "platform/net/NSHTTPURLResponse.h"
#include "platform/net/NSStringEncoding.h"
#include "platform/net/NSURL.h"

namespace {

void check(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t end = input.find("\n\n");
    const std::string_view head = input.substr(0, end);
    const std::string_view body = end == std::string_view::npos ? std::string_view() : input.substr(end + 2);

    HTTPHeaderFields fields;
    std::size_t start = 0;
    while (start < head.size()) {
        std::size_t stop = head.find('\n', start);
        if (stop == std::string_view::npos) stop = head.size();
        const std::string_view line = head.substr(start, stop - start);
        const std::size_t colon = line.find(':');
        if (colon != std::string_view::npos) fields.addValue(line.substr(colon + 1), line.substr(0, colon));
        start = stop + 1;
    }

    const NSURL base = *NSURL::URLWithString("http://127.0.0.1:8080/api/Bridge");
    const NSHTTPURLResponse response(base, 200, fields);
    if (response.MIMEType()) check(!response.MIMEType()->empty());
    check(response.expectedContentLength() >= -1);

    if (const auto charset = response.textEncodingName()) {
        if (const auto encoding = NSStringEncodingFromIANACharSetName(*charset)) {
            const auto text = stringFromBytes(reinterpret_cast<const std::uint8_t*>(body.data()), body.size(), *encoding);
            // Decoded text is UTF-8 and goes back into the charset it came from.
            if (text && *encoding == NSUTF8StringEncoding) check(*text == body);
        }
    }
    if (const auto location = response.valueForHTTPHeaderField("Location")) {
        if (const auto target = NSURL::URLWithString(*location, base)) {
            (void)target->host();
            (void)target->port();
            (void)target->pathExtension();
            check(NSURL::URLWithString(target->absoluteString()).has_value());
        }
    }
    if (const auto types = parseMediaTypeList(response.valueForHTTPHeaderField("Accept")))
        for (const auto& type : *types) check(!type.empty() && type.find(',') == std::string::npos);
    return 0;
}
