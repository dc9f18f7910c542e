#pragma once

// A URL request: the URL, the method, header fields, a body (bytes, or a stream pulled while
// sending) and the time-out. A value: copy it to change a copy (the platform's mutable copy).

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/NSCoder.h"
#include "platform/foundation/Value.h"
#include "platform/net/HTTPHeaderFields.h"
#include "platform/net/NSInputStream.h"
#include "platform/net/NSURL.h"

class NSURLRequest {
public:
    static constexpr double kDefaultTimeoutInterval = 60;

    explicit NSURLRequest(NSURL url, double timeoutInterval = kDefaultTimeoutInterval);

    const NSURL& URL() const { return url_; }
    void setURL(NSURL url) { url_ = std::move(url); }
    // "GET" unless set.
    const std::string& HTTPMethod() const { return method_; }
    void setHTTPMethod(std::string method) { method_ = std::move(method); }

    const HTTPHeaderFields& allHTTPHeaderFields() const { return headers_; }
    void setAllHTTPHeaderFields(HTTPHeaderFields headers) { headers_ = std::move(headers); }
    std::optional<std::string> valueForHTTPHeaderField(std::string_view name) const {
        return headers_.valueForHTTPHeaderField(name);
    }
    // std::nullopt removes the field.
    void setValue(std::optional<std::string> value, std::string_view field) { headers_.setValue(std::move(value), field); }
    void addValue(std::string_view value, std::string_view field) { headers_.addValue(value, field); }

    // A body is either bytes or a stream; setting one clears the other.
    const std::optional<Bytes>& HTTPBody() const { return body_; }
    void setHTTPBody(std::optional<Bytes> body);
    const NSInputStreamPtr& HTTPBodyStream() const { return bodyStream_; }
    void setHTTPBodyStream(NSInputStreamPtr stream);

    // Seconds a request may stay without any bytes moving before it fails as timed out.
    double timeoutInterval() const { return timeoutInterval_; }
    void setTimeoutInterval(double seconds) { timeoutInterval_ = seconds; }

    // "<NSURLRequest: 0x...> { URL: ... }"
    std::string description() const;

    // Archiving: the URL, method, header fields, body bytes and time-out. A body stream is
    // not archived. Decoding answers std::nullopt for an archive without a URL.
    void encodeWithCoder(NSCoder& coder) const;
    static std::optional<NSURLRequest> initWithCoder(const NSCoder& coder);

private:
    NSURL url_;
    std::string method_ = "GET";
    HTTPHeaderFields headers_;
    std::optional<Bytes> body_;
    NSInputStreamPtr bodyStream_;
    double timeoutInterval_;
};
