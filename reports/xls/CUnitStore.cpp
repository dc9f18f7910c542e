/*
 * Manages one block that starts inline or on the heap and moves to the heap once it outgrows 18
 * bytes. The flags word decides which union member is valid, so flags and union must change
 * together; Reset, Init, Resize and the moves keep them in step.
 */
#include "reports/xls/CUnitStore.h"

#include <cstdlib>
#include <cstring>

#include "reports/xls/BiffTypes.h"
#include "reports/xls/oledoc/AssertionHandler.h"

CUnitStore::~CUnitStore() {
    Reset();
}

CUnitStore::CUnitStore(CUnitStore&& other) noexcept : flags_(other.flags_), s_(other.s_) {
    // The source gives up its buffer, otherwise both destructors would free it.
    other.flags_ = 0;
    other.s_ = {};
}

CUnitStore& CUnitStore::operator=(CUnitStore&& other) noexcept {
    if (this != &other) {
        Reset();
        flags_ = other.flags_;
        s_ = other.s_;
        other.flags_ = 0;
        other.s_ = {};
    }
    return *this;
}

bool CUnitStore::Init(std::uint32_t capacity) {
    Reset();
    if (capacity > FIXEDWIDTH_STORAGEUNIT_SIZE) {
        auto* data = static_cast<std::uint8_t*>(std::malloc(capacity));
        if (!data) return false;
        flags_ = VaryingBit | InUseBit;
        s_.vary.size = capacity;
        s_.vary.data = data;
    } else {
        flags_ = InUseBit;
    }
    return true;
}

int CUnitStore::Resize(std::uint32_t newlen) {
    XLS_ASSERT(IsInUse(), "m_is_in_use");
    XLS_ASSERT(newlen > 0, "newlen > 0");
    XLS_ASSERT(newlen >= GetDataSize(), "newlen >= m_nDataSize");
    if (newlen > MaxDataSize) return ERR_NO_MEMORY;
    if (IsVarying()) {
        if (newlen <= s_.vary.size) return NO_ERRORS;
        if (!s_.vary.data) XLS_ASSERT(GetDataSize() == 0, "m_nDataSize == 0");
        auto* data = static_cast<std::uint8_t*>(std::realloc(s_.vary.data, newlen));
        // A failed realloc leaves the old block valid, so the store keeps its bytes and size.
        if (!data) return ERR_NO_MEMORY;
        s_.vary.data = data;
        s_.vary.size = newlen;
        return NO_ERRORS;
    }
    if (newlen <= FIXEDWIDTH_STORAGEUNIT_SIZE) return NO_ERRORS;
    auto* data = static_cast<std::uint8_t*>(std::malloc(newlen));
    if (!data) return ERR_NO_MEMORY;
    // The inline bytes share memory with size and data, so they must be copied out before those
    // two are set.
    std::memcpy(data, s_.fixed, GetDataSize());
    // Only the flag is added; the data size in the upper bits stays.
    flags_ |= VaryingBit;
    s_.vary.size = newlen;
    s_.vary.data = data;
    return NO_ERRORS;
}

void CUnitStore::Reset() {
    if (IsVarying()) std::free(s_.vary.data);
    flags_ = 0;
    s_ = {};
}

std::uint32_t CUnitStore::GetSize() const {
    if (!IsInUse()) return 0;
    return IsVarying() ? s_.vary.size : FIXEDWIDTH_STORAGEUNIT_SIZE;
}
