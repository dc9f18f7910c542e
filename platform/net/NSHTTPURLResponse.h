#pragma once

// The header part of an HTTP reply: the status code and the header fields besides what every
// URL response carries.

#include <memory>

#include "platform/net/HTTPHeaderFields.h"
#include "platform/net/NSURLResponse.h"

class NSHTTPURLResponse;
using NSHTTPURLResponsePtr = std::shared_ptr<const NSHTTPURLResponse>;

class NSHTTPURLResponse final : public NSURLResponse {
public:
    // MIME type, text encoding and expected length come from the header fields.
    NSHTTPURLResponse(NSURL url, int statusCode, HTTPHeaderFields headerFields);

    int statusCode() const { return statusCode_; }
    const HTTPHeaderFields& allHeaderFields() const { return headerFields_; }
    std::optional<std::string> valueForHTTPHeaderField(std::string_view name) const {
        return headerFields_.valueForHTTPHeaderField(name);
    }

    std::string description() const override;
    void encodeWithCoder(NSCoder& coder) const override;

private:
    int statusCode_;
    HTTPHeaderFields headerFields_;
};
