/*
 * Serves a body from memory: both constructors end with a non-null buffer, a null pointer becoming
 * an empty one, and each read advances the offset that isDone() compares with the size.
 */
#include "webserver/http/HTTPDataResponse.h"

#include <algorithm>

HTTPDataResponse::HTTPDataResponse(Bytes data) : data_(std::make_shared<const Bytes>(std::move(data))) {}

HTTPDataResponse::HTTPDataResponse(std::shared_ptr<const Bytes> data)
    : data_(data ? std::move(data) : std::make_shared<const Bytes>()) {}

std::shared_ptr<const Bytes> HTTPDataResponse::readDataOfLength(std::uint64_t length) {
    const std::uint64_t remaining = data_->size() - std::min<std::uint64_t>(offset_, data_->size());
    const std::uint64_t count = std::min(length, remaining);
    // Holds only for a read of everything from offset 0, or for empty data: of 10 bytes, offset 4
    // leaves 6, and those are copied.
    if (count == data_->size()) {
        offset_ = data_->size();
        return data_;
    }
    auto portion = std::make_shared<const Bytes>(data_->begin() + std::ptrdiff_t(offset_),
                                                 data_->begin() + std::ptrdiff_t(offset_ + count));
    offset_ += count;
    return portion;
}
