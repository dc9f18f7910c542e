/*
 * Implements the basic URL response: its construction, printed form, archiving, and the parsing of
 * Content-Type values. Decoding also serves HTTP responses, choosing the type to build by the keys
 * it finds in the archive.
 */
#include "platform/net/NSURLResponse.h"

#include "platform/foundation/ASCIICase.h"
#include "platform/net/NSHTTPURLResponse.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {

// Returns a view into the caller's text, so it must not outlive that text; blank text gives an
// empty view. The casts are needed because std::isspace is undefined for negative char values.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

}  // namespace

NSURLResponse::NSURLResponse(NSURL url, std::optional<std::string> MIMEType, std::int64_t expectedContentLength,
                             std::optional<std::string> textEncodingName)
    : url_(std::move(url)),
      mimeType_(std::move(MIMEType)),
      expectedContentLength_(expectedContentLength),
      textEncodingName_(std::move(textEncodingName)) {}

std::string NSURLResponse::description() const {
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
    return std::string("<NSURLResponse: ") + address + "> { URL: " + url_.absoluteString() + " }";
}

void NSURLResponse::encodeWithCoder(NSCoder& coder) const {
    coder.encodeObject(Value(url_.absoluteString()), "URL");
    // Optional parts are left out when unset, so that they decode as std::nullopt again.
    if (mimeType_) coder.encodeObject(Value(*mimeType_), "MIMEType");
    coder.encodeInt64(expectedContentLength_, "expectedContentLength");
    if (textEncodingName_) coder.encodeObject(Value(*textEncodingName_), "textEncodingName");
}

NSURLResponsePtr NSURLResponse::initWithCoder(const NSCoder& coder) {
    const auto text = coder.decodeStringForKey("URL");
    auto url = text ? NSURL::URLWithString(*text) : std::nullopt;
    if (!url) return nullptr;
    // The base encodeWithCoder never writes a status code, so this key marks an HTTP response. It
    // is rebuilt from URL, status and header fields alone; the MIME type, length and encoding keys
    // are not read on this path.
    if (coder.containsValueForKey("statusCode")) {
        HTTPHeaderFields fields;
        if (const Value& archived = coder.decodeObjectForKey("allHeaderFields"); archived.isDictionary())
            for (const auto& [name, value] : archived.asDictionary())
                if (value.isString()) fields.setValue(value.asString(), name);
        const std::int64_t status = coder.decodeInt64ForKey("statusCode");
        // The range is checked in 64 bits before narrowing: 4294967496 could otherwise turn into
        // 200 as an int, but becomes 0 here.
        return std::make_shared<NSHTTPURLResponse>(std::move(*url), status >= 0 && status <= 999 ? int(status) : 0, std::move(fields));
    }
    const std::int64_t length =
        coder.containsValueForKey("expectedContentLength") ? coder.decodeInt64ForKey("expectedContentLength") : NSURLResponseUnknownLength;
    return std::make_shared<NSURLResponse>(std::move(*url), coder.decodeStringForKey("MIMEType"), length,
                                           coder.decodeStringForKey("textEncodingName"));
}

NSURLResponse::ContentType NSURLResponse::parseContentType(std::string_view value) {
    ContentType result;
    std::size_t semicolon = value.find(';');
    // Without a semicolon, npos makes substr take the whole value and the loop below is skipped.
    // For "Text/HTML; charset=utf-8" the semicolon is at 9, so the type is "text/html" and the
    // loop reads "charset=utf-8".
    const std::string_view type = trimmed(value.substr(0, semicolon));
    if (!type.empty()) result.MIMEType = lowercased(type);
    while (semicolon != std::string_view::npos) {
        const std::size_t next = value.find(';', semicolon + 1);
        const std::string_view parameter = trimmed(value.substr(semicolon + 1, next == std::string_view::npos ? std::string_view::npos : next - semicolon - 1));
        // Must move on before the continue statements below, or a parameter other than charset
        // would be read forever.
        semicolon = next;
        const std::size_t equals = parameter.find('=');
        if (equals == std::string_view::npos) continue;
        if (lowercased(trimmed(parameter.substr(0, equals))) != "charset") continue;
        std::string_view charset = trimmed(parameter.substr(equals + 1));
        // The size test keeps a lone quote from counting as both the opening and the closing one.
        if (charset.size() >= 2 && charset.front() == '"' && charset.back() == '"') charset = charset.substr(1, charset.size() - 2);
        if (!charset.empty()) result.charset = std::string(charset);
        // The first charset parameter decides, even when its value is empty: "text/html; charset=;
        // charset=utf-8" yields no charset.
        break;
    }
    return result;
}
