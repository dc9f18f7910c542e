// TLS upgrades. The marker travels through both request queues as it should; the engine that
// would run the handshake once both sides reach it is not there yet, so the socket closes with
// an error instead of sending anything in the clear that was meant to be encrypted.

#include "webserver/socket/AsyncSocket.h"
#include "webserver/socket/AsyncSpecialPacket.h"

void AsyncSocket::startTLS(Dictionary tlsSettings) {
    auto marker = std::make_shared<AsyncSpecialPacket>(std::move(tlsSettings));
    onSocketQueueAsync([this, marker = std::move(marker)] {
        if (!(flags_ & Flag::started) || (flags_ & Flag::tlsQueued) || (flags_ & Flag::readsWritesForbidden)) return;
        readQueue_.push_back(marker);
        writeQueue_.push_back(marker);
        flags_ |= Flag::tlsQueued;
        maybeDequeueRead();
        maybeDequeueWrite();
    });
}

void AsyncSocket::maybeStartTLS() {
    if (!(flags_ & Flag::startingReadTLS) || !(flags_ & Flag::startingWriteTLS)) return;
    closeWithError(otherError("TLS is not supported yet."));
}
