#pragma once

// A response whose body is a file read on a queue of its own, so that a slow disk holds up
// only the request that reads it. When the connection asks for data and none is waiting, the
// response starts one read (of at most what was asked) and answers nothing; once the bytes are
// in, it tells the connection (responseHasAvailableData), which asks again and gets them.
// Exactly one read is in flight at a time.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/DispatchSource.h"
#include "webserver/http/HTTPResponse.h"

class HTTPConnection;

class HTTPAsyncFileResponse : public HTTPResponse {
public:
    // None (and a warning) when there is no path or the file's attributes cannot be read. The
    // path is kept as given: the caller decides where symbolic links may lead.
    static std::shared_ptr<HTTPAsyncFileResponse> initWithFilePath(const std::optional<std::string>& filePath,
                                                                   std::weak_ptr<HTTPConnection> connection);
    ~HTTPAsyncFileResponse() override;

    std::uint64_t contentLength() override { return fileLength_; }
    std::uint64_t offset() override;
    void setOffset(std::uint64_t offset) override;
    std::shared_ptr<const Bytes> readDataOfLength(std::uint64_t length) override;
    bool isDone() override;
    void connectionDidClose() override;

    const std::string& filePath() const { return filePath_; }
    bool isAsynchronous() const { return true; }
    // Tells the connection the response cannot go on; later reads give nothing.
    void abort();

protected:
    HTTPAsyncFileResponse() = default;
    // Takes the path and the file's length; false (and the warnings) as for initWithFilePath.
    bool initWithFilePath(const std::optional<std::string>& filePath, std::weak_ptr<HTTPConnection> connection,
                          const char* className);

    // On the read queue, after each read: hands the bytes held (readBuffer_, its first
    // readBufferOffset_ bytes) to the connection.
    virtual void processReadBuffer();
    // On the read queue: makes `portion` the bytes waiting for the connection and tells it.
    void handOver(std::shared_ptr<const Bytes> portion);
    // On the read queue: reads again without asking the connection.
    void readMore(std::uint64_t length);
    bool fileIsFullyRead() const { return readOffset_ == fileLength_; }
    bool hasWaitingData() const { return data_ != nullptr; }

    void pauseReadSource();
    void resumeReadSource();
    void cancelReadSource();
    // Runs the block on the read queue and waits for it (at once when already there).
    void onReadQueue(const std::function<void()>& block);

    std::uint64_t fileLength_ = 0;
    std::uint64_t readOffset_ = 0;      // bytes read from the file
    Bytes readBuffer_;
    std::size_t readBufferOffset_ = 0;  // bytes held in readBuffer_
    std::uint64_t readRequestLength_ = 0;

private:
    bool openFileAndSetupReadSource();
    bool openFileIfNeeded();
    void readSourceFired();

    const char* className_ = "HTTPAsyncFileResponse";
    std::weak_ptr<HTTPConnection> connection_;
    std::string filePath_;
    std::uint64_t fileOffset_ = 0;  // bytes handed to the connection
    bool aborted_ = false;
    std::shared_ptr<const Bytes> data_;
    int fileFD_ = -1;
    DispatchQueuePtr readQueue_ = DispatchQueue::serial("HTTPAsyncFileResponse");
    DispatchSourcePtr readSource_;
    bool readSourceSuspended_ = false;
    // Its address marks the read queue.
    const char readQueueKey_ = 0;
};
