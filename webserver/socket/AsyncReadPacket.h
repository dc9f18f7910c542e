#pragma once

// One queued read of an AsyncSocket. Three kinds, told apart by the fields:
// - available data (readLength 0, no term): whatever has arrived, up to maxLength when above 0;
// - fixed length (readLength above 0): exactly readLength bytes;
// - terminator (term set): up to and including the terminator, failing past maxLength.
// The read's bytes lie in `buffer` from startOffset to startOffset + bytesDone.

#include <cstddef>
#include <memory>
#include <optional>
#include <sys/types.h>

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

class AsyncSocketPreBuffer;

class AsyncReadPacket : public Object {
public:
    // Without a buffer the packet makes its own, of readLength bytes.
    AsyncReadPacket(std::shared_ptr<Bytes> data, std::size_t startOffset, std::size_t maxLength, double timeout,
                    std::size_t readLength, std::optional<Bytes> term, long tag);

    // Lengthens the buffer so that n more bytes fit after the read's bytes.
    void ensureCapacityForAdditionalDataOfLength(std::size_t bytesToRead);
    // How much to read when nothing is known about what is waiting.
    std::size_t optimalReadLengthWithDefault(std::size_t defaultValue, bool* shouldPreBufferPtr) const;
    // How much of `bytesAvailable` an available-data or fixed-length read takes.
    std::size_t readLengthForNonTermWithHint(std::size_t bytesAvailable) const;
    // How much a terminator read asks for, and whether it goes through the pre-buffer (when it
    // would make the buffer grow).
    std::size_t readLengthForTermWithHint(std::size_t bytesAvailable, bool* shouldPreBufferPtr) const;
    // How many pre-buffer bytes a terminator read takes, and whether they complete it.
    std::size_t readLengthForTermWithPreBuffer(const AsyncSocketPreBuffer& preBuffer, bool* foundPtr) const;
    // After n new bytes were placed after the read's bytes: how many of them lie past the
    // terminator (0: it ends exactly at the end), or -1 when there is none.
    ssize_t searchForTermAfterPreBuffering(ssize_t numBytes) const;

    std::shared_ptr<Bytes> buffer;
    std::size_t startOffset;
    std::size_t bytesDone = 0;
    std::size_t maxLength;
    double timeout;
    std::size_t readLength;
    std::optional<Bytes> term;
    bool bufferOwner;
    std::size_t originalBufferLength;
    long tag;
};
