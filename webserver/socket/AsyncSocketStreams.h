#pragma once

// The pair of streams a connection lays over its descriptor (AsyncSocketStreamPair.h): made when
// an outgoing connection starts, for the relaxed TLS engine, or for backgrounding; scheduled
// once; dropped at closing. Part of one AsyncSocket; used only on its socket queue.

#include <memory>

#include "platform/foundation/Value.h"

class AsyncSocket;
class AsyncSocketStreamPair;

class AsyncSocketStreams {
public:
    explicit AsyncSocketStreams(AsyncSocket& socket);
    ~AsyncSocketStreams();
    AsyncSocketStreams(const AsyncSocketStreams&) = delete;
    AsyncSocketStreams& operator=(const AsyncSocketStreams&) = delete;

    // False without a connection. The calls below need the pair made.
    bool createReadAndWriteStream();
    bool setClient(bool includingReadWrite);
    bool setSSLSettings(const Dictionary& settings);
    bool addStreamsToRunLoop();
    bool openStreams();
    // Asks that the connection be kept in the background; with the caveat the streams are
    // left as they are.
    bool enableBackgrounding(bool caveat);
    void close();

private:
    void removeStreamsFromRunLoop();

    AsyncSocket& socket_;
    std::unique_ptr<AsyncSocketStreamPair> streamPair_;
    bool streamsScheduled_ = false;
};
