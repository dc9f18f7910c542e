#pragma once

// The bytes of one output stream: a vector of stores, one per unit handed over, in creation
// order. The storage owns every unit made through its factory; units wait on the flush stack
// until a flush of their backpatching level (or the storage's end) deletes them, so records
// written earlier can still be patched while later ones are made.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "reports/xls/BiffTypes.h"
#include "reports/xls/CUnitStore.h"
#include "reports/xls/oledoc/AssertionHandler.h"
#include "reports/xls/oledoc/OleStreamData.h"

class CUnit;
class CRecord;

class CDataStorage : public OleStreamData {
public:
    static constexpr std::uint16_t FLUSH_ALL = 0xFFFF;

    explicit CDataStorage(std::size_t reserve = 300);
    ~CDataStorage() override;
    CDataStorage(const CDataStorage&) = delete;
    CDataStorage& operator=(const CDataStorage&) = delete;

    // Appends a store of that capacity; its index, or INVALID_STORE_INDEX when no buffer could
    // be had.
    std::int32_t NewStore(std::uint32_t capacity);
    // index >= 0: that store; negative: the store at ~index (one handed over).
    CUnitStore& operator[](std::int32_t index);
    const CUnitStore& operator[](std::int32_t index) const;
    // Hands the unit's bytes over to the stream. Only the newest store can be handed over.
    CDataStorage& operator+=(CUnit& unit);
    // Bytes handed over so far: the stream's length.
    std::uint64_t GetDataSize() const { return m_DataSize; }
    const std::vector<CUnitStore>& Stores() const { return store; }
    void ResetStore(std::int32_t index);

    // Deletes the units on the flush stack whose level is at most `level` (FLUSH_ALL: all).
    void FlushEm(std::uint16_t level);
    // After handing over a unit of level k > 0: FlushEm(k - 1).
    void FlushLowerLevelUnits(const CUnit* unit);
    const std::vector<CUnit*>& FlushStack() const { return m_FlushStack; }

    // Cuts the newest record to its header and MAX_RECORD_DATA_SIZE data bytes (the rest stays
    // in its buffer for CONTINUE records); returns its full data length.
    std::uint32_t Clip(CUnit& unit);

    // The factory: a new unit of type T made with this storage and owned by it.
    template <class T, class... Args>
    T* Make(Args&&... args) {
        auto unit = std::make_unique<T>(*this, std::forward<Args>(args)...);
        m_FlushStack.push_back(unit.get());
        return unit.release();
    }
    CUnit* MakeUnit();
    CRecord* MakeRecord(std::uint16_t type);
    CRecord* MakeBOF(std::uint16_t kind);
    CRecord* MakeEOF();
    CRecord* MakeCodePage(std::uint16_t codePage);
    CRecord* MakeWindow1(const windowsettings_t& settings);
    CRecord* MakeDateMode();
    CRecord* MakeWindow2(bool selected);
    CRecord* MakeDimensions(std::uint32_t firstRow, std::uint32_t lastRow, std::uint32_t firstColumn,
                            std::uint32_t lastColumn);
    CRecord* MakeStyle(const styleentry_t& style);
    CRecord* MakeBoundSheet(const sheetentry_t& entry);
    CRecord* MakeContinue(const CUnit& continued, const std::uint8_t* bytes, std::uint32_t count);
    CRecord* MakeSupbook(std::uint16_t sheetCount);
    CRecord* MakeExternSheet(std::uint16_t sheetCount);
    // The shared-string table with its own CONTINUE parts; a text longer than one part goes on
    // in the next one, after a repeated option byte.
    CRecord* MakeSST(const std::vector<const str16*>& texts);

    // The stream as the compound document sees it.
    std::uint64_t StreamLength() const override { return m_DataSize; }
    int AppendZeros(std::uint32_t count) override;
    int WriteBlocks(const std::function<int(const std::uint8_t*, std::size_t)>& write) const override;

private:
    std::vector<CUnitStore> store;
    std::uint64_t m_DataSize = 0;
    std::vector<CUnit*> m_FlushStack;
    std::size_t m_FlushLastEndPos = 0;
    std::uint16_t m_FlushLastEndLevel = 0;
};

// Inline: a record's every byte written reaches its store through here.
inline const CUnitStore& CDataStorage::operator[](std::int32_t index) const {
    XLS_ASSERT(index != INVALID_STORE_INDEX, "index != INVALID_STORE_INDEX");
    const auto size = static_cast<std::int32_t>(store.size());
    XLS_ASSERT(index >= 0 ? index < size : 1, "index >= 0 ? index < (int)store.size() : 1");
    XLS_ASSERT(index < 0 ? (~index) < size : 1, "index < 0 ? (~index) < (int)store.size() : 1");
    return store[static_cast<std::size_t>(index >= 0 ? index : ~index)];
}

inline CUnitStore& CDataStorage::operator[](std::int32_t index) {
    return const_cast<CUnitStore&>(static_cast<const CDataStorage&>(*this)[index]);
}
