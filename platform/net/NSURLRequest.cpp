#include "platform/net/NSURLRequest.h"

#include "platform/foundation/StringFormat.h"

NSURLRequest::NSURLRequest(NSURL url, double timeoutInterval) : url_(std::move(url)), timeoutInterval_(timeoutInterval) {}

void NSURLRequest::setHTTPBody(std::optional<Bytes> body) {
    body_ = std::move(body);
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
