#pragma once

// What a caller's block may add to a multipart request: parts from a file, from bytes, from
// form values or with headers of its own, and throttling of the upload.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/NSError.h"
#include "platform/foundation/Value.h"
#include "platform/net/NSURL.h"

using MultipartHeaders = std::vector<std::pair<std::string, std::string>>;

class MultipartFormData {
public:
    virtual ~MultipartFormData() = default;

    // A part streamed from the file, named by its last path component, typed by its extension
    // (no Content-Type for an extension without a known type). False, and an error of
    // "NetClientErrorDomain" code -1000, for a URL that is not a file URL or a file that cannot
    // be read; nothing is appended then. A missing URL or name raises
    // NSInternalInconsistencyException.
    virtual bool appendPartWithFileURL(const std::optional<NSURL>& fileURL, const std::optional<std::string>& name, NSError* error) = 0;
    virtual void appendPartWithFileData(const Bytes& data, const std::optional<std::string>& name,
                                        const std::optional<std::string>& fileName, const std::optional<std::string>& mimeType) = 0;
    virtual void appendPartWithFormData(const Bytes& data, const std::optional<std::string>& name) = 0;
    virtual void appendPartWithHeaders(const MultipartHeaders& headers, const std::optional<Bytes>& body) = 0;
    virtual void throttleBandwidthWithPacketSize(std::uint64_t numberOfBytes, double delay) = 0;
};
