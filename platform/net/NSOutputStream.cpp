/*
 * Implements the two destinations behind the NSOutputStream factories: a memory buffer with a
 * ceiling, and a file. The memory stream takes a write whole or refuses it whole, whereas the file
 * stream passes on the system's count, which may be smaller than asked, so callers must look at
 * the count and not only for -1. The file is created or emptied when it is opened, by open(), a
 * first write or a move of the offset, not when the stream is made.
 */
#include "platform/net/NSOutputStream.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

NSError outputStreamError(int code, const std::string& path) {
    Dictionary userInfo{{NSLocalizedDescriptionKey, Value(std::string(std::strerror(code)))}};
    if (!path.empty()) userInfo.set(NSFilePathErrorKey, Value(path));
    return NSError("NSPOSIXErrorDomain", code, std::move(userInfo));
}

class MemoryOutputStream final : public NSOutputStream {
public:
    explicit MemoryOutputStream(std::size_t maximum) : maximum_(maximum) {}

    bool hasSpaceAvailable() const override { return bytes_.size() < maximum_; }
    std::ptrdiff_t write(const std::uint8_t* bytes, std::size_t length) override {
        // Subtracting avoids the overflow that adding length to the size could bring, and cannot
        // wrap because the size never exceeds maximum_. With a maximum of 10 and 8 held, a write
        // of 2 fits; one of 3 is refused and leaves the 8 as they were.
        if (length > maximum_ - bytes_.size()) {
            setStreamError(outputStreamError(EFBIG, ""));
            return -1;
        }
        bytes_.insert(bytes_.end(), bytes, bytes + length);
        return std::ptrdiff_t(length);
    }
    // Copies the whole buffer; lengthWrittenToMemory() gives the size without that cost.
    std::optional<Bytes> dataWrittenToMemory() const override { return bytes_; }
    std::size_t lengthWrittenToMemory() const override { return bytes_.size(); }
    std::optional<std::size_t> maximumMemoryLength() const override { return maximum_; }

private:
    std::size_t maximum_;
    Bytes bytes_;
};

class FileOutputStream final : public NSOutputStream {
public:
    FileOutputStream(std::string path, bool append) : path_(std::move(path)), append_(append) {}
    ~FileOutputStream() override { close(); }

    void open() override {
        // As a failed open is remembered, later writes answer -1 without another try. A write
        // after close() opens the file again, and without append_ that empties it first.
        if (fd_ >= 0 || failed_) return;
        fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (append_ ? O_APPEND : O_TRUNC), 0644);
        if (fd_ < 0) {
            failed_ = true;
            setStreamError(outputStreamError(errno, path_));
        }
    }
    void close() override {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    std::ptrdiff_t write(const std::uint8_t* bytes, std::size_t length) override {
        open();
        if (fd_ < 0) return -1;
        for (;;) {
            const ssize_t count = ::write(fd_, bytes, length);
            if (count >= 0) return count;
            if (errno == EINTR) continue;
            setStreamError(outputStreamError(errno, path_));
            return -1;
        }
    }
    std::optional<std::int64_t> fileCurrentOffset() const override {
        // Also 0 for a descriptor that has no position, such as a pipe.
        if (fd_ < 0) return std::int64_t(0);
        const off_t offset = ::lseek(fd_, 0, SEEK_CUR);
        return offset < 0 ? std::int64_t(0) : std::int64_t(offset);
    }
    // Cuts the file to the offset and moves there: with 500 bytes written, an offset of 200 keeps
    // the first 200 and the next write follows them. The cut also makes this work with O_APPEND,
    // where writes go to the end of the file whatever the position, since the end is now the
    // offset.
    bool setFileCurrentOffset(std::int64_t offset) override {
        open();
        if (fd_ < 0) return false;
        // A reply that starts over must not leave the tail of the earlier one behind.
        if (::ftruncate(fd_, offset) != 0) {
            // Not a regular file (a pipe, /dev/full): only the position counts.
        }
        return ::lseek(fd_, offset, SEEK_SET) == offset;
    }

private:
    std::string path_;
    bool append_;
    int fd_ = -1;
    bool failed_ = false;
};

}  // namespace

NSOutputStreamPtr NSOutputStream::outputStreamToMemory(std::size_t maximumLength) {
    return std::make_shared<MemoryOutputStream>(maximumLength);
}

NSOutputStreamPtr NSOutputStream::outputStreamToFileAtPath(std::string path, bool append) {
    return std::make_shared<FileOutputStream>(std::move(path), append);
}
