/*
 * Sends a file's bytes in sequence through one descriptor, opened on demand or handed in already
 * open. Positioning and reading both pass through openFileIfNeeded(), and a failed open, seek or
 * read ends in abort(), which informs the connection and shuts out later calls. fileOffset_
 * mirrors the descriptor's own position, so the two must move together.
 */
#include "webserver/http/HTTPFileResponse.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "webserver/http/HTTPConnection.h"
#include "webserver/http/HTTPLog.h"
#include "webserver/http/HTTPLogPrefix.h"

std::shared_ptr<HTTPFileResponse> HTTPFileResponse::initWithFilePath(const std::optional<std::string>& filePath,
                                                                     std::weak_ptr<HTTPConnection> connection) {
    if (!filePath) {
        HTTPLogWarn("HTTPFileResponse: Init failed - Nil filePath");
        return nullptr;
    }
    // realpath() may fill up to PATH_MAX bytes, so the buffer must not be smaller.
    char resolved[PATH_MAX];
    struct stat attributes;
    if (!::realpath(filePath->c_str(), resolved) || ::stat(resolved, &attributes) != 0) {
        HTTPLogWarn("HTTPFileResponse: Init failed - Unable to get file attributes. filePath: " + *filePath);
        return nullptr;
    }
    auto response = std::shared_ptr<HTTPFileResponse>(new HTTPFileResponse);
    response->connection_ = std::move(connection);
    response->filePath_ = resolved;
    response->fileLength_ = std::uint64_t(attributes.st_size);
    return response;
}

std::shared_ptr<HTTPFileResponse> HTTPFileResponse::initWithOpenFile(int fd, std::string filePath,
                                                                     std::uint64_t fileLength,
                                                                     std::weak_ptr<HTTPConnection> connection) {
    auto response = std::shared_ptr<HTTPFileResponse>(new HTTPFileResponse);
    response->connection_ = std::move(connection);
    response->filePath_ = std::move(filePath);
    response->fileLength_ = fileLength;
    // The destructor closes it. Reads do not seek first, so the descriptor must stand at the
    // file's start to agree with fileOffset_ at 0.
    response->fileFD_ = fd;
    return response;
}

HTTPFileResponse::~HTTPFileResponse() {
    if (fileFD_ != -1) ::close(fileFD_);
}

void HTTPFileResponse::abort() {
    // shared_from_this() needs a shared_ptr owner, which the factories provide; a connection
    // already gone is simply not told.
    if (auto connection = connection_.lock()) connection->responseDidAbort(shared_from_this());
    aborted_ = true;
}

bool HTTPFileResponse::openFile() {
    fileFD_ = ::open(filePath_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fileFD_ == -1) {
        HTTPLogError(logPrefix("HTTPFileResponse", this) + ": Unable to open file. filePath: " + filePath_);
        abort();
        return false;
    }
    return true;
}

bool HTTPFileResponse::openFileIfNeeded() {
    // Tested before the descriptor, since an aborted response may still hold an open one.
    if (aborted_) return false;
    if (fileFD_ != -1) return true;
    return openFile();
}

void HTTPFileResponse::setOffset(std::uint64_t offset) {
    if (!openFileIfNeeded()) return;
    fileOffset_ = offset;
    if (::lseek(fileFD_, off_t(offset), SEEK_SET) == -1) {
        HTTPLogError(logPrefix("HTTPFileResponse", this) + ": lseek failed - errno(" + std::to_string(errno) +
                     ") filePath(" + filePath_ + ")");
        abort();
    }
}

std::shared_ptr<const Bytes> HTTPFileResponse::readDataOfLength(std::uint64_t length) {
    if (!openFileIfNeeded()) return nullptr;
    // Clamped to what the recorded length leaves: at offset 90 of 100, a request for 32 gives 10;
    // past the end it gives 0.
    const std::uint64_t count = std::min(length, fileLength_ - std::min(fileOffset_, fileLength_));
    std::shared_ptr<Bytes> buffer;
    try {
        buffer = std::make_shared<Bytes>(count);
    } catch (const std::bad_alloc&) {
        HTTPLogError(logPrefix("HTTPFileResponse", this) + ": Unable to allocate buffer");
        abort();
        return nullptr;
    }
    // A zero-byte read() returns 0, which below would pass for an early end of file and abort.
    if (count == 0) return buffer;
    ssize_t result;
    do {
        result = ::read(fileFD_, buffer->data(), count);
    } while (result < 0 && errno == EINTR);
    if (result < 0) {
        HTTPLogError("HTTPFileResponse: Error(" + std::to_string(errno) + ") reading file(" + filePath_ + ")");
        abort();
        return nullptr;
    }
    if (result == 0) {
        HTTPLogError("HTTPFileResponse: Read EOF on file(" + filePath_ + ")");
        abort();
        return nullptr;
    }
    // read() may deliver less than asked: 1000 of 4096 bytes shrinks the buffer to 1000 and moves
    // the offset by 1000, leaving the rest for the next call.
    buffer->resize(std::size_t(result));
    fileOffset_ += std::uint64_t(result);
    return buffer;
}
