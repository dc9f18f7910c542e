#pragma once

// One queued write of an AsyncSocket. The caller's bytes are held, never copied: bytes changed
// before the write completes change what is sent.

#include <cstddef>
#include <memory>

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

class AsyncWritePacket : public Object {
public:
    AsyncWritePacket(std::shared_ptr<const Bytes> data, double timeout, long tag)
        : buffer(std::move(data)), tag(tag), timeout(timeout) {}

    std::shared_ptr<const Bytes> buffer;
    std::size_t bytesDone = 0;
    long tag;
    double timeout;  // grows with every extension
};
