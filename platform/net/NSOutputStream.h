#pragma once

// Where the bytes of a response body go: memory (the default) or a file.
//
// A memory stream holds at most its maximum length; a write past it fails, so an endless or
// hostile body cannot take all the memory. Writes answer the count taken or -1, with the
// reason in streamError().

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/NSError.h"
#include "platform/foundation/Value.h"

class NSOutputStream;
using NSOutputStreamPtr = std::shared_ptr<NSOutputStream>;

class NSOutputStream {
public:
    // Far above any reply the program expects, well below what would hurt the machine.
    static constexpr std::size_t kDefaultMaximumMemoryLength = std::size_t(128) << 20;

    static NSOutputStreamPtr outputStreamToMemory(std::size_t maximumLength = kDefaultMaximumMemoryLength);
    static NSOutputStreamPtr outputStreamToFileAtPath(std::string path, bool append);

    virtual ~NSOutputStream() = default;

    virtual void open() {}
    virtual void close() {}
    virtual bool hasSpaceAvailable() const { return true; }
    virtual std::ptrdiff_t write(const std::uint8_t* bytes, std::size_t length) = 0;
    const std::optional<NSError>& streamError() const { return error_; }

    // What a memory stream holds (the platform's data-written-to-memory property); std::nullopt
    // for a stream of another kind.
    virtual std::optional<Bytes> dataWrittenToMemory() const { return std::nullopt; }
    // Bytes held so far by a memory stream; 0 for another kind.
    virtual std::size_t lengthWrittenToMemory() const { return 0; }
    // The most a memory stream holds; std::nullopt for another kind.
    virtual std::optional<std::size_t> maximumMemoryLength() const { return std::nullopt; }
    // The write position of a file stream (the platform's current-file-offset property);
    // std::nullopt for a stream of another kind.
    virtual std::optional<std::int64_t> fileCurrentOffset() const { return std::nullopt; }
    virtual bool setFileCurrentOffset(std::int64_t offset) { return false; }

protected:
    void setStreamError(NSError error) { error_ = std::move(error); }

private:
    std::optional<NSError> error_;
};
