#pragma once

// A compound document (version 3, 512-byte sectors, no mini stream) written in one pass:
// header with the master allocation table, the streams' data, the allocation table (FAT), and
// one directory sector. The layout is computed from the stream sizes before anything is written.

#include <cstdint>

#include "reports/xls/oledoc/COleDirectory.h"
#include "reports/xls/oledoc/COutputFile.h"

class COleDoc : public COutputFile, public COleDirectory {
public:
    static constexpr std::uint32_t HEAD_SIZE = 512;
    static constexpr std::uint32_t BIG_BLOCK_SIZE = 512;
    static constexpr std::uint32_t PPTPOS_NAMELENGTH = 64;

    // Sector counts of a layout (all after the header).
    struct BATCount {
        std::uint32_t total = 0;  // MSAT extension + data + FAT + 1 directory sector
        std::uint32_t written = 0;
        std::uint32_t fatSectors = 0;
        std::uint32_t msatSectors = 0;
        std::uint32_t headerFatEntries = 0;
        std::uint32_t extensionFatEntries = 0;
        std::uint32_t freeHeaderEntries = 0;
        std::uint32_t freeExtensionEntries = 0;
        std::uint32_t dataSectors = 0;
    };

    // 0, or -1 when a write of stream data failed.
    int DumpOleFile();
    BATCount GetBATCount() const;

private:
    void DumpHeader(const BATCount& counts);
    int DumpData();
    void DumpDepots(BATCount& counts);
    void DumpFiles();
    void DumpEntry(const COleEntry& entry);
};
