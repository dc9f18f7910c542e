#pragma once

// The builder of a multipart/form-data request: collects parts into a body stream, then sets
// the request's Content-Type (with the boundary), Content-Length and body stream.

#include <memory>

#include "bridge/MultipartBodyStream.h"
#include "bridge/MultipartFormData.h"
#include "platform/net/NSURLRequest.h"

class StreamingMultipartFormData : public MultipartFormData {
public:
    // Keeps its own copy of the request and finalises that.
    StreamingMultipartFormData(NSURLRequest request, NSStringEncoding encoding);

    bool appendPartWithFileURL(const std::optional<NSURL>& fileURL, const std::optional<std::string>& name, NSError* error) override;
    void appendPartWithFileData(const Bytes& data, const std::optional<std::string>& name, const std::optional<std::string>& fileName,
                                const std::optional<std::string>& mimeType) override;
    void appendPartWithFormData(const Bytes& data, const std::optional<std::string>& name) override;
    void appendPartWithHeaders(const MultipartHeaders& headers, const std::optional<Bytes>& body) override;
    void throttleBandwidthWithPacketSize(std::uint64_t numberOfBytes, double delay) override;

    // The request with the multipart headers and body stream; unchanged when no part was added.
    NSURLRequest requestByFinalizingMultipartFormData();

    const MultipartBodyStreamPtr& bodyStream() const { return bodyStream_; }
    NSStringEncoding stringEncoding() const { return stringEncoding_; }

    // The MIME type for a file name extension ("png" -> "image/png"); std::nullopt when the
    // extension has none known.
    static std::optional<std::string> MIMETypeForPathExtension(const std::string& extension);

private:
    NSURLRequest request_;
    NSStringEncoding stringEncoding_;
    MultipartBodyStreamPtr bodyStream_;
};
