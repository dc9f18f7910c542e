/*
 * Holds a format's text, its index and a count of its uses. The index stays 0 until SetIndex gives
 * one, and the count is only kept here: reaching zero frees nothing.
 */
#pragma once

// A user number format ("0.00%") and its FORMAT record.

#include <cstdint>

#include "reports/xls/BiffTypes.h"

class CDataStorage;
class CGlobalRecords;
class CRecord;

class numformat_t {
public:
    numformat_t(CGlobalRecords& owner, str16 text) : owner_(&owner), text_(std::move(text)) {}
    virtual ~numformat_t() = default;

    const str16& GetText() const { return text_; }
    std::uint16_t GetIndex() const { return index_; }
    void SetIndex(std::uint16_t index) { index_ = index; }
    CGlobalRecords& Owner() const { return *owner_; }
    std::uint32_t UseCount() const { return uses_; }
    void RetainUse() { ++uses_; }
    void ReleaseUse() {
        // At zero the count stays put, since an unsigned decrement would wrap to 4,294,967,295.
        if (uses_) --uses_;
    }

    CRecord* MakeRecord(CDataStorage& storage) const;

private:
    CGlobalRecords* owner_;
    str16 text_;
    std::uint16_t index_ = 0;
    std::uint32_t uses_ = 0;
};
