#pragma once

// The memory stream a response body gathers in by default: at most the memory stream's
// maximum (a write past it fails with EFBIG, as the platform's memory stream does), room made
// at once for the length the response announces, and the bytes handed over without a copy
// when loading ends, so that a large body is held once.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/foundation/Value.h"
#include "platform/net/NSOutputStream.h"

class ResponseBodyStream final : public NSOutputStream {
public:
    explicit ResponseBodyStream(std::size_t maximumLength = kDefaultMaximumMemoryLength) : maximum_(maximumLength) {}

    bool hasSpaceAvailable() const override { return bytes_.size() < maximum_; }
    std::ptrdiff_t write(const std::uint8_t* bytes, std::size_t length) override;
    std::optional<Bytes> dataWrittenToMemory() const override { return bytes_; }
    std::size_t lengthWrittenToMemory() const override { return bytes_.size(); }
    std::optional<std::size_t> maximumMemoryLength() const override { return maximum_; }

    // Room for the announced length (no more than the maximum).
    void reserve(std::int64_t announcedLength);
    // The bytes written so far; the stream is empty afterwards.
    std::shared_ptr<const Bytes> takeBytes();

private:
    std::size_t maximum_;
    Bytes bytes_;
};
