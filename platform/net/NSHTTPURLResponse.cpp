/*
 * Builds the response object for an HTTP reply, deriving the MIME type, charset and expected
 * length that the base class takes from the Content-Type and Content-Length fields. The class has
 * no setters for the status or the fields, so the derived values are worked out once, in the
 * constructor.
 */
#include "platform/net/NSHTTPURLResponse.h"

#include <cstdio>
#include <cstdlib>

namespace {

NSURLResponse::ContentType contentTypeOf(const HTTPHeaderFields& fields) {
    const auto value = fields.valueForHTTPHeaderField("Content-Type");
    return value ? NSURLResponse::parseContentType(*value) : NSURLResponse::ContentType{};
}

std::int64_t contentLengthOf(const HTTPHeaderFields& fields) {
    const auto value = fields.valueForHTTPHeaderField("Content-Length");
    // Only a value that is a number to its last character counts: "120" gives 120, while "120x",
    // "-5" or an absent field gives the unknown length.
    if (!value || value->empty()) return NSURLResponseUnknownLength;
    char* end = nullptr;
    const long long length = std::strtoll(value->c_str(), &end, 10);
    if (end == value->c_str() || *end != '\0' || length < 0) return NSURLResponseUnknownLength;
    return length;
}

}  // namespace

// The base class is initialised before the members, so the helpers read headerFields while it is
// still whole; the move into headerFields_ comes last.
NSHTTPURLResponse::NSHTTPURLResponse(NSURL url, int statusCode, HTTPHeaderFields headerFields)
    : NSURLResponse(std::move(url), contentTypeOf(headerFields).MIMEType, contentLengthOf(headerFields),
                    contentTypeOf(headerFields).charset),
      statusCode_(statusCode),
      headerFields_(std::move(headerFields)) {}

std::string NSHTTPURLResponse::description() const {
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
    return std::string("<NSHTTPURLResponse: ") + address + "> { URL: " + URL().absoluteString() +
           " } { Status Code: " + std::to_string(statusCode_) + " }";
}

void NSHTTPURLResponse::encodeWithCoder(NSCoder& coder) const {
    coder.encodeObject(Value(URL().absoluteString()), "URL");
    coder.encodeInt64(statusCode_, "statusCode");
    Dictionary fields;
    for (const auto& [name, value] : headerFields_) fields.set(name, Value(value));
    coder.encodeObject(Value(std::move(fields)), "allHeaderFields");
}
