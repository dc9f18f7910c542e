#pragma once

// The bytes of one stream of a compound document, as the document writer sees them. The
// spreadsheet writer's data storage is the one implementation; the document only measures,
// pads and copies it.

#include <cstddef>
#include <cstdint>
#include <functional>

class OleStreamData {
public:
    virtual ~OleStreamData() = default;

    // Bytes in the stream so far.
    virtual std::uint64_t StreamLength() const = 0;
    // Appends count zero bytes at the end of the stream; 0 or a negative error code.
    virtual int AppendZeros(std::uint32_t count) = 0;
    // Hands the stream's bytes, block after block in stream order, to write; stops at the first
    // block whose write returns non-zero and returns that value, else 0.
    virtual int WriteBlocks(const std::function<int(const std::uint8_t*, std::size_t)>& write) const = 0;
};
