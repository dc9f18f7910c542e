#include "platform/services/XLSWorkbookStream.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

namespace {

constexpr std::uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr std::size_t kHeaderSize = 512;
constexpr std::uint32_t kLastRegularSector = 0xFFFFFFFA;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::size_t kDirectoryEntrySize = 128;
constexpr std::size_t kHeaderAllocationEntries = 109;
constexpr std::uint16_t kBeginRecord = 0x0809;
constexpr std::uint16_t kBIFF8 = 0x0600;
constexpr std::uint16_t kSheetRecord = 0x0085;
constexpr std::uint16_t kFontRecord = 0x0031;
constexpr std::uint16_t kFormatRecord = 0x041E;
constexpr std::uint16_t kLabelRecord = 0x0204;
constexpr std::uint16_t kBlankRecord = 0x0201;

// Where a stream's bytes lie in the file: the file offset of each of its sectors, in order.
struct StreamPlace {
    std::vector<std::size_t> sectorStarts;
    std::size_t sectorSize = 0;
    std::size_t size = 0;

    std::size_t offset(std::size_t logical) const { return sectorStarts[logical / sectorSize] + logical % sectorSize; }
};

// The compound document's layout, read from its header and tables.
class CompoundFile {
public:
    explicit CompoundFile(const Bytes& file) : file_(file) {}

    // False for a file that is not one, or whose header does not fit it.
    bool readHeader() {
        if (file_.size() < kHeaderSize || std::memcmp(file_.data(), kSignature, sizeof kSignature) != 0) return false;
        const std::uint16_t shift = read16(0x1E);
        const std::uint16_t miniShift = read16(0x20);
        if ((shift != 9 && shift != 12) || miniShift != 6) return false;
        sectorSize_ = std::size_t(1) << shift;
        sectorLimit_ = file_.size() / sectorSize_;
        miniStreamCutoff_ = read32(0x38);
        return readAllocationTable();
    }

    // The "Workbook" stream; none when the directory holds no such stream or it does not fit
    // the file.
    std::optional<StreamPlace> workbookStream() {
        const auto directory = follow(read32(0x30), table_);
        if (!directory) return std::nullopt;
        std::optional<std::pair<std::uint32_t, std::size_t>> workbook;
        bool first = true;
        for (const std::uint32_t sector : *directory) {
            const auto start = sectorStart(sector);
            if (!start) return std::nullopt;
            for (std::size_t at = *start; at + kDirectoryEntrySize <= *start + sectorSize_; at += kDirectoryEntrySize) {
                const std::uint8_t type = file_[at + 0x42];
                const std::uint32_t startSector = read32(at + 0x74);
                const std::size_t size = read32(at + 0x78);
                if (first) {
                    first = false;
                    if (type != 5) return std::nullopt;  // the root entry comes first
                } else if (type == 2 && isNamedWorkbook(at)) {
                    workbook.emplace(startSector, size);
                }
            }
        }
        if (!workbook || workbook->second < miniStreamCutoff_) return std::nullopt;
        return place(workbook->first, workbook->second);
    }

private:
    std::uint16_t read16(std::size_t at) const { return std::uint16_t(file_[at] | file_[at + 1] << 8); }
    std::uint32_t read32(std::size_t at) const { return std::uint32_t(read16(at)) | std::uint32_t(read16(at + 2)) << 16; }

    // Where a whole sector lies; sector n follows the header, which takes the room of one.
    std::optional<std::size_t> sectorStart(std::uint32_t sector) const {
        if (sector > kLastRegularSector) return std::nullopt;
        const std::size_t start = (std::size_t(sector) + 1) * sectorSize_;
        if (start + sectorSize_ > file_.size()) return std::nullopt;
        return start;
    }

    // The sectors of a chain, in order; none when it leaves the table or loops.
    static std::optional<std::vector<std::uint32_t>> follow(std::uint32_t start, const std::vector<std::uint32_t>& table) {
        std::vector<std::uint32_t> chain;
        for (std::uint32_t sector = start; sector != kEndOfChain;) {
            if (sector >= table.size() || chain.size() >= table.size()) return std::nullopt;
            chain.push_back(sector);
            sector = table[sector];
        }
        return chain;
    }

    // A stream of `size` bytes from the sector `start` on.
    std::optional<StreamPlace> place(std::uint32_t start, std::size_t size) const {
        const auto chain = follow(start, table_);
        if (!chain || chain->size() * sectorSize_ < size) return std::nullopt;
        StreamPlace stream{{}, sectorSize_, size};
        for (const std::uint32_t sector : *chain) {
            const auto at = sectorStart(sector);
            if (!at) return std::nullopt;
            stream.sectorStarts.push_back(*at);
        }
        return stream;
    }

