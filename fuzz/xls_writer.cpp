// Cell texts and sheet names come from the bridge's replies. Whatever they hold, every record of
// the workbook stream keeps within a record's size, and each shared text reads back whole from
// the shared-string records, which readers decode one by one: a string's header never leaves
// its record and no record ends between the two halves of a character.
//
// Each text is also the URL of a hyperlink on its row, with the sheet name as its location:
// every link the sheet takes reads back whole from its HLINK record.
//
// Input: the first byte says how often each text repeats (long texts are what the shared
// strings hold); the rest is NUL-separated: a sheet name, then the texts of column 0.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "reports/xls/BiffStrings.h"
#include "reports/xls/CDataStorage.h"
#include "reports/xls/CUnit.h"
#include "reports/xls/XlsWorkBook.h"
#include "reports/xls/workbook_t.h"

namespace {

struct Record {
    std::uint16_t type;
    std::vector<std::uint8_t> data;
};

std::vector<Record> records(const std::vector<std::uint8_t>& stream) {
    std::vector<Record> out;
    for (std::size_t at = 0; at + 4 <= stream.size();) {
        const std::uint16_t type = std::uint16_t(stream[at] | stream[at + 1] << 8);
        const std::size_t length = std::size_t(stream[at + 2] | stream[at + 3] << 8);
        if (type == 0 || length > MAX_RECORD_DATA_SIZE || at + 4 + length > stream.size()) __builtin_trap();
        out.push_back({type, std::vector<std::uint8_t>(stream.begin() + long(at + 4), stream.begin() + long(at + 4 + length))});
        at += 4 + length;
    }
    return out;
}

// The strings of the shared-string table starting at `first`, each part read on its own.
std::vector<str16> sharedStrings(const std::vector<Record>& all, std::size_t first) {
    std::vector<const std::vector<std::uint8_t>*> parts{&all[first].data};
    for (std::size_t i = first + 1; i < all.size() && all[i].type == RECTYPE_CONTINUE; ++i) parts.push_back(&all[i].data);
    std::size_t part = 0, at = 8;
    auto byte = [&] { return (*parts[part])[at++]; };
    const auto& head = *parts[0];
    const std::uint32_t count = std::uint32_t(head[4] | head[5] << 8 | head[6] << 16 | head[7] << 24);
    std::vector<str16> strings;
    for (std::uint32_t s = 0; s < count; ++s) {
        if (at == parts[part]->size()) part++, at = 0;
        if (part >= parts.size() || at + 3 > parts[part]->size()) __builtin_trap();  // the header stays whole
        std::size_t length = byte();
        length |= std::size_t(byte()) << 8;
        bool wide = byte() & 1;
        str16 text;
        while (text.size() < length) {
            if (at == parts[part]->size()) {
                if (!text.empty() && wide && IsHighSurrogate(text.back())) __builtin_trap();  // a pair cut in two
                if (++part >= parts.size()) __builtin_trap();
                at = 0;
                wide = byte() & 1;
                continue;
            }
            if (wide) {
                if (at + 2 > parts[part]->size()) __builtin_trap();
                const std::uint8_t low = byte();
                text.push_back(char16_t(low | byte() << 8));
            } else {
                text.push_back(char16_t(byte()));
            }
        }
        strings.push_back(std::move(text));
    }
    return strings;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const int repeats = 1 + data[0];
    std::vector<std::string> pieces{std::string()};
    for (std::size_t i = 1; i < size; ++i) {
        if (data[i] == 0) pieces.emplace_back();
        else pieces.back() += char(data[i]);
    }
    XlsWorkBook book(0);
    XlsWorkSheet sheet = book.workSheetWithName(pieces[0]);
    if (!sheet) sheet = book.workSheetWithName("Sheet");
    std::vector<str16> shared;
    std::vector<str16> urls;
    std::size_t total = 0;  // a few records' worth is enough; more only slows the search
    for (std::size_t row = 1; row < pieces.size() && total < 64 * 1024; ++row) {
        std::string text;
        for (int r = 0; r < repeats; ++r) text += pieces[row];
        total += text.size();
        sheet.label(text, row, 0);
        const str16 stored = TruncateUtf16(Utf16FromUtf8(text), MAX_CELL_TEXT_LENGTH);
        if (stored.size() >= SHARED_LABEL_LENGTH) shared.push_back(stored);
        if (sheet.hyperlink(text, row, 0, pieces[0])) urls.push_back(Utf16FromUtf8(text));
    }

    CDataStorage storage;
    while (CUnit* record = book.book()->NextRecord(storage)) {
        storage += *record;
        storage.FlushLowerLevelUnits(record);
    }
    std::vector<std::uint8_t> stream;
    storage.WriteBlocks([&](const std::uint8_t* bytes, std::size_t count) {
        stream.insert(stream.end(), bytes, bytes + count);
        return 0;
    });
    const std::vector<Record> all = records(stream);
    std::vector<str16> read;
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i].type == RECTYPE_SST) read = sharedStrings(all, i);
    if (read != shared) __builtin_trap();
    std::vector<str16> linked;
    for (const Record& record : all) {
        if (record.type != RECTYPE_HLINK) continue;
        // The URL's byte length (with its ending zero) follows the two class identifiers.
        if (record.data.size() < 52) __builtin_trap();
        const std::size_t bytes = std::size_t(record.data[48] | record.data[49] << 8 | record.data[50] << 16 | record.data[51] << 24);
        if (bytes < 2 || bytes % 2 || 52 + bytes > record.data.size()) __builtin_trap();
        str16 url;
        for (std::size_t at = 52; at + 2 < 52 + bytes; at += 2) url.push_back(char16_t(record.data[at] | record.data[at + 1] << 8));
        linked.push_back(std::move(url));
    }
    if (linked != urls) __builtin_trap();
    return 0;
}
