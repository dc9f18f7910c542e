#pragma once

// A response whose body is a file, read on the connection's queue when the connection asks.
// The file is opened on the first positioning or read; its length is taken at creation, and a
// file that shrinks afterwards ends the response early (the connection then closes).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "webserver/http/HTTPResponse.h"

class HTTPConnection;

class HTTPFileResponse : public HTTPResponse {
public:
    // None (and a warning) when there is no path or the file's attributes cannot be read.
    // Symbolic links in the path are resolved.
    static std::shared_ptr<HTTPFileResponse> initWithFilePath(const std::optional<std::string>& filePath,
                                                              std::weak_ptr<HTTPConnection> connection);
    // A file already open (the descriptor is the response's now) whose length is known.
    static std::shared_ptr<HTTPFileResponse> initWithOpenFile(int fd, std::string filePath, std::uint64_t fileLength,
                                                              std::weak_ptr<HTTPConnection> connection);
    ~HTTPFileResponse() override;

    std::uint64_t contentLength() override { return fileLength_; }
    std::uint64_t offset() override { return fileOffset_; }
    void setOffset(std::uint64_t offset) override;
    std::shared_ptr<const Bytes> readDataOfLength(std::uint64_t length) override;
    bool isDone() override { return fileOffset_ == fileLength_; }

    const std::string& filePath() const { return filePath_; }
    // Tells the connection the response cannot go on; later reads give nothing.
    void abort();

protected:
    HTTPFileResponse() = default;

private:
    bool openFile();
    bool openFileIfNeeded();

    std::weak_ptr<HTTPConnection> connection_;
    std::string filePath_;
    std::uint64_t fileLength_ = 0;
    std::uint64_t fileOffset_ = 0;
    bool aborted_ = false;
    int fileFD_ = -1;
};
