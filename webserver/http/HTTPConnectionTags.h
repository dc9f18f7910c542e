#pragma once

// The tags a connection gives its socket's reads and writes, so that the completion it hears
// says which step finished. One list for the connection and its parts: a tag means one thing.

enum HTTPReadTag : long {
    kReadHeader = 10,
    kReadBody = 11,
    kReadChunkedBody = 13,
};

enum HTTPWriteTag : long {
    kWriteInterim = 20,
    kWriteHeader = 21,
    kWriteBody = 22,
    kWriteChunkSize = 30,
    kWriteChunkData = 31,
    kWriteChunkEnd = 32,
    kWriteRangeBody = 40,
    kWriteRangesBody = 50,
    // The last write of a response; the connection then reads the next request.
    kWriteFinal = 90,
    // The last write of a response after which the connection closes.
    kWriteFinalAndClose = 91,
};
