#pragma once

// Where the platform lays a pair of streams over a connected descriptor (for keeping the
// connection alive in the background, or for its second TLS engine), Linux has nothing to
// lay: the descriptor itself carries the traffic, and sockets are not suspended with their
// process. The socket still takes the same steps with this stand-in, so its order and its
// failure paths stay as they are; every step succeeds and changes nothing.

#include "platform/foundation/Value.h"

class AsyncSocketStreamPair {
public:
    explicit AsyncSocketStreamPair(int socketFD) : socketFD_(socketFD) {}

    int socketFD() const { return socketFD_; }

    // Events wanted from the pair: errors and the end always, readiness when asked.
    bool setClient(bool includingReadWrite) { return true; }
    bool scheduleInRunLoop() { return true; }
    void unscheduleFromRunLoop() {}
    bool setSSLSettings(const Dictionary& settings) { return true; }
    // Asks the system to keep the connection alive while the application is in the background.
    bool setNetworkServiceTypeVoIP() { return true; }
    bool open() {
        opened_ = true;
        return true;
    }
    bool isOpen() const { return opened_; }

private:
    int socketFD_;
    bool opened_ = false;
};
