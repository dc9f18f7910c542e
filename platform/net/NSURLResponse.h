#pragma once

// The header part of a reply to a URL request: its URL, the MIME type and text encoding its
// content type names, and the length it announces.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/NSCoder.h"
#include "platform/net/NSURL.h"

class NSURLResponse;
using NSURLResponsePtr = std::shared_ptr<const NSURLResponse>;

// The platform's "length unknown".
inline constexpr std::int64_t NSURLResponseUnknownLength = -1;

class NSURLResponse {
public:
    NSURLResponse(NSURL url, std::optional<std::string> MIMEType, std::int64_t expectedContentLength,
                  std::optional<std::string> textEncodingName);
    virtual ~NSURLResponse() = default;

    const NSURL& URL() const { return url_; }
    // Lower-cased type and subtype ("application/json"); std::nullopt when none was given.
    const std::optional<std::string>& MIMEType() const { return mimeType_; }
    // The charset parameter as given ("utf-8"); std::nullopt when none was given.
    const std::optional<std::string>& textEncodingName() const { return textEncodingName_; }
    // NSURLResponseUnknownLength when not announced.
    std::int64_t expectedContentLength() const { return expectedContentLength_; }

    virtual std::string description() const;

    // Archiving. An HTTP response is archived with its status code and header fields and
    // decodes as one; decoding answers nullptr for an archive without a URL.
    virtual void encodeWithCoder(NSCoder& coder) const;
    static NSURLResponsePtr initWithCoder(const NSCoder& coder);

    struct ContentType {
        std::optional<std::string> MIMEType;
        std::optional<std::string> charset;
    };
    // Reads a Content-Type value: "text/html; charset=\"ISO-8859-1\"" gives "text/html" and
    // "ISO-8859-1".
    static ContentType parseContentType(std::string_view value);

private:
    NSURL url_;
    std::optional<std::string> mimeType_;
    std::int64_t expectedContentLength_;
    std::optional<std::string> textEncodingName_;
};
