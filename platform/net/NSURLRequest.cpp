/*
 * Implements the request's body setters, its printed form and its archiving. The two setters keep
 * bytes and stream from being set together. Encoding and decoding share their key names, so a key
 * changed in one must change in the other.
 */
#include "platform/net/NSURLRequest.h"

#include "platform/foundation/StringFormat.h"

NSURLRequest::NSURLRequest(NSURL url, double timeoutInterval) : url_(std::move(url)), timeoutInterval_(timeoutInterval) {}

void NSURLRequest::setHTTPBody(std::optional<Bytes> body) {
    body_ = std::move(body);
    // Clearing the bytes with std::nullopt leaves a stream in place; only a real body, even an
    // empty one, displaces it.
    if (body_) bodyStream_ = nullptr;
}

void NSURLRequest::setHTTPBodyStream(NSInputStreamPtr stream) {
    bodyStream_ = std::move(stream);
    if (bodyStream_) body_.reset();
}

std::string NSURLRequest::description() const {
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
    return std::string("<NSURLRequest: ") + address + "> { URL: " + url_.absoluteString() + " }";
}

void NSURLRequest::encodeWithCoder(NSCoder& coder) const {
    coder.encodeObject(Value(url_.absoluteString()), "URL");
    coder.encodeObject(Value(method_), "HTTPMethod");
    Dictionary headers;
    for (const auto& [name, value] : headers_) headers.set(name, Value(value));
    coder.encodeObject(Value(std::move(headers)), "allHTTPHeaderFields");
    // Written only when there are bytes, so a request without a body decodes without one.
    if (body_) coder.encodeObject(Value(*body_), "HTTPBody");
    coder.encodeDouble(timeoutInterval_, "timeoutInterval");
}

std::optional<NSURLRequest> NSURLRequest::initWithCoder(const NSCoder& coder) {
    const auto text = coder.decodeStringForKey("URL");
    const auto url = text ? NSURL::URLWithString(*text) : std::nullopt;
    // The URL is the one required part; the rest falls back to defaults, such as 60 seconds for
    // the time-out and "GET" for the method.
    if (!url) return std::nullopt;
    NSURLRequest request(*url, coder.containsValueForKey("timeoutInterval") ? coder.decodeDoubleForKey("timeoutInterval")
                                                                          : kDefaultTimeoutInterval);
    if (const auto method = coder.decodeStringForKey("HTTPMethod")) request.setHTTPMethod(*method);
    // Header values that are not strings are skipped and do not fail the decoding.
    if (const Value& headers = coder.decodeObjectForKey("allHTTPHeaderFields"); headers.isDictionary())
        for (const auto& [name, value] : headers.asDictionary())
            if (value.isString()) request.setValue(value.asString(), name);
    if (const Value& body = coder.decodeObjectForKey("HTTPBody"); body.isBytes()) request.setHTTPBody(body.asBytes());
    return request;
}
