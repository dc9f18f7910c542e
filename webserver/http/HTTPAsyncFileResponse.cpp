/*
 * Serves a file's bytes through a dispatch read source that stays suspended except while a read is
 * wanted. readDataOfLength() either gives out the portion waiting in data_ or resumes the source;
 * readSourceFired() then reads once, suspends the source again and passes the bytes through
 * processReadBuffer() and handOver(), which tells the connection to ask again. Two positions are
 * kept: readOffset_ for what was read from the file and fileOffset_ for what the connection took.
 * The public calls that touch this state, abort() aside, go through onReadQueue(), so the read
 * queue serialises them.
 */
#include "webserver/http/HTTPAsyncFileResponse.h"

#include <algorithm>
#include <cerrno>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "webserver/http/HTTPConnection.h"
#include "webserver/http/HTTPLog.h"
#include "webserver/http/HTTPLogPrefix.h"

std::shared_ptr<HTTPAsyncFileResponse> HTTPAsyncFileResponse::initWithFilePath(
    const std::optional<std::string>& filePath, std::weak_ptr<HTTPConnection> connection) {
    // The constructor is protected, so std::make_shared could not reach it.
    auto response = std::shared_ptr<HTTPAsyncFileResponse>(new HTTPAsyncFileResponse);
    if (!response->initWithFilePath(filePath, std::move(connection), "HTTPAsyncFileResponse")) return nullptr;
    return response;
}

bool HTTPAsyncFileResponse::initWithFilePath(const std::optional<std::string>& filePath,
                                             std::weak_ptr<HTTPConnection> connection, const char* className) {
    className_ = className;
    if (!filePath) {
        HTTPLogWarn(std::string(className) + ": Init failed - Nil filePath");
        return false;
    }
    struct stat attributes;
    if (::stat(filePath->c_str(), &attributes) != 0) {
        HTTPLogWarn(std::string(className) + ": Init failed - Unable to get file attributes. filePath: " + *filePath);
        return false;
    }
    connection_ = std::move(connection);
    filePath_ = *filePath;
    // The length is fixed here, while the file is opened only at the first read or setOffset.
    // Bytes appended later are not sent; if the file shrinks, the read meets its end early and the
    // response aborts.
    fileLength_ = std::uint64_t(attributes.st_size);
    readQueue_->setSpecific(&readQueueKey_, std::make_shared<bool>(true));
    return true;
}

HTTPAsyncFileResponse::~HTTPAsyncFileResponse() {
    // The source's cancel handler closes the descriptor; it holds nothing of this object.
    if (readSource_) {
        // Cancelled first, so that resuming starts no further read. The resume is needed because a
        // suspended source does not deliver its cancel handler, and the descriptor would stay
        // open.
        readSource_->cancel();
        if (readSourceSuspended_) readSource_->resume();
    }
}

void HTTPAsyncFileResponse::onReadQueue(const std::function<void()>& block) {
    // Calling sync on a serial queue from that same queue would deadlock, so a caller already on
    // it runs the block directly.
    if (DispatchQueue::getSpecific(&readQueueKey_)) {
        block();
    } else {
        readQueue_->sync(block);
    }
}

void HTTPAsyncFileResponse::abort() {
    if (auto connection = connection_.lock()) connection->responseDidAbort(shared_from_this());
    aborted_ = true;
}

bool HTTPAsyncFileResponse::openFileAndSetupReadSource() {
    fileFD_ = ::open(filePath_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fileFD_ == -1) {
        HTTPLogError(std::string(className_) + ": Unable to open file. filePath: " + filePath_);
        abort();
        return false;
    }
    readSource_ = DispatchSource::read(fileFD_, readQueue_);
    // Held weakly because this object owns the source: a strong pointer in the handler would form
    // a cycle and keep both alive.
    std::weak_ptr<HTTPAsyncFileResponse> weak = std::static_pointer_cast<HTTPAsyncFileResponse>(shared_from_this());
    readSource_->setEventHandler([weak] {
        if (auto self = weak.lock()) self->readSourceFired();
    });
    // The descriptor is captured by value, so that it can be closed after this object is gone.
    readSource_->setCancelHandler([fd = fileFD_] { ::close(fd); });
    readSourceSuspended_ = true;  // sources start suspended
    return true;
}

bool HTTPAsyncFileResponse::openFileIfNeeded() {
    if (aborted_) return false;
    if (fileFD_ != -1) return true;
    return openFileAndSetupReadSource();
}

std::uint64_t HTTPAsyncFileResponse::offset() {
    std::uint64_t offset = 0;
    onReadQueue([&] { offset = fileOffset_; });
    return offset;
}

void HTTPAsyncFileResponse::setOffset(std::uint64_t offset) {
    onReadQueue([&] {
        if (!openFileIfNeeded()) return;
        // Both positions move together: bytes before the offset count as read and as delivered,
        // which lets isDone() still compare against the whole file's length.
        fileOffset_ = offset;
        readOffset_ = offset;
        if (::lseek(fileFD_, off_t(offset), SEEK_SET) == -1) {
            HTTPLogError(logPrefix(className_, this) + ": lseek failed - errno(" + std::to_string(errno) +
                         ") filePath(" + filePath_ + ")");
            abort();
        }
    });
}

