#pragma once

// One block of bytes of a data storage: up to 18 bytes inline, more in a heap buffer grown to
// exactly the size asked for. A 32-bit word holds the flags and the number of bytes written.

#include <cstdint>

class CUnitStore {
public:
    CUnitStore() = default;
    ~CUnitStore();
    CUnitStore(CUnitStore&& other) noexcept;
    CUnitStore& operator=(CUnitStore&& other) noexcept;
    CUnitStore(const CUnitStore&) = delete;
    CUnitStore& operator=(const CUnitStore&) = delete;

    // A new store of that capacity: inline up to 18 bytes, else a heap buffer of exactly n
    // bytes. False (capacity 0, not in use) when the allocation failed.
    bool Init(std::uint32_t capacity);
    // Grows to exactly newlen bytes; 0 or ERR_NO_MEMORY. Never shrinks.
    int Resize(std::uint32_t newlen);
    // Frees the buffer; flags and size become 0.
    void Reset();

    bool IsVarying() const { return flags_ & VaryingBit; }
    bool IsInUse() const { return flags_ & InUseBit; }
    bool IsSticky() const { return flags_ & StickyBit; }
    void SetSticky() { flags_ |= StickyBit; }

    std::uint32_t GetSize() const;
    std::uint32_t GetDataSize() const { return flags_ >> 3; }
    void SetDataSize(std::uint32_t size) { flags_ = (flags_ & 7u) | (size << 3); }
    std::uint8_t* GetBuffer() { return IsVarying() ? s_.vary.data : s_.fixed; }
    const std::uint8_t* GetBuffer() const { return IsVarying() ? s_.vary.data : s_.fixed; }

    // The largest data size the flags word can count (bits 3 to 31).
    static constexpr std::uint32_t MaxDataSize = 0x1FFFFFFF;

private:
    static constexpr std::uint32_t VaryingBit = 1;
    static constexpr std::uint32_t InUseBit = 2;
    static constexpr std::uint32_t StickyBit = 4;

    std::uint32_t flags_ = 0;
    union {
        std::uint8_t fixed[18];
        struct {
            std::uint32_t size;
            std::uint8_t* data;
        } vary;
    } s_ = {};
};
