#pragma once

// Bytes received but not yet handed to a read: a growable buffer with separate read and write
// positions. The content lies between the two; both return to the start whenever it drains,
// so nothing is ever moved. The storage only grows.

#include <cstddef>
#include <cstdint>
#include <memory>

class AsyncSocketPreBuffer {
public:
    explicit AsyncSocketPreBuffer(std::size_t capacity);

    // Makes room for n more bytes after the write position.
    void ensureCapacityForWrite(std::size_t numBytes);

    std::size_t availableBytes() const { return writePointer_ - readPointer_; }
    std::uint8_t* readBuffer() { return preBuffer_.get() + readPointer_; }
    const std::uint8_t* readBuffer() const { return preBuffer_.get() + readPointer_; }
    void getReadBuffer(std::uint8_t** bufferPtr, std::size_t* availableBytesPtr);
    void didRead(std::size_t bytesRead);

    std::size_t availableSpace() const { return preBufferSize_ - writePointer_; }
    std::uint8_t* writeBuffer() { return preBuffer_.get() + writePointer_; }
    void getWriteBuffer(std::uint8_t** bufferPtr, std::size_t* availableSpacePtr);
    void didWrite(std::size_t bytesWritten);

    void reset() { readPointer_ = writePointer_ = 0; }

private:
    std::unique_ptr<std::uint8_t[]> preBuffer_;
    std::size_t preBufferSize_;
    // Offsets from the start of the storage.
    std::size_t readPointer_ = 0;
    std::size_t writePointer_ = 0;
};
