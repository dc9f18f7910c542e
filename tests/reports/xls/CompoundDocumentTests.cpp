// The compound document: sector layout, allocation table, directory and padding of streams.

#include <gtest/gtest.h>

#include "reports/xls/CDataStorage.h"
#include "reports/xls/CUnit.h"
#include "reports/xls/oledoc/COleDoc.h"
#include "tests/reports/xls/XlsTestSupport.h"
#include "tests/support/Python.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

// With 0 bytes the storage gets no unit at all, which is the empty stream the padding test needs.
void Fill(CDataStorage& storage, std::size_t bytes, std::uint8_t value) {
    if (!bytes) return;
    CUnit* unit = storage.MakeUnit();
    unit->AddFixedDataArray(value, bytes);
    storage += *unit;
}

// `sector` is the first FAT sector; the header's 512 bytes lie before sector 0. Entry(file, 24,
// 24) reads at 512 + 12288 + 96 = 12896. The signed result lets the special marks read as small
// negatives: 0xFFFFFFFE is -2.
std::int32_t Entry(const ByteVector& file, std::uint32_t sector, std::uint32_t index) {
    return static_cast<std::int32_t>(Read32(file, 512 + 512 * sector + 4 * index));
}

// The last literal is split because \x takes every hex digit that follows, and the D of "Document"
// is one.
const char* const StreamNames[3] = {"/Workbook", "\x05SummaryInformation", "\x05" "DocumentSummaryInformation"};

}  // namespace

TEST(CompoundDocument, ThreeSmallStreamsMakeA27SectorFile) {
    TemporaryDirectory folder;
    const std::string path = folder.string() + "/three.xls";
    CDataStorage a, b, c;
    Fill(a, 600, 0x11);
    Fill(b, 4096, 0x22);
    Fill(c, 4096, 0x33);
    {
        COleDoc document;
        document.AddFile(StreamNames[0], a);
        document.AddFile(StreamNames[1], b);
        document.AddFile(StreamNames[2], c);
        const COleDoc::BATCount counts = document.GetBATCount();
        // The 600 bytes are padded to 4096, so each stream takes 8 sectors. With 24 data sectors,
        // one FAT sector, one directory sector and the header, the file is 27 * 512 = 13824 bytes.
        EXPECT_EQ(counts.dataSectors, 24u);
        EXPECT_EQ(counts.fatSectors, 1u);
        EXPECT_EQ(counts.msatSectors, 0u);
        ASSERT_EQ(document.Open(path), 0);
        EXPECT_EQ(document.DumpOleFile(), 0);
        // The file must be closed before FileBytes reads it back.
        document.Close();
    }
    const ByteVector file = FileBytes(path);
    ASSERT_EQ(file.size(), 13824u);
    EXPECT_EQ(HexText(ByteVector(file.begin(), file.begin() + 8)), "D0 CF 11 E0 A1 B1 1A E1");
    EXPECT_EQ(Read32(file, 44), 1u);   // FAT sectors
    EXPECT_EQ(Read32(file, 48), 25u);  // first directory sector
    // One FAT sector fits the header's own list of 109, which starts at byte 76. The extension
    // chain is therefore empty, and the second slot of the list is unused.
    EXPECT_EQ(Read32(file, 68), 0xFFFFFFFEu);
    EXPECT_EQ(Read32(file, 76), 24u);  // the FAT sector
    EXPECT_EQ(Read32(file, 80), 0xFFFFFFFFu);

    // The 600 bytes, then zeros up to 4096.
    EXPECT_EQ(file[512 + 599], 0x11);
    EXPECT_EQ(file[512 + 600], 0x00);
    EXPECT_EQ(file[512 + 4096], 0x22);

    // FAT: three chains of 8 sectors, the FAT sector, the directory's end, free entries.
    for (std::uint32_t s = 0; s < 24; ++s) EXPECT_EQ(Entry(file, 24, s), s % 8 == 7 ? -2 : static_cast<std::int32_t>(s + 1));
    // -3 marks a sector that holds the FAT itself. The directory is a chain of one, since four
    // entries of 128 bytes fill one sector.
    EXPECT_EQ(Entry(file, 24, 24), -3);
    EXPECT_EQ(Entry(file, 24, 25), -2);
    // A FAT sector has 128 entries of 4 bytes, of which this file uses 26.
    for (std::uint32_t s = 26; s < 128; ++s) EXPECT_EQ(Entry(file, 24, s), -1);

    // Directory: root, then Workbook, SummaryInformation, DocumentSummaryInformation.
    const std::size_t dir = 512 + 25 * 512;
    EXPECT_EQ(file[dir + 66], 5);
    // Names are ordered by length first: 8 characters for Workbook, 19 and 27 for the other two
    // with their leading control character. The middle one is the top of the tree.
    EXPECT_EQ(Read32(file, dir + 76), 2u);  // root's child: SummaryInformation
    const std::size_t workbook = dir + 128;
    EXPECT_EQ(HexText(ByteVector(file.begin() + workbook, file.begin() + workbook + 20)),
              "57 00 6F 00 72 00 6B 00 62 00 6F 00 6F 00 6B 00 00 00 00 00");
    // The length is in bytes and counts the terminator: (8 + 1) * 2.
    EXPECT_EQ(Read16(file, workbook + 64), 18);
    EXPECT_EQ(Read32(file, workbook + 116), 0u);
    // The size is the padded one. A stream shorter than 4096 would belong in the mini stream
    // instead of whole sectors.
    EXPECT_EQ(Read32(file, workbook + 120), 4096u);
    const std::size_t summary = dir + 256;
    EXPECT_EQ(Read32(file, summary + 68), 1u);  // left: Workbook
    EXPECT_EQ(Read32(file, summary + 72), 3u);  // right: DocumentSummaryInformation
    // Streams lie in the order they were added, 8 sectors each, so they start at 0, 8 and 16.
    EXPECT_EQ(Read32(file, summary + 116), 8u);
    EXPECT_EQ(Read32(file, dir + 384 + 116), 16u);
}

