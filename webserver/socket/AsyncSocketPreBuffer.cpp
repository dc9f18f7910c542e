/*
 * Holds received bytes between two offsets into one heap block: a writer makes room, fills it from
 * the write position and reports the count with didWrite; a reader copies from the read position
 * and reports with didRead.
 */
#include "webserver/socket/AsyncSocketPreBuffer.h"

#include <cstring>

AsyncSocketPreBuffer::AsyncSocketPreBuffer(std::size_t capacity)
    : preBuffer_(std::make_unique_for_overwrite<std::uint8_t[]>(capacity)), preBufferSize_(capacity) {}

void AsyncSocketPreBuffer::ensureCapacityForWrite(std::size_t numBytes) {
    const std::size_t space = availableSpace();
    if (numBytes <= space) return;
    // Grows by the shortfall only: with size 100, 90 written and 30 asked for, space is 10 and the
    // new size 120.
    const std::size_t newSize = preBufferSize_ + (numBytes - space);
    auto grown = std::make_unique_for_overwrite<std::uint8_t[]>(newSize);
    // Copied to the same offset, so both positions stay valid; pointers taken from the old storage
    // do not.
    std::memcpy(grown.get() + readPointer_, preBuffer_.get() + readPointer_, availableBytes());
    preBuffer_ = std::move(grown);
    preBufferSize_ = newSize;
}

void AsyncSocketPreBuffer::getReadBuffer(std::uint8_t** bufferPtr, std::size_t* availableBytesPtr) {
    if (bufferPtr) *bufferPtr = readBuffer();
    if (availableBytesPtr) *availableBytesPtr = availableBytes();
}

void AsyncSocketPreBuffer::didRead(std::size_t bytesRead) {
    readPointer_ += bytesRead;
    // Drained: both positions back to the start.
    if (readPointer_ >= writePointer_) reset();
}

void AsyncSocketPreBuffer::getWriteBuffer(std::uint8_t** bufferPtr, std::size_t* availableSpacePtr) {
    if (bufferPtr) *bufferPtr = writeBuffer();
    if (availableSpacePtr) *availableSpacePtr = availableSpace();
}

void AsyncSocketPreBuffer::didWrite(std::size_t bytesWritten) { writePointer_ += bytesWritten; }