std::shared_ptr<const Bytes> HTTPAsyncFileResponse::readDataOfLength(std::uint64_t length) {
    std::shared_ptr<const Bytes> result;
    onReadQueue([&] {
        // A waiting portion is given out whole, whatever length is asked this time. fileOffset_
        // advances here and not at the read, so isDone() turns true only once the last bytes were
        // taken.
        if (data_) {
            result = std::move(data_);
            data_ = nullptr;
            fileOffset_ += result->size();
            return;
        }
        if (!openFileIfNeeded()) return;
        // Nothing left to read: a read would only find the end of the file.
        if (fileIsFullyRead() && readBufferOffset_ == 0) return;
        // A read already in flight will report its bytes.
        if (!readSourceSuspended_) return;
        readMore(length);
    });
    return result;
}

// With 250 bytes held and 100 asked for, the request becomes 251, so readSourceFired() still wants
// one byte; with none held it stays 100.
void HTTPAsyncFileResponse::readMore(std::uint64_t length) {
    // The request counts the bytes already held: it must leave room for at least one more.
    readRequestLength_ = std::max<std::uint64_t>(length, readBufferOffset_ + 1);
    resumeReadSource();
}

bool HTTPAsyncFileResponse::isDone() {
    bool done = false;
    onReadQueue([&] { done = fileOffset_ == fileLength_; });
    return done;
}

void HTTPAsyncFileResponse::readSourceFired() {
    if (aborted_ || !readSource_) return;
    const std::uint64_t available = readSource_->data();
    const std::uint64_t wanted = readRequestLength_ > readBufferOffset_ ? readRequestLength_ - readBufferOffset_ : 0;
    // The smallest of three limits: with 4096 available, 1000 wanted and 500 left in the file, 500
    // are read. The inner minimum keeps the unsigned subtraction from wrapping when the offset was
    // set past the end.
    const std::uint64_t toRead = std::min({available, wanted, fileLength_ - std::min(readOffset_, fileLength_)});
    try {
        if (readBuffer_.size() < readBufferOffset_ + toRead) readBuffer_.resize(readBufferOffset_ + toRead);
    } catch (const std::bad_alloc&) {
        HTTPLogError(logPrefix(className_, this) + ": Unable to allocate buffer");
        pauseReadSource();
        abort();
        return;
    }
    ssize_t result = 0;
    if (toRead > 0) {
        do {
            result = ::read(fileFD_, readBuffer_.data() + readBufferOffset_, std::size_t(toRead));
        } while (result < 0 && errno == EINTR);
    }
    if (result < 0) {
        HTTPLogError(std::string(className_) + ": Error(" + std::to_string(errno) + ") reading file(" + filePath_ + ")");
        pauseReadSource();
        abort();
        return;
    }
    // Reached at a real end of file, and also when toRead was 0 and no read was made; both end the
    // response.
    if (result == 0) {
        HTTPLogError(std::string(className_) + ": Read EOF on file(" + filePath_ + ")");
        pauseReadSource();
        abort();
        return;
    }
    readOffset_ += std::uint64_t(result);
    readBufferOffset_ += std::size_t(result);
    // Must come before the hand-over: the connection may ask for more during it, and
    // readDataOfLength() starts a read only while the source is suspended. Pausing afterwards
    // would stop that new read.
    pauseReadSource();
    processReadBuffer();
}

void HTTPAsyncFileResponse::processReadBuffer() {
    // Cuts off what a short read left unfilled: room for 1000 bytes with 600 read becomes 600.
    readBuffer_.resize(readBufferOffset_);
    auto portion = std::make_shared<const Bytes>(std::move(readBuffer_));
    readBuffer_ = Bytes();
    readBufferOffset_ = 0;
    handOver(std::move(portion));
}

void HTTPAsyncFileResponse::handOver(std::shared_ptr<const Bytes> portion) {
    // Stored before the connection is told, since it may come back for the bytes within that call.
    data_ = std::move(portion);
    if (auto connection = connection_.lock()) connection->responseHasAvailableData(shared_from_this());
}

void HTTPAsyncFileResponse::pauseReadSource() {
    // The flag keeps suspends and resumes paired, as dispatch sources count them and one resume
    // undoes only one suspend.
    if (readSource_ && !readSourceSuspended_) {
        readSourceSuspended_ = true;
        readSource_->suspend();
    }
}

void HTTPAsyncFileResponse::resumeReadSource() {
    if (readSource_ && readSourceSuspended_) {
        readSourceSuspended_ = false;
        readSource_->resume();
    }
}

void HTTPAsyncFileResponse::cancelReadSource() {
    if (!readSource_) return;
    readSource_->cancel();
    if (readSourceSuspended_) {
        readSourceSuspended_ = false;
        readSource_->resume();
    }
    // An event that still arrives finds no source and returns at the top of readSourceFired().
    readSource_ = nullptr;
}

void HTTPAsyncFileResponse::connectionDidClose() {
    onReadQueue([&] {
        // Dropped first, so that nothing more is reported to the closed connection. As the block
        // is waited for, no read handler is running on the queue when it clears the source.
        connection_.reset();
        cancelReadSource();
    });
}
