#pragma once

// A response whose body is bytes held in memory.

#include <cstdint>
#include <memory>

#include "webserver/http/HTTPResponse.h"

class HTTPDataResponse : public HTTPResponse {
public:
    explicit HTTPDataResponse(Bytes data);
    explicit HTTPDataResponse(std::shared_ptr<const Bytes> data);

    std::uint64_t contentLength() override { return data_->size(); }
    std::uint64_t offset() override { return offset_; }
    void setOffset(std::uint64_t offset) override { offset_ = offset; }
    // The data itself when the whole of it is asked for; otherwise a copy of the portion.
    std::shared_ptr<const Bytes> readDataOfLength(std::uint64_t length) override;
    bool isDone() override { return offset_ == data_->size(); }

private:
    std::uint64_t offset_ = 0;
    std::shared_ptr<const Bytes> data_;
};
