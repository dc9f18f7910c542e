/*
 * Implements the streams behind the NSInputStream factories: over bytes in memory, over a file,
 * and over a function of the caller's. The file stream opens itself on the first read if open()
 * was not called, so it holds no descriptor until then. Copies of the memory and file streams are
 * made from the source, not the current position, so a body already partly read can be sent again
 * from its start.
 */
#include "platform/net/NSInputStream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class DataInputStream final : public NSInputStream {
public:
    explicit DataInputStream(Bytes data) : data_(std::move(data)) {}

    std::ptrdiff_t read(std::uint8_t* buffer, std::size_t capacity) override {
        // offset_ grows only by what was available, so it never passes the size and the
        // subtraction cannot wrap. Ten bytes read with a capacity of 4 come as 4, 4, 2 and then 0,
        // which marks the end.
        const std::size_t count = std::min(capacity, data_.size() - offset_);
        std::memcpy(buffer, data_.data() + offset_, count);
        offset_ += count;
        return std::ptrdiff_t(count);
    }
    std::optional<std::int64_t> length() const override { return std::int64_t(data_.size()); }
    NSInputStreamPtr copy() const override { return std::make_shared<DataInputStream>(data_); }

private:
    Bytes data_;
    std::size_t offset_ = 0;
};

NSError inputFileError(int code, const std::string& path) {
    return NSError("NSPOSIXErrorDomain", code,
                   Dictionary{{NSLocalizedDescriptionKey, Value(std::string(std::strerror(code)))}, {NSFilePathErrorKey, Value(path)}});
}

class FileInputStream final : public NSInputStream {
public:
    explicit FileInputStream(std::string path) : path_(std::move(path)) {}
    ~FileInputStream() override { close(); }

    void open() override {
        // A failed open is not tried again, so later reads answer -1 and the first error stays.
        // After a close() the stream can open again, and then reads from the beginning of the
        // file.
        if (fd_ >= 0 || failed_) return;
        fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) {
            failed_ = true;
            setStreamError(inputFileError(errno, path_));
        }
    }
    void close() override {
        if (fd_ >= 0) ::close(fd_);
        // Resetting the descriptor makes a second close, such as the destructor's, do nothing;
        // otherwise it could close a number the system had since given to another file.
        fd_ = -1;
    }
    std::ptrdiff_t read(std::uint8_t* buffer, std::size_t capacity) override {
        open();
        if (fd_ < 0) return -1;
        for (;;) {
            const ssize_t count = ::read(fd_, buffer, capacity);
            if (count >= 0) return count;
            // A signal arrived before any byte was read; that is no failure, so the read is
            // repeated.
            if (errno == EINTR) continue;
            setStreamError(inputFileError(errno, path_));
            return -1;
        }
    }
    std::optional<std::int64_t> length() const override {
        struct stat info {};
        // Asks by path rather than by descriptor, so the length can be had before the stream is
        // opened.
        if (::stat(path_.c_str(), &info) != 0) return std::nullopt;
        return std::int64_t(info.st_size);
    }
    NSInputStreamPtr copy() const override { return std::make_shared<FileInputStream>(path_); }

private:
    std::string path_;
    int fd_ = -1;
    bool failed_ = false;
};

class ReaderInputStream final : public NSInputStream {
public:
    ReaderInputStream(Reader reader, std::optional<std::int64_t> length) : reader_(std::move(reader)), length_(length) {}

    std::ptrdiff_t read(std::uint8_t* buffer, std::size_t capacity) override {
        const std::ptrdiff_t count = reader_(buffer, capacity);
        // The reader's negative count carries no reason, so a general one is supplied, and an
        // error already recorded is kept.
        if (count < 0 && !streamError())
            setStreamError(NSError::withDescription("NSPOSIXErrorDomain", EIO, "The stream could not be read."));
        return count;
    }
    // This is the caller's figure, not checked against what the reader delivers.
    std::optional<std::int64_t> length() const override { return length_; }

private:
    Reader reader_;
    std::optional<std::int64_t> length_;
};

}  // namespace

NSInputStreamPtr NSInputStream::inputStreamWithData(Bytes data) { return std::make_shared<DataInputStream>(std::move(data)); }

NSInputStreamPtr NSInputStream::inputStreamWithFileAtPath(std::string path) {
    return std::make_shared<FileInputStream>(std::move(path));
}

NSInputStreamPtr NSInputStream::inputStreamWithReader(Reader reader, std::optional<std::int64_t> length) {
    return std::make_shared<ReaderInputStream>(std::move(reader), length);
}
