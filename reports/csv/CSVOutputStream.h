#pragma once

// Where a CSVWriter's bytes go: a file or memory. A small stand-in for the platform's output
// stream, with what the writer needs: every write is checked, short writes are completed, and
// the first failure is kept so a truncated file is never reported as saved.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/NSError.h"
#include "platform/foundation/Value.h"

class CSVOutputStream {
public:
    virtual ~CSVOutputStream() = default;

    // A stream that replaces the file at the path (created when missing) once opened.
    static std::shared_ptr<CSVOutputStream> toFile(std::string path);
    // A stream that collects everything in memory (memoryContents()).
    static std::shared_ptr<CSVOutputStream> toMemory();
    // A stream that collects everything as bytes (takeBytes()), with room for `capacity` of
    // them made at once.
    static std::shared_ptr<CSVOutputStream> toBytes(std::size_t capacity);

    bool isOpen() const { return open_; }
    // False (and streamError() set) when the stream cannot be opened.
    bool open();
    // Writes all of the bytes or fails; the first failure is kept and every later write fails.
    bool write(const char* bytes, std::size_t length);
    // Pushes buffered bytes out and closes; false when that or any earlier write failed.
    bool close();

    const std::optional<NSError>& streamError() const { return error_; }
    // The bytes written so far, for a memory stream; nullptr for a file.
    virtual const std::string* memoryContents() const { return nullptr; }
    // The bytes written, given away without a copy, for a memory stream; empty for a file.
    virtual std::string takeMemoryContents() { return {}; }
    // The bytes written, given away without a copy, for a stream made by toBytes; empty for
    // any other.
    virtual Bytes takeBytes() { return {}; }

protected:
    virtual bool openTarget() = 0;
    virtual bool writeTarget(const char* bytes, std::size_t length) = 0;
    virtual bool closeTarget() = 0;
    void fail(NSError error) {
        if (!error_) error_ = std::move(error);
    }

private:
    bool open_ = false;
    bool closed_ = false;
    std::optional<NSError> error_;
};
