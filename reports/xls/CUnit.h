#pragma once

// A byte buffer whose bytes live in a store of its data storage. Units are made through the
// storage's factory, which owns them; after the unit is handed over to the storage its bytes
// belong to the stream, and positioned writes through the unit still patch them.

#include <cstddef>
#include <cstdint>
#include <string>

#include "reports/xls/BiffTypes.h"

class CDataStorage;
class CUnitStore;

class CUnit {
public:
    explicit CUnit(CDataStorage& storage);
    virtual ~CUnit();
    CUnit(const CUnit&) = delete;
    CUnit& operator=(const CUnit&) = delete;

    CDataStorage& Storage() const { return storage_; }
    // The store's index; negative (~index) once handed over; INVALID_STORE_INDEX before any.
    std::int32_t StoreIndex() const { return m_Index; }
    bool HasStore() const { return m_Index != INVALID_STORE_INDEX; }

    std::uint32_t GetSize() const;
    std::uint32_t GetDataSize() const;
    std::uint8_t* GetBuffer();
    const std::uint8_t* GetBuffer() const;
    std::uint8_t operator[](std::uint32_t index) const;

    int Inflate(std::uint32_t newsize);

    int AddValue8(std::uint8_t value);
    int AddValue16(std::uint16_t value);
    int AddValue32(std::uint32_t value);
    int AddValue64(std::uint64_t value);
    int AddValue64(double value);
    int AddDataArray(const std::uint8_t* bytes, std::size_t count);
    int AddFixedDataArray(std::uint8_t value, std::size_t count);
    // Forms: 1 = 16-bit count and option byte, 2 = 16-bit count, 3 = 8-bit count and option
    // byte, 4 = option byte only. ASCII text is stored one byte per character.
    int AddUnicodeString(const str16& text, int form);
    int AddUnicodeString(const std::string& text, int form);
    void Append(const CUnit& other);

    int SetValueAt8(std::uint8_t value, std::uint32_t position);
    int SetValueAt16(std::uint16_t value, std::uint32_t position);
    int SetValueAt32(std::uint32_t value, std::uint32_t position);
    std::uint16_t GetValue16(std::uint32_t position) const;
    std::uint32_t GetValue32(std::uint32_t position) const;

    // Encoded length including the prefix; also tells the character count and whether the
    // text is stored one byte per character.
    static std::uint32_t UnicodeStringLength(const str16& text, int form, std::uint32_t* characters = nullptr,
                                             bool* compressed = nullptr);

    std::uint16_t BackpatchingLevel() const { return m_Backpatching_Level; }
    void SetBackpatchingLevel(std::uint16_t level);
    bool AlreadyContinued() const { return m_AlreadyContinued; }
    void SetAlreadyContinued(bool continued) { m_AlreadyContinued = continued; }

protected:
    CUnitStore& Store();
    const CUnitStore& Store() const;
    int AppendBytes(const std::uint8_t* bytes, std::uint32_t count);
    // Grows the data by `count` bytes, growing the store as needed, and answers where they go;
    // nullptr with *error set when the store cannot hold them.
    std::uint8_t* AppendRoom(std::size_t count, int* error);

private:
    friend class CDataStorage;

    CDataStorage& storage_;
    std::int32_t m_Index = INVALID_STORE_INDEX;
    std::uint16_t m_Backpatching_Level = 0;
    bool m_AlreadyContinued = false;
};
