#pragma once

// The marker of a TLS upgrade: the same object waits in both request queues, so the reads and
// writes queued before it complete first.

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

class AsyncSpecialPacket : public Object {
public:
    explicit AsyncSpecialPacket(Dictionary settings) : tlsSettings(std::move(settings)) {}

    Dictionary tlsSettings;
};
