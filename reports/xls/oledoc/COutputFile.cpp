/*
 * Sends bytes either to a buffered file or to a vector of the caller, with Write as the one way to
 * both. The other write methods build small blocks and pass them to it, numbers with the low byte
 * first. A failure is remembered in failed_ until the next Open or OpenMemory, and position_
 * counts the bytes accepted since then. The caller's vector must stay alive until Close.
 */
#include "reports/xls/oledoc/COutputFile.h"

#include <cstdint>
#include <cstring>

#include <sys/mman.h>

COutputFile::~COutputFile() {
    Close();
}

int COutputFile::Open(const std::string& path) {
    // Closing comes before the reset, since a failed fclose sets failed_ for the old file.
    Close();
    failed_ = false;
    position_ = 0;
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) {
        failed_ = true;
        return -1;
    }
    // Records arrive as many small blocks: a large buffer keeps them to few system calls.
    std::setvbuf(file_, nullptr, _IOFBF, 1 << 16);
    return 0;
}

int COutputFile::OpenMemory(std::vector<std::uint8_t>& bytes, std::size_t capacity) {
    Close();
    failed_ = false;
    position_ = 0;
    bytes.clear();
    // Reserved before the advice, which holds only for this block: growing past the capacity would
    // move the bytes elsewhere.
    bytes.reserve(capacity);
    // A large document is backed by large pages where the system allows: filling it then
    // costs a page fault every 2 MB rather than every 4 KB.
    const auto begin = (reinterpret_cast<std::uintptr_t>(bytes.data()) + 4095) & ~std::uintptr_t(4095);
    // The start is rounded up and the end down to whole 4 KB pages, so the advice stays within the
    // buffer.
    const auto end = (reinterpret_cast<std::uintptr_t>(bytes.data()) + capacity) & ~std::uintptr_t(4095);
    if (capacity >= (std::size_t(1) << 21) && end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    memory_ = &bytes;
    return 0;
}

int COutputFile::Close() {
    memory_ = nullptr;
    if (file_) {
        // fclose flushes the last buffered bytes, so a full disk may show only now.
        if (std::fclose(file_) != 0) failed_ = true;
        file_ = nullptr;
    }
    return 0;
}

std::int64_t COutputFile::Position() const {
    if (failed_) return -1;
    return IsOpen() ? position_ : 0;
}

int COutputFile::Write(const void* bytes, std::size_t count) {
    // With no target the bytes are dropped and 0 is returned, unless a failure is on record.
    if (!IsOpen()) return failed_ ? -1 : 0;
    if (failed_) return -1;
    if (memory_) {
        const auto* first = static_cast<const std::uint8_t*>(bytes);
        memory_->insert(memory_->end(), first, first + count);
    } else if (count && std::fwrite(bytes, 1, count, file_) != count) {
        failed_ = true;
        return -1;
    }
    position_ += static_cast<std::int64_t>(count);
    return 0;
}

int COutputFile::WriteByte(std::uint8_t byte) {
    return Write(&byte, 1);
}

int COutputFile::WriteU16(std::uint16_t value) {
    const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)};
    return Write(bytes, 2);
}

int COutputFile::WriteU32(std::uint32_t value) {
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                                   static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
    return Write(bytes, 4);
}

int COutputFile::WriteFill(std::uint8_t byte, std::size_t count) {
    // Filling by blocks keeps the calls few: 1000 bytes go out as 512 and 488.
    std::uint8_t block[512];
    std::memset(block, byte, sizeof block);
    while (count) {
        const std::size_t n = count < sizeof block ? count : sizeof block;
        if (Write(block, n) != 0) return -1;
        count -= n;
    }
    return 0;
}
