#pragma once

// A source of bytes read on demand, such as a request body too large to hold in memory.
// Streams are read by one thread at a time (the network thread for a request body).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/NSError.h"
#include "platform/foundation/Value.h"

class NSInputStream;
using NSInputStreamPtr = std::shared_ptr<NSInputStream>;

class NSInputStream {
public:
    // Answers the count of bytes put in the buffer, 0 at the end, or -1 on an error.
    using Reader = std::function<std::ptrdiff_t(std::uint8_t* buffer, std::size_t capacity)>;

    static NSInputStreamPtr inputStreamWithData(Bytes data);
    static NSInputStreamPtr inputStreamWithFileAtPath(std::string path);
    // A stream over a reader of the caller's; `length` when the total is known. Such a stream
    // cannot be copied: its reader can only be read once.
    static NSInputStreamPtr inputStreamWithReader(Reader reader, std::optional<std::int64_t> length = std::nullopt);

    virtual ~NSInputStream() = default;

    virtual void open() {}
    virtual void close() {}
    // As the reader above. Opens the stream on first use.
    virtual std::ptrdiff_t read(std::uint8_t* buffer, std::size_t capacity) = 0;
    // The total count of bytes the stream gives, when known in advance.
    virtual std::optional<std::int64_t> length() const { return std::nullopt; }
    // A new stream giving the same bytes from the start; nullptr for a stream that cannot be
    // copied.
    virtual NSInputStreamPtr copy() const { return nullptr; }
    const std::optional<NSError>& streamError() const { return error_; }

protected:
    void setStreamError(NSError error) { error_ = std::move(error); }

private:
    std::optional<NSError> error_;
};
