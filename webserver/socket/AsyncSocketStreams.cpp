/*
 * Manages the stream pair laid over a socket's connected descriptor. The pair must be made before
 * it can be configured, scheduled and opened; making, scheduling and opening may be repeated
 * without doing the work twice. A step that fails returns false and leaves the closing of the
 * socket to its caller.
 */
#include "webserver/socket/AsyncSocketStreams.h"

#include "webserver/socket/AsyncSocket.h"
#include "webserver/socket/AsyncSocketStreamPair.h"

AsyncSocketStreams::AsyncSocketStreams(AsyncSocket& socket) : socket_(socket) {}

AsyncSocketStreams::~AsyncSocketStreams() = default;

bool AsyncSocketStreams::createReadAndWriteStream() {
    if (streamPair_) return true;
    const int socketFD = socket_.connectionFD();
    if (socketFD == -1 || !(socket_.flags_ & AsyncSocket::Flag::connected)) return false;
    streamPair_ = std::make_unique<AsyncSocketStreamPair>(socketFD);
    return true;
}

bool AsyncSocketStreams::setClient(bool includingReadWrite) { return streamPair_->setClient(includingReadWrite); }

bool AsyncSocketStreams::setSSLSettings(const Dictionary& settings) { return streamPair_->setSSLSettings(settings); }

bool AsyncSocketStreams::addStreamsToRunLoop() {
    if (streamsScheduled_) return true;
    if (!streamPair_ || !streamPair_->scheduleInRunLoop()) return false;
    streamsScheduled_ = true;
    return true;
}

// Does nothing unless the pair was scheduled, so the pair is known to exist when it is used here.
void AsyncSocketStreams::removeStreamsFromRunLoop() {
    if (!streamsScheduled_) return;
    streamPair_->unscheduleFromRunLoop();
    streamsScheduled_ = false;
}

bool AsyncSocketStreams::openStreams() { return streamPair_ && (streamPair_->isOpen() || streamPair_->open()); }

bool AsyncSocketStreams::enableBackgrounding(bool caveat) {
    if (!createReadAndWriteStream()) return false;
    if (!streamPair_->setNetworkServiceTypeVoIP()) return false;
    // With the caveat the streams stay as they are (an outgoing connection's are open).
    if (!caveat && !openStreams()) return false;
    return true;
}

void AsyncSocketStreams::close() {
    if (!streamPair_) return;
    // Unscheduling comes before the reset because it still uses the pair.
    removeStreamsFromRunLoop();
    streamPair_.reset();
}
