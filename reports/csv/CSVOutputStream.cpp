/*
 * Writes bytes to a file, a string or a byte container. The public open(), write() and close()
 * keep the state and the order of calls, and hand the work to the target methods of the three
 * subclasses. A stream is opened once, written to and closed; after a failure or a close it takes
 * no more bytes. The file stream gathers small writes, so close() has to be called for the last of
 * them to reach the file.
 */
#include "reports/csv/CSVOutputStream.h"
#include "reports/csv/CSVFileError.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Bytes are gathered and handed to the kernel in large blocks; each block is written in full
// (a short write is continued) or the stream fails.
class FileOutputStream final : public CSVOutputStream {
public:
    explicit FileOutputStream(std::string path) : path_(std::move(path)) {}
    ~FileOutputStream() override {
        // Frees the descriptor only; bytes still in buffer_ are written by closeTarget(), not
        // here.
        if (fd_ >= 0) ::close(fd_);
    }

protected:
    bool openTarget() override {
        fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd_ < 0) {
            fail(csvFileError(errno, "Cannot open", path_));
            return false;
        }
        buffer_.reserve(kBlock);
        return true;
    }

    bool writeTarget(const char* bytes, std::size_t length) override {
        // The buffer goes out first to keep the bytes in order. With 60000 waiting, 10000 more
        // would pass 65536, so the 60000 are written and the 10000 start a new block. A piece of a
        // block or more then skips the buffer.
        if (buffer_.size() + length > kBlock) {
            if (!flush()) return false;
            if (length >= kBlock) return writeAll(bytes, length);
        }
        buffer_.append(bytes, length);
        return true;
    }

    bool closeTarget() override {
        bool ok = flush();
        // The system may report a write error as late as this, so the result of closing counts
        // too.
        if (fd_ >= 0 && ::close(fd_) != 0 && ok) {
            fail(csvFileError(errno, "Cannot finish writing", path_));
            ok = false;
        }
        fd_ = -1;
        return ok;
    }

private:
    static constexpr std::size_t kBlock = 64 * 1024;

    bool flush() {
        if (buffer_.empty()) return true;
        const bool ok = writeAll(buffer_.data(), buffer_.size());
        // Cleared even after a failure, so that closing does not try the same bytes again; close()
        // still returns false because the error is kept.
        buffer_.clear();
        return ok;
    }

    bool writeAll(const char* bytes, std::size_t length) {
        while (length > 0) {
            const ssize_t n = ::write(fd_, bytes, length);
            if (n < 0) {
                if (errno == EINTR) continue;
                fail(csvFileError(errno, "Cannot write", path_));
                return false;
            }
            // No progress and no error could loop for ever, so it is treated as an I/O failure.
            if (n == 0) {
                fail(csvFileError(EIO, "Cannot write", path_));
                return false;
            }
            bytes += n;
            length -= std::size_t(n);
        }
        return true;
    }

    std::string path_;
    int fd_ = -1;
    std::string buffer_;
};

class MemoryOutputStream final : public CSVOutputStream {
public:
    const std::string* memoryContents() const override { return &contents_; }
    std::string takeMemoryContents() override { return std::move(contents_); }

protected:
    bool openTarget() override { return true; }
    bool writeTarget(const char* bytes, std::size_t length) override {
        contents_.append(bytes, length);
        return true;
    }
    bool closeTarget() override { return true; }

private:
    std::string contents_;
};

class BytesOutputStream final : public CSVOutputStream {
public:
    explicit BytesOutputStream(std::size_t capacity) {
        contents_.reserve(capacity);
        // madvise needs a page-aligned start, so the range shrinks inward to whole 4096-byte
        // pages: a start of 0x1010 becomes 0x2000 and an end of 0x5010 becomes 0x5000.
        const auto begin = (reinterpret_cast<std::uintptr_t>(contents_.data()) + 4095) & ~std::uintptr_t(4095);
        const auto end = (reinterpret_cast<std::uintptr_t>(contents_.data()) + capacity) & ~std::uintptr_t(4095);
        if (capacity >= (1 << 21) && end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    }
    Bytes takeBytes() override { return std::move(contents_); }

protected:
    bool openTarget() override { return true; }
    bool writeTarget(const char* bytes, std::size_t length) override {
        const auto* first = reinterpret_cast<const std::uint8_t*>(bytes);
        contents_.insert(contents_.end(), first, first + length);
        return true;
    }
    bool closeTarget() override { return true; }

private:
    Bytes contents_;
};

}  // namespace

std::shared_ptr<CSVOutputStream> CSVOutputStream::toFile(std::string path) {
    return std::make_shared<FileOutputStream>(std::move(path));
}

std::shared_ptr<CSVOutputStream> CSVOutputStream::toMemory() { return std::make_shared<MemoryOutputStream>(); }

std::shared_ptr<CSVOutputStream> CSVOutputStream::toBytes(std::size_t capacity) {
    return std::make_shared<BytesOutputStream>(capacity);
}

bool CSVOutputStream::open() {
    // A closed stream stays closed; opening a file again would truncate what was written.
    if (open_ || closed_) return open_;
    if (error_) return false;
    open_ = openTarget();
    return open_;
}

bool CSVOutputStream::write(const char* bytes, std::size_t length) {
    if (!open_ || error_) {
        // A write before open() is recorded as an error too, after which open() also fails.
        if (!error_) fail(NSError::withDescription("NSPOSIXErrorDomain", EBADF, "The stream is not open."));
        return false;
    }
    if (length == 0) return true;
    return writeTarget(bytes, length);
}

bool CSVOutputStream::close() {
    if (!open_) return !error_;
    // Changed before the target is closed, so a second close() does not reach it again.
    open_ = false;
    closed_ = true;
    const bool ok = closeTarget();
    return ok && !error_;
}