TEST(CompoundDocument, StreamsArePaddedToWholeSectorsAndAtLeast4096Bytes) {
    // 8193 bytes need 17 sectors, and 17 * 512 = 8704. Below 4096 the minimum decides, even for an
    // empty stream.
    const std::pair<std::size_t, std::uint64_t> cases[] = {{0, 4096}, {1, 4096}, {4096, 4096}, {8192, 8192}, {8193, 8704}};
    for (const auto& [length, size] : cases) {
        CDataStorage storage;
        Fill(storage, length, 0x7A);
        COleDoc document;
        ASSERT_EQ(document.AddFile("/Workbook", storage), 0);
        COleEntry* entry = nullptr;
        ASSERT_EQ(document.GetNode("/Workbook", entry), 0);
        EXPECT_EQ(entry->size, size) << length;
        // AddFile pads the caller's storage itself, so its size changes along with the entry's.
        EXPECT_EQ(storage.GetDataSize(), size) << length;
    }
}

TEST(CompoundDocument, AddFileRefusesWhatTheDirectoryCannotTake) {
    CDataStorage a, b, c, d;
    COleDoc document;
    EXPECT_EQ(document.AddFile("/Workbook", a), 0);
    // The codes tell the refusals apart: -2 for a name already there, -1 for a parent that does
    // not exist, -3 for a parent that is a stream, -4 once three streams are in. A refused storage
    // can still be added under another name, as b is below.
    EXPECT_EQ(document.AddFile("/Workbook", b), -2);
    EXPECT_EQ(document.AddFile("/Missing/Stream", b), -1);
    EXPECT_EQ(document.AddFile("/Workbook/Inner", b), -3);
    EXPECT_EQ(document.AddFile("/Second", b), 0);
    EXPECT_EQ(document.AddFile("/Third", c), 0);
    EXPECT_EQ(document.AddFile("/Fourth", d), -4);
    EXPECT_EQ(document.GetAllNodes().size(), 3u);
}

TEST(CompoundDocument, AFatOf110SectorsNeedsOneMasterTableSector) {
    TemporaryDirectory folder;
    const std::string path = folder.string() + "/large.xls";
    CDataStorage storage;
    // 13,900 sectors of data: with their FAT and directory just over 109 FAT sectors' worth.
    Fill(storage, 13900 * 512, 0x01);
    COleDoc document;
    document.AddFile("/Workbook", storage);
    const COleDoc::BATCount counts = document.GetBATCount();
    // With 109 FAT sectors there would be 13900 + 109 + 1 sectors to list and only 109 * 128 =
    // 13952 entries. With 110 and the extension sector there are 14012 sectors for 14080 entries.
    ASSERT_EQ(counts.fatSectors, 110u);
    EXPECT_EQ(counts.msatSectors, 1u);
    ASSERT_EQ(document.Open(path), 0);
    EXPECT_EQ(document.DumpOleFile(), 0);
    document.Close();

    const ByteVector file = FileBytes(path);
    // In order of the terms: header, extension sector, data, FAT and directory. The extension
    // comes first, so the data starts at sector 1.
    EXPECT_EQ(file.size(), 512u * (1 + 1 + 13900 + 110 + 1));
    EXPECT_EQ(Read32(file, 68), 0u);  // first extension sector
    EXPECT_EQ(Read32(file, 72), 1u);
    EXPECT_EQ(Read32(file, 76), 1u + 13900);  // FAT sectors follow the data
    EXPECT_EQ(Read32(file, 512), 1u + 13900 + 109);  // the 110th FAT sector, listed in the extension
    // An extension sector lists up to 127 FAT sectors, and its last word names the next extension.
    // Here one slot is used and the chain ends.
    for (int i = 1; i < 127; ++i) EXPECT_EQ(Read32(file, 512 + 4 * i), 0xFFFFFFFFu);
    EXPECT_EQ(Read32(file, 512 + 4 * 127), 0xFFFFFFFEu);
    EXPECT_EQ(Entry(file, 13901, 0), -4);  // the extension sector itself
    EXPECT_EQ(Entry(file, 13901, 1), 2);   // the stream starts at sector 1

    // An independent reader follows the same layout.
    const PythonRun listing =
        runPythonReader({"-c", "import olefile,sys; o=olefile.OleFileIO(sys.argv[1]); print(o.get_size('Workbook'))", path});
    EXPECT_EQ(listing.output, std::to_string(13900 * 512) + "\n") << listing.errors;
}
