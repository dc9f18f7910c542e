#pragma once

// Where a CSVParser's bytes come from: a file or memory. A small stand-in for the platform's
// input stream; a failed open or read is kept in streamError() rather than looking like the
// end of the data.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/NSError.h"

class CSVInputStream {
public:
    virtual ~CSVInputStream() = default;

    static std::shared_ptr<CSVInputStream> fromFile(std::string path);
    static std::shared_ptr<CSVInputStream> fromMemory(std::string bytes);

    virtual bool open() = 0;
    // Bytes read (0 at the end), or -1 with streamError() set.
    virtual std::int64_t read(char* buffer, std::size_t capacity) = 0;
    virtual bool hasBytesAvailable() const = 0;
    virtual void close() = 0;

    const std::optional<NSError>& streamError() const { return error_; }

protected:
    void fail(NSError error) {
        if (!error_) error_ = std::move(error);
    }

private:
    std::optional<NSError> error_;
};
