#pragma once

// The workbook's DocumentSummaryInformation stream: code page and the properties set through
// the workbook (category, company, manager).

#include <cstdint>
#include <string>

#include "reports/xls/CHPSFPropertySet.h"

class CDataStorage;

class CDocSummaryInfo {
public:
    CDocSummaryInfo();
    virtual ~CDocSummaryInfo() = default;

    bool SetProperty(std::uint16_t identifier, const std::string& text);
    void DumpStream(CDataStorage& storage) const;
    const CHPSFPropertySet& PropertySet() const { return set_; }

private:
    CHPSFPropertySet set_{CHPSFPropertySet::DocumentSummaryInformation};
};