    // The allocation table's sectors are listed in the header (the first 109) and in a chain
    // of sectors after it, each ending with the next one's number.
    bool readAllocationTable() {
        const std::uint32_t tableSectors = read32(0x2C);
        if (tableSectors > sectorLimit_) return false;
        std::vector<std::uint32_t> sectors;
        for (std::size_t i = 0; i < kHeaderAllocationEntries && sectors.size() < tableSectors; ++i)
            sectors.push_back(read32(0x4C + 4 * i));
        const std::size_t perSector = sectorSize_ / 4 - 1;
        std::uint32_t next = read32(0x44);
        for (std::size_t hops = 0; sectors.size() < tableSectors; ++hops) {
            const auto at = sectorStart(next);
            if (!at || hops > sectorLimit_) return false;
            for (std::size_t i = 0; i < perSector && sectors.size() < tableSectors; ++i) sectors.push_back(read32(*at + 4 * i));
            next = read32(*at + 4 * perSector);
        }
        table_ = readTable(sectors).value_or(std::vector<std::uint32_t>());
        return !table_.empty();
    }

    // The 32-bit entries of the sectors, in order.
    std::optional<std::vector<std::uint32_t>> readTable(const std::vector<std::uint32_t>& sectors) const {
        std::vector<std::uint32_t> table;
        table.reserve(sectors.size() * (sectorSize_ / 4));
        for (const std::uint32_t sector : sectors) {
            const auto at = sectorStart(sector);
            if (!at) return std::nullopt;
            for (std::size_t i = 0; i < sectorSize_; i += 4) table.push_back(read32(*at + i));
        }
        return table;
    }

    bool isNamedWorkbook(std::size_t entry) const {
        static constexpr std::string_view name("W\0o\0r\0k\0b\0o\0o\0k\0\0\0", 18);
        return read16(entry + 0x40) == name.size() && std::memcmp(file_.data() + entry, name.data(), name.size()) == 0;
    }

    const Bytes& file_;
    std::size_t sectorSize_ = 512;
    // No chain is longer than the file has sectors.
    std::size_t sectorLimit_ = 0;
    std::uint32_t miniStreamCutoff_ = 4096;
    std::vector<std::uint32_t> table_;
};

}  // namespace

bool XLSWorkbookStream::prepare(Bytes& file, std::string* why, std::size_t* mended) {
    auto fail = [why](const char* reason) {
        if (why) *why = reason;
        return false;
    };
    if (mended) *mended = 0;
    CompoundFile compound(file);
    if (!compound.readHeader()) return fail("not a compound document, or its allocation table is damaged");
    const auto stream = compound.workbookStream();
    if (!stream) return fail("no workbook stream in the sectors the document holds");
    auto byte = [&](std::size_t logical) { return file[stream->offset(logical)]; };
    auto word = [&](std::size_t logical) { return std::size_t(byte(logical) | byte(logical + 1) << 8); };
    // A BIFF8 string of `count` characters at `at` in the record: its option byte says one or
    // two bytes a character.
    auto fits = [&](std::size_t at, std::size_t count, std::size_t end) {
        return at < end && at + 1 + count * ((byte(at) & 1) ? 2 : 1) <= end;
    };
    // Beginning of file, BIFF8.
    if (stream->size < 8 || word(0) != kBeginRecord || word(2) < 4 || word(4) != kBIFF8)
        return fail("the workbook stream is not BIFF8");
    // Record after record: a type and a length of 16 bits each, then the body.
    for (std::size_t offset = 0; offset + 4 <= stream->size;) {
        const std::uint16_t type = std::uint16_t(word(offset));
        const std::size_t length = word(offset + 2);
        const std::size_t body = offset + 4;
        const std::size_t end = body + length;
        if (end > stream->size) return fail("a record runs past the end of the workbook stream");
        bool holds = true;
        switch (type) {
        case kLabelRecord:  // row, column, format, then a string of 16-bit length
            holds = length >= 8 && (word(body + 6) == 0 || fits(body + 8, word(body + 6), end));
            if (holds && word(body + 6) == 0) {
                file[stream->offset(offset)] = std::uint8_t(kBlankRecord & 0xFF);
                file[stream->offset(offset + 1)] = std::uint8_t(kBlankRecord >> 8);
                if (mended) ++*mended;
            }
            break;
        case kSheetRecord:  // stream position, state, kind, then a string of 8-bit length
            holds = length >= 8 && fits(body + 7, byte(body + 6), end);
            break;
        case kFontRecord:  // 14 bytes of style, then a string of 8-bit length
            holds = length >= 16 && fits(body + 15, byte(body + 14), end);
            break;
        case kFormatRecord:  // index, then a string of 16-bit length
            holds = length >= 5 && fits(body + 4, word(body + 2), end);
            break;
        default: break;
        }
        if (!holds) return fail("a string runs past the end of its record");
        offset = end;
    }
    return true;
}
