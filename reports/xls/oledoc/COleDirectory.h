#pragma once

// The directory tree of a compound document: the root entry and the streams added under it.

#include <cstdint>
#include <string>
#include <vector>

#include "reports/xls/oledoc/COleEntry.h"

class COleDirectory {
public:
    // The one directory sector holds the root and three streams.
    static constexpr std::uint32_t MaxEntries = 3;

    COleDirectory();

    // Adds a stream entry for the data at the path ("/Workbook"), padding the data to whole
    // sectors and to at least 4096 bytes. 0; -1 when an inner component does not exist; -2 when
    // the path exists already; -3 when the parent is not a storage; -4 when the directory is full.
    int AddFile(const std::string& path, OleStreamData& data);
    // 0 and the entry named by the path, or -1 when some component is not found.
    int GetNode(const std::string& path, COleEntry*& entry);
    // Every entry except the root, by entry number.
    std::vector<COleEntry*> GetAllNodes() const;
    // Sum of the sizes of the data of all stream entries.
    std::uint64_t GetTotalDataSize() const;

    const COleEntry& Root() const { return root_; }

protected:
    COleEntry root_;
    std::uint32_t entryCount_ = 0;
};
