/*
 * Gathers a body in one buffer, refusing whole any write that would pass the maximum.
 */
#include "platform/net/ResponseBodyStream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

std::ptrdiff_t ResponseBodyStream::write(const std::uint8_t* bytes, std::size_t length) {
    // bytes_ never outgrows maximum_, so this subtraction cannot wrap, whereas adding length
    // could.
    if (length > maximum_ - bytes_.size()) {
        setStreamError(NSError("NSPOSIXErrorDomain", EFBIG, Dictionary{{NSLocalizedDescriptionKey, Value(std::string(std::strerror(EFBIG)))}}));
        return -1;
    }
    bytes_.insert(bytes_.end(), bytes, bytes + length);
    return std::ptrdiff_t(length);
}

void ResponseBodyStream::reserve(std::int64_t announcedLength) {
    if (announcedLength > 0) bytes_.reserve(std::min(std::size_t(announcedLength), maximum_));
}

std::shared_ptr<const Bytes> ResponseBodyStream::takeBytes() {
    auto taken = std::make_shared<const Bytes>(std::move(bytes_));
    // Moving leaves the old contents unspecified; this makes the stream empty.
    bytes_ = Bytes();
    return taken;
}
