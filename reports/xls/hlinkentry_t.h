#pragma once

// A hyperlink of one cell: to a URL (a web or mail address, or a file) and, when the location
// is not empty, to a place in the document it names. Written as one HLINK record.

#include <cstdint>

#include "reports/xls/BiffTypes.h"

class CDataStorage;
class CRecord;

struct hlinkentry_t {
    std::uint16_t row = 0;
    std::uint16_t col = 0;
    str16 url;
    str16 location;

    // Data bytes of the record.
    std::uint32_t RecordDataSize() const;
    CRecord* MakeRecord(CDataStorage& storage) const;
};
