#pragma once

// The workbook's SummaryInformation stream: code page, creation and save times, security and
// the creating application, plus the properties set through the workbook.

#include <cstdint>
#include <string>

#include "reports/xls/CHPSFPropertySet.h"

class CDataStorage;

class CSummaryInfo {
public:
    // createdAt: seconds since 1970, taken once when the workbook is made.
    explicit CSummaryInfo(std::int64_t createdAt);
    virtual ~CSummaryInfo() = default;

    // Adds a string property; false when the stream could not hold it.
    bool SetProperty(std::uint16_t identifier, const std::string& text);
    // Makes the stream and hands it over to the storage.
    void DumpStream(CDataStorage& storage) const;
    const CHPSFPropertySet& PropertySet() const { return set_; }

private:
    CHPSFPropertySet set_{CHPSFPropertySet::SummaryInformation};
};
