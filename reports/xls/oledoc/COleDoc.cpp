/*
 * Writes the document front to back in four steps: header, stream data, allocation table,
 * directory. GetBATCount fixes the sector counts first, because the header already names places
 * that are written later. Sectors are numbered from 0 after the header, in the order extension
 * sectors, data, FAT, directory, and the Dump methods must keep to it. DumpDepots also sets the
 * start sectors that DumpFiles writes, so it has to run first. Checks between the steps throw when
 * the position is off.
 */
#include "reports/xls/oledoc/COleDoc.h"

#include <cstring>

#include "reports/xls/oledoc/AssertionHandler.h"
#include "reports/xls/oledoc/OleStreamData.h"

namespace {

constexpr std::uint32_t FreeSector = 0xFFFFFFFF;     // -1
constexpr std::uint32_t EndOfChain = 0xFFFFFFFE;     // -2
constexpr std::uint32_t FatSector = 0xFFFFFFFD;      // -3
constexpr std::uint32_t MsatSector = 0xFFFFFFFC;     // -4
constexpr std::uint32_t HeaderFatSlots = 109;
constexpr std::uint32_t ExtensionSlots = 127;        // the 128th entry links to the next sector

std::uint32_t divideUp(std::uint64_t a, std::uint64_t b) {
    return static_cast<std::uint32_t>((a + b - 1) / b);
}

}  // namespace

COleDoc::BATCount COleDoc::GetBATCount() const {
    const std::uint64_t total = GetTotalDataSize();
    XLS_ASSERT(total % BIG_BLOCK_SIZE == 0, "GetTotalDataSize() == (data_bat_entries * BIG_BLOCK_SIZE)");
    // Sector numbers and sizes of a version 3 file are 32-bit; stay well inside them.
    XLS_ASSERT(total < 0x80000000u, "GetTotalDataSize() < 2 GiB");

    BATCount counts;
    counts.dataSectors = static_cast<std::uint32_t>(total / BIG_BLOCK_SIZE);
    // First guess: one FAT sector maps 128 sectors, or 65,536 bytes, and the second term adds room
    // for the FAT's own sectors.
    std::uint32_t fat = static_cast<std::uint32_t>((total >> 16) + (total >> 23));
    std::uint32_t msat = 0;
    // The FAT also maps itself, its extension sectors and the directory, so the count is repeated
    // until it agrees with itself. For 4096 bytes, 8 data sectors and a guess of 0 give 9 sectors
    // and a need of 1; the next round gives 10 sectors and still 1.
    for (int round = 0;; ++round) {
        XLS_ASSERT(round < 64, "GetBATCount converges");
        // 110 FAT sectors need one extension sector, 237 need two.
        if (fat >= 110) msat = divideUp(fat - HeaderFatSlots, ExtensionSlots);
        const std::uint32_t sectors = counts.dataSectors + fat + msat + 1;
        const std::uint32_t needed = divideUp(sectors, BIG_BLOCK_SIZE / 4);
        if (fat <= ExtensionSlots * msat + HeaderFatSlots && fat == needed) {
            counts.total = sectors;
            break;
        }
        fat = needed;
    }
    counts.fatSectors = fat;
    if (fat < 110) {
        counts.msatSectors = 0;
        counts.headerFatEntries = fat;
        counts.freeHeaderEntries = HeaderFatSlots - fat;
    } else {
        counts.msatSectors = msat;
        counts.headerFatEntries = HeaderFatSlots;
        counts.extensionFatEntries = fat - HeaderFatSlots;
        const std::uint32_t rest = counts.extensionFatEntries % ExtensionSlots;
        counts.freeExtensionEntries = rest ? ExtensionSlots - rest : 0;
    }
    return counts;
}

int COleDoc::DumpOleFile() {
    BATCount counts = GetBATCount();
    DumpHeader(counts);
    XLS_ASSERT(Position() % 512 == 0, "(Position() % 512) == 0");
    const int result = DumpData();
    // A failed write makes Position() return -1, whose remainder is -1, so this check throws then
    // too.
    XLS_ASSERT(Position() % 512 == 0, "(Position() % 512) == 0");
    DumpDepots(counts);
    XLS_ASSERT(Position() % 512 == 0, "(Position() % 512) == 0");
    DumpFiles();
    XLS_ASSERT(Position() % 512 == 0, "(Position() % 512) == 0");
    return result;
}

