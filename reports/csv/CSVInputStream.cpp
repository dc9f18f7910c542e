/*
 * Reads raw bytes from a file descriptor or from a string in memory, behind two factory functions.
 * A file has to be opened before it gives bytes, while memory can be read at once. File failures
 * are recorded through fail(), which keeps the first one.
 */
#include "reports/csv/CSVInputStream.h"
#include "reports/csv/CSVFileError.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

class FileInputStream final : public CSVInputStream {
public:
    explicit FileInputStream(std::string path) : path_(std::move(path)) {}
    ~FileInputStream() override { close(); }

    bool open() override {
        // A second open keeps the descriptor. After a failed open, or a close at the end of the
        // file, the path is not opened again.
        if (fd_ >= 0 || atEnd_) return fd_ >= 0;
        fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) {
            fail(csvFileError(errno, "Cannot open", path_));
            atEnd_ = true;
            return false;
        }
        return true;
    }

    std::int64_t read(char* buffer, std::size_t capacity) override {
        // Without a descriptor, -1 means that an error was recorded earlier and 0 that there was
        // none.
        if (fd_ < 0) return streamError() ? -1 : 0;
        for (;;) {
            const ssize_t n = ::read(fd_, buffer, capacity);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                fail(csvFileError(errno, "Cannot read", path_));
                atEnd_ = true;
                return -1;
            }
            if (n == 0) atEnd_ = true;
            return n;
        }
    }

    // Stays true until a read has returned 0, so an open empty file also reports bytes before its
    // first read.
    bool hasBytesAvailable() const override { return fd_ >= 0 && !atEnd_; }

    void close() override {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    std::string path_;
    int fd_ = -1;
    bool atEnd_ = false;
};

class MemoryInputStream final : public CSVInputStream {
public:
    explicit MemoryInputStream(std::string bytes) : bytes_(std::move(bytes)) {}

    bool open() override { return true; }
    std::int64_t read(char* buffer, std::size_t capacity) override {
        // The count shrinks to what is left: 10 bytes read 4 at a time give 4, 4, 2 and then 0.
        const std::size_t n = std::min(capacity, bytes_.size() - position_);
        std::memcpy(buffer, bytes_.data() + position_, n);
        position_ += n;
        return std::int64_t(n);
    }
    bool hasBytesAvailable() const override { return position_ < bytes_.size(); }
    void close() override {}

private:
    std::string bytes_;
    std::size_t position_ = 0;
};

}  // namespace

std::shared_ptr<CSVInputStream> CSVInputStream::fromFile(std::string path) {
    return std::make_shared<FileInputStream>(std::move(path));
}

std::shared_ptr<CSVInputStream> CSVInputStream::fromMemory(std::string bytes) {
    return std::make_shared<MemoryInputStream>(std::move(bytes));
}
