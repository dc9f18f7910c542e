#pragma once

// One output file, or a block of memory, written strictly front to back, with little-endian
// writers. Results are 0, or -1 once the stream has failed.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class COutputFile {
public:
    COutputFile() = default;
    ~COutputFile();
    COutputFile(const COutputFile&) = delete;
    COutputFile& operator=(const COutputFile&) = delete;

    // Closes a file still open, then opens the path for writing, replacing its contents.
    int Open(const std::string& path);
    // Closes a file still open, then writes into `bytes` (emptied first), with room made for
    // `capacity` bytes at once.
    int OpenMemory(std::vector<std::uint8_t>& bytes, std::size_t capacity);
    int Close();
    bool IsOpen() const { return file_ != nullptr || memory_ != nullptr; }
    // Bytes written; 0 when no file is open; -1 when the stream has failed.
    std::int64_t Position() const;

    int Write(const void* bytes, std::size_t count);
    int WriteByte(std::uint8_t byte);
    int WriteU16(std::uint16_t value);
    int WriteU32(std::uint32_t value);
    int WriteFill(std::uint8_t byte, std::size_t count);

private:
    std::FILE* file_ = nullptr;
    std::vector<std::uint8_t>* memory_ = nullptr;
    bool failed_ = false;
    std::int64_t position_ = 0;
};