void COleDoc::DumpHeader(const BATCount& counts) {
    const std::uint32_t m = counts.msatSectors;
    const std::uint32_t s = counts.dataSectors;
    const std::uint32_t f = counts.fatSectors;
    static const std::uint8_t signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    Write(signature, sizeof signature);
    WriteFill(0, 16);
    WriteU16(0x003E);
    WriteU16(3);
    WriteU16(0xFFFE);
    WriteU16(9);
    WriteU16(6);
    WriteFill(0, 6);
    WriteU32(0);
    WriteU32(f);
    WriteU32(m + s + f);
    WriteU32(0);
    // Streams below this size would belong in a mini stream; AddFile pads to at least 4096, so
    // none is needed.
    WriteU32(4096);
    WriteU32(EndOfChain);
    WriteU32(0);
    WriteU32(m > 0 ? 0 : EndOfChain);
    WriteU32(m);
    for (std::uint32_t i = 0; i < counts.headerFatEntries; ++i) WriteU32(m + s + i);
    for (std::uint32_t i = 0; i < counts.freeHeaderEntries; ++i) WriteU32(FreeSector);

    // Extension sectors: 127 FAT sector numbers each, then the next extension sector (or the
    // end marker in the last one).
    std::uint32_t listed = 0;
    for (std::uint32_t sector = 0; sector < m; ++sector) {
        for (std::uint32_t slot = 0; slot < ExtensionSlots; ++slot) {
            if (listed < counts.extensionFatEntries) {
                // Goes on where the header's 109 entries stopped: with 110 FAT sectors, one slot
                // is used and 126 are free.
                WriteU32(m + s + HeaderFatSlots + listed);
                ++listed;
            } else {
                WriteU32(FreeSector);
            }
        }
        WriteU32(sector + 1 < m ? sector + 1 : EndOfChain);
    }
    XLS_ASSERT(Position() == static_cast<std::int64_t>(HEAD_SIZE + m * BIG_BLOCK_SIZE),
               "Position() == (HEAD_SIZE + (bks.msat_count*BIG_BLOCK_SIZE))");
}

int COleDoc::DumpData() {
    int result = 0;
    // The order has to match DumpDepots, which gives out sector numbers by the same list.
    for (const COleEntry* entry : GetAllNodes()) {
        if (entry->type != COleEntry::Stream || !entry->data) continue;
        const int written = entry->data->WriteBlocks([this](const std::uint8_t* bytes, std::size_t count) {
            XLS_ASSERT(bytes != nullptr || count == 0, "j->GetBuffer() != NULL");
            return Write(bytes, count);
        });
        if (written != 0) result = -1;
    }
    return result;
}

void COleDoc::DumpDepots(BATCount& counts) {
    counts.written = 0;
    auto entry = [&](std::uint32_t value) {
        WriteU32(value);
        ++counts.written;
    };
    // Entry i of the table describes sector i, so the entries follow the order of the sectors in
    // the file.
    for (std::uint32_t i = 0; i < counts.msatSectors; ++i) entry(MsatSector);
    std::uint32_t next = counts.msatSectors;
    for (COleEntry* node : GetAllNodes()) {
        node->startSector = static_cast<std::int32_t>(next);
        if (node->type != COleEntry::Stream) continue;
        const auto sectors = static_cast<std::uint32_t>(node->size / BIG_BLOCK_SIZE);
        // Entries point at the following sector. A single stream of 4096 bytes gives 1 to 7 and
        // the end marker for sectors 0 to 7.
        for (std::uint32_t i = 1; i < sectors; ++i) entry(next + i);
        if (sectors) entry(EndOfChain);
        next += sectors;
    }
    for (std::uint32_t i = 0; i < counts.fatSectors; ++i) entry(FatSector);
    entry(EndOfChain);
    const std::uint32_t capacity = counts.fatSectors * (BIG_BLOCK_SIZE / 4);
    // Bytes of 0xFF read as FreeSector. With 10 entries written in one FAT sector, 118 are left,
    // which is 472 bytes.
    if (capacity > counts.written) WriteFill(0xFF, (capacity - counts.written) * 4u);
    XLS_ASSERT(counts.written == counts.total, "bks.bat_entries == bks._bat_entries");
}

void COleDoc::DumpFiles() {
    // An entry's position is the number that left, right and child refer to, so the root goes
    // first and the others by number.
    DumpEntry(root_);
    const auto nodes = GetAllNodes();
    for (const COleEntry* node : nodes) DumpEntry(*node);
    // Unused slots of the directory sector are empty entries.
    for (std::size_t i = nodes.size() + 1; i < BIG_BLOCK_SIZE / 128; ++i) {
        WriteFill(0, 68);
        WriteU32(FreeSector);
        WriteU32(FreeSector);
        WriteU32(FreeSector);
        WriteFill(0, 48);
    }
}

void COleDoc::DumpEntry(const COleEntry& entry) {
    std::uint8_t name[PPTPOS_NAMELENGTH] = {};
    const std::size_t characters = entry.name.size() < 32 ? entry.name.size() : 32;
    // Counts bytes with the closing zero: "Workbook" gives 2 * (8 + 1) = 18.
    const std::uint32_t nameLength = 2 * static_cast<std::uint32_t>(characters + 1);
    XLS_ASSERT(PPTPOS_NAMELENGTH > nameLength, "PPTPOS_NAMELENGTH > size_name");
    for (std::size_t i = 0; i < characters; ++i) name[2 * i] = static_cast<std::uint8_t>(entry.name[i]);
    Write(name, sizeof name);
    WriteU16(static_cast<std::uint16_t>(nameLength));
    WriteByte(entry.type);
    WriteByte(entry.colour);
    WriteU32(static_cast<std::uint32_t>(entry.left));
    WriteU32(static_cast<std::uint32_t>(entry.right));
    WriteU32(static_cast<std::uint32_t>(entry.child));
    WriteFill(0, 16);
    WriteU32(0);
    WriteFill(0, 16);
    // The root's start would be that of the mini stream, and there is none.
    WriteU32(entry.type == COleEntry::Root ? EndOfChain : static_cast<std::uint32_t>(entry.startSector));
    WriteU32(entry.type == COleEntry::Stream ? static_cast<std::uint32_t>(entry.size) : 0);
    WriteU32(0);
}
