/*
 * Keeps the data blocks of the output in the order they will be written, along with the units that
 * fill them. A unit fills the newest store, and += hands it over, which counts its size and marks
 * its index. Handed-over units can stay on the flush stack for later patching until a flush of
 * their level deletes them, while the blocks remain for WriteBlocks().
 */
#include "reports/xls/CDataStorage.h"

#include "reports/xls/CRecord.h"
#include "reports/xls/CUnit.h"
#include "reports/xls/oledoc/AssertionHandler.h"

CDataStorage::CDataStorage(std::size_t reserve) {
    store.reserve(reserve);
}

CDataStorage::~CDataStorage() {
    for (CUnit* unit : m_FlushStack) delete unit;
    m_FlushStack.clear();
}

std::int32_t CDataStorage::NewStore(std::uint32_t capacity) {
    store.emplace_back();
    if (!store.back().Init(capacity)) return INVALID_STORE_INDEX;
    return static_cast<std::int32_t>(store.size() - 1);
}

CDataStorage& CDataStorage::operator+=(CUnit& unit) {
    // Only the unit of the newest store can be handed over, so one unit must be finished before
    // the next store is made; this keeps the blocks in the order of the stream.
    XLS_ASSERT(unit.m_Index == static_cast<std::int32_t>(store.size()) - 1,
               "from->m_Index == (int)store.size() - 1");
    XLS_ASSERT(unit.m_Index >= 0, "from->m_Index >= 0");
    CUnitStore& handed = store[static_cast<std::size_t>(unit.m_Index)];
    XLS_ASSERT(handed.IsInUse(), "m_is_in_use");
    m_DataSize += handed.GetDataSize();
    handed.SetSticky();
    // The complement marks the unit as handed over and can be undone: 4 becomes -5, and ~(-5) is 4
    // again. Plain negation would not do, since it leaves index 0 unchanged.
    unit.m_Index = ~unit.m_Index;
    XLS_ASSERT(unit.m_Index < 0, "from->m_Index < 0");
    return *this;
}

void CDataStorage::ResetStore(std::int32_t index) {
    // Negative indexes, from a handed-over unit or a failed NewStore(), are ignored, so data
    // waiting to be written is not reset through them.
    if (index >= 0 && static_cast<std::size_t>(index) < store.size()) store[static_cast<std::size_t>(index)].Reset();
}

void CDataStorage::FlushEm(std::uint16_t level) {
    std::size_t start = 0;
    if (level != FLUSH_ALL && level == m_FlushLastEndLevel && m_FlushLastEndPos != m_FlushStack.size()) {
        XLS_ASSERT(m_FlushLastEndPos <= m_FlushStack.size(), "m_FlushLastEndPos <= m_FlushStack.size()");
        start = m_FlushLastEndPos + 1;
        XLS_ASSERT(start <= m_FlushStack.size(), "start != m_FlushStack.end()");
    }
    std::size_t kept = start;
    // Units above the level slide down in their old order and the others are deleted. Scanned from
    // the start, levels 0, 3, 1, 2 flushed at level 1 leave 3, 2. FLUSH_ALL spares none.
    for (std::size_t i = start; i < m_FlushStack.size(); ++i) {
        CUnit* unit = m_FlushStack[i];
        if (level != FLUSH_ALL && unit->BackpatchingLevel() > level) {
            m_FlushStack[kept++] = unit;
        } else {
            delete unit;
        }
    }
    m_FlushStack.resize(kept);
    m_FlushLastEndLevel = level;
    m_FlushLastEndPos = kept ? kept - 1 : 0;
}

void CDataStorage::FlushLowerLevelUnits(const CUnit* unit) {
    // Nothing lies below level 0, and 0 - 1 as a 16-bit number would be 65535, a flush far above
    // the backpatching levels.
    if (!unit || unit->BackpatchingLevel() == 0) return;
    FlushEm(static_cast<std::uint16_t>(unit->BackpatchingLevel() - 1));
}

std::uint32_t CDataStorage::Clip(CUnit& unit) {
    XLS_ASSERT(!m_FlushStack.empty() && &unit == m_FlushStack.back(), "unit == m_FlushStack.back()");
    // The length returned is the whole one, without the header, so the caller knows how much must
    // go on in CONTINUE records. A unit of 10004 bytes returns 10000 and is cut to 8228, which
    // leaves 1776 bytes to continue.
    const std::uint32_t length = unit.GetDataSize() - RECORD_HEADER_SIZE;
    // Offset 2 is the record header's length field, after the two-byte type; it must agree with
    // the shortened store.
    unit.SetValueAt16(static_cast<std::uint16_t>(MAX_RECORD_DATA_SIZE), 2);
    const std::uint32_t clipped = MAX_RECORD_DATA_SIZE + RECORD_HEADER_SIZE;
    XLS_ASSERT(clipped <= unit.GetSize(), "len <= GetSize()");
    (*this)[unit.m_Index].SetDataSize(clipped);
    return length;
}

int CDataStorage::AppendZeros(std::uint32_t count) {
    CUnit* padding = MakeUnit();
    if (const int error = padding->AddFixedDataArray(0, count)) return error;
    *this += *padding;
    return NO_ERRORS;
}

int CDataStorage::WriteBlocks(const std::function<int(const std::uint8_t*, std::size_t)>& write) const {
    for (const CUnitStore& block : store) {
        XLS_ASSERT(block.IsInUse(), "m_is_in_use");
        // Bytes go out as they stand, so backpatching must be complete by now. The first nonzero
        // result stops the writing and is returned.
        if (const int result = write(block.GetBuffer(), block.GetDataSize())) return result;
    }
    return 0;
}
