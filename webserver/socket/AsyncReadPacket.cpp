/*
 * Works out, for one queued read, how many bytes to take next and where its terminator ends. The
 * packet only computes sizes, grows its buffer and searches it; moving the bytes and advancing
 * bytesDone is left to its user. The calculations all count from startOffset + bytesDone, so
 * bytesDone has to be up to date before each of them.
 */
#include "webserver/socket/AsyncReadPacket.h"

#include <algorithm>
#include <cstring>

#include "webserver/socket/AsyncSocketPreBuffer.h"

// A caller's buffer is shared, not copied, and its first size is remembered. Without one, the
// startOffset argument is ignored and the bytes begin at 0.
AsyncReadPacket::AsyncReadPacket(std::shared_ptr<Bytes> data, std::size_t startOffset, std::size_t maxLength,
                                 double timeout, std::size_t readLength, std::optional<Bytes> term, long tag)
    : maxLength(maxLength), timeout(timeout), readLength(readLength), term(std::move(term)), tag(tag) {
    if (data) {
        buffer = std::move(data);
        this->startOffset = startOffset;
        bufferOwner = false;
        originalBufferLength = buffer->size();
    } else {
        buffer = std::make_shared<Bytes>(readLength);
        this->startOffset = 0;
        bufferOwner = true;
        originalBufferLength = 0;
    }
}

// With a 10-byte buffer, startOffset 2 and bytesDone 5, 3 bytes are free; asking for 8 grows the
// buffer to 15. Resizing may move the storage, so pointers into it must be taken afterwards.
void AsyncReadPacket::ensureCapacityForAdditionalDataOfLength(std::size_t bytesToRead) {
    const std::size_t used = startOffset + bytesDone;
    const std::size_t room = buffer->size() > used ? buffer->size() - used : 0;
    if (bytesToRead > room) buffer->resize(buffer->size() + (bytesToRead - room));
}

std::size_t AsyncReadPacket::optimalReadLengthWithDefault(std::size_t defaultValue, bool* shouldPreBufferPtr) const {
    std::size_t result;
    bool shouldPreBuffer = false;
    if (readLength > 0) {
        // bytesDone must not exceed readLength, as the unsigned difference would wrap to a huge
        // number. The same holds for maxLength below.
        result = std::min(defaultValue, readLength - bytesDone);
    } else {
        result = maxLength > 0 ? std::min(defaultValue, maxLength - bytesDone) : defaultValue;
        const std::size_t room = buffer->size() - std::min(buffer->size(), startOffset + bytesDone);
        // Only a read of unknown size asks for the pre-buffer, so that its own buffer need not
        // grow for bytes that may never come.
        shouldPreBuffer = room < result;
    }
    if (shouldPreBufferPtr) *shouldPreBufferPtr = shouldPreBuffer;
    return result;
}

std::size_t AsyncReadPacket::readLengthForNonTermWithHint(std::size_t bytesAvailable) const {
    if (readLength > 0) return std::min(bytesAvailable, readLength - bytesDone);
    if (maxLength > 0) return std::min(bytesAvailable, maxLength - bytesDone);
    return bytesAvailable;
}

std::size_t AsyncReadPacket::readLengthForTermWithHint(std::size_t bytesAvailable, bool* shouldPreBufferPtr) const {
    const std::size_t result = maxLength > 0 ? std::min(bytesAvailable, maxLength - bytesDone) : bytesAvailable;
    // The inner minimum keeps the difference from wrapping when the read's end lies past the
    // buffer.
    const std::size_t room = buffer->size() - std::min(buffer->size(), startOffset + bytesDone);
    if (shouldPreBufferPtr) *shouldPreBufferPtr = room < result;
    return result;
}

std::size_t AsyncReadPacket::readLengthForTermWithPreBuffer(const AsyncSocketPreBuffer& preBuffer,
                                                            bool* foundPtr) const {
    const std::size_t p = preBuffer.availableBytes();
    const std::size_t b = bytesDone;
    const std::size_t t = term->size();
    *foundPtr = false;
    // Too few bytes for a whole terminator, so all are taken. This cannot pass maxLength, because
    // readDataToData refuses a limit shorter than the terminator.
    if (b + p < t) return p;
    const std::size_t q = maxLength > 0 ? std::min(p, maxLength - b) : p;
    const std::uint8_t* pre = preBuffer.readBuffer();
    const std::uint8_t* packetData = buffer->data() + startOffset;
    const std::uint8_t* termBytes = term->data();

    // Windows that begin in the read's own bytes (at most t - 1 of them are revisited) and end
    // in the pre-buffer.
    const std::size_t k = std::min(b, t - 1);
    // The longest overlap comes first, so the earliest terminator wins. With "\r\n", a read ending
    // in "\r" and a pre-buffer starting with "\n", j is 1 and one byte is taken.
    for (std::size_t j = k; j > 0; --j) {
        // The window's first j bytes are the read's last j bytes.
        if (t - j > q) continue;
        if (std::memcmp(packetData + b - j, termBytes, j) == 0 && std::memcmp(pre, termBytes + j, t - j) == 0) {
            *foundPtr = true;
            return t - j;
        }
    }
    // Windows wholly in the pre-buffer.
    if (q >= t) {
        const void* hit = memmem(pre, q, termBytes, t);
        if (hit) {
            *foundPtr = true;
            // Counts up to and including the first terminator; later bytes stay in the pre-buffer
            // for the next read.
            return std::size_t(static_cast<const std::uint8_t*>(hit) - pre) + t;
        }
    }
    return q;
}

// Call this before numBytes is added to bytesDone, since the sum is made here.
ssize_t AsyncReadPacket::searchForTermAfterPreBuffering(ssize_t numBytes) const {
    const std::size_t t = term->size();
    const std::size_t length = bytesDone + std::size_t(numBytes);
    // Start early enough to catch a terminator straddling the old and the new bytes.
    const std::size_t start = bytesDone >= t ? bytesDone - t + 1 : 0;
    if (start + t > length) return -1;
    const std::uint8_t* data = buffer->data() + startOffset;
    const void* hit = memmem(data + start, length - start, term->data(), t);
    if (!hit) return -1;
    const std::size_t end = std::size_t(static_cast<const std::uint8_t*>(hit) - data) + t;
    // With 10 old and 6 new bytes and a 4-byte terminator found at 9, the end is 13 and 3 bytes
    // are left over.
    return ssize_t(length - end);
}
