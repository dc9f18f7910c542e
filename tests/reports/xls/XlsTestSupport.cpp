/*
 * Turns the spreadsheet writer's units and streams into byte vectors that tests can compare, and
 * has outside programs read the finished files. A workbook is drained record by record into a
 * storage, the storage's blocks are joined into one vector, and that vector can be split again
 * into typed records. The reading half runs a Python script on a file, either directly or on what
 * LibreOffice or Gnumeric converted it to. A failed process or unusable output comes back as a
 * dictionary with a "failure" entry, so callers look at one value either way.
 */
#include "tests/reports/xls/XlsTestSupport.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "reports/xls/CDataStorage.h"
#include "reports/xls/CUnit.h"
#include "reports/xls/workbook_t.h"
#include "tests/support/IndependentReader.h"
#include "tests/support/Python.h"
#include "tests/support/TemporaryDirectory.h"
#include "tests/support/TimeLimits.h"

// Tokens are split at whitespace and read in base 16. One that starts with no hex digit makes
// std::stoul throw, and one above FF keeps its low byte: "1FF" gives FF.
ByteVector Hex(const std::string& text) {
    ByteVector bytes;
    std::istringstream in(text);
    std::string token;
    while (in >> token) bytes.push_back(static_cast<std::uint8_t>(std::stoul(token, nullptr, 16)));
    return bytes;
}

std::string HexText(const ByteVector& bytes) {
    std::string text;
    char buffer[4];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(buffer, sizeof buffer, "%02X", bytes[i]);
        if (i) text += ' ';
        text += buffer;
    }
    return text;
}

ByteVector UnitBytes(const CUnit& unit) {
    const std::uint8_t* data = unit.GetBuffer();
    return ByteVector(data, data + unit.GetDataSize());
}

ByteVector StreamBytes(const CDataStorage& storage) {
    ByteVector bytes;
    storage.WriteBlocks([&](const std::uint8_t* data, std::size_t count) {
        bytes.insert(bytes.end(), data, data + count);
        return 0;
    });
    return bytes;
}

ByteVector FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return ByteVector(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::uint16_t Read16(const ByteVector& bytes, std::size_t at) {
    // Low byte first: 10 02 reads as 0x0210. The shift binds tighter than the or, and at() throws
    // when either byte lies past the end.
    return static_cast<std::uint16_t>(bytes.at(at) | bytes.at(at + 1) << 8);
}

std::uint32_t Read32(const ByteVector& bytes, std::size_t at) {
    return static_cast<std::uint32_t>(Read16(bytes, at)) | static_cast<std::uint32_t>(Read16(bytes, at + 2)) << 16;
}

std::vector<BiffRecord> ParseRecords(const ByteVector& stream) {
    std::vector<BiffRecord> records;
    std::size_t at = 0;
    while (at + 4 <= stream.size()) {
        const std::uint16_t type = Read16(stream, at);
        const std::uint16_t length = Read16(stream, at + 2);
        if (type == 0) break;
        BiffRecord record;
        record.type = type;
        record.offset = static_cast<std::uint32_t>(at);
        // A length that runs past the stream gives a shortened record. With 10 bytes and a
        // declared length of 20 at offset 0, data gets the 6 bytes that exist; at then becomes 24
        // and the loop ends.
        const std::size_t end = std::min(stream.size(), at + 4 + length);
        record.data.assign(stream.begin() + static_cast<long>(at + 4), stream.begin() + static_cast<long>(end));
        records.push_back(std::move(record));
        at += 4 + length;
    }
    return records;
}

ByteVector WorkbookStream(workbook_t& book) {
    CDataStorage storage;
    while (CUnit* record = book.NextRecord(storage)) {
        storage += *record;
        storage.FlushLowerLevelUnits(record);
    }
    return StreamBytes(storage);
}

std::vector<std::uint16_t> RecordTypes(const std::vector<BiffRecord>& records) {
    std::vector<std::uint16_t> types;
    for (const BiffRecord& record : records) types.push_back(record.type);
    return types;
}

Value RunReader(const std::string& script, const std::string& file) {
    const std::string path = (sourceDirectory() / "tests/reports/xls" / script).string();
    const PythonRun run = runPythonReader({path, file});
    std::string error;
    Value value = Value::fromJSON(run.output, &error);
    // Both checks are needed: a script can print a dictionary and still exit with an error, or
    // exit with 0 and print something else.
    if (run.status != 0 || !value.isDictionary()) {
        return Value::dictionary(
            {{"failure", Value("status " + std::to_string(run.status) + ": " + run.output + run.errors + error)}});
    }
    return value;
}

namespace {

// The script's reading of what a spreadsheet program converted, written to a file of the
// extension.
Value ReadConverted(const ProgramRun& conversion, const std::string& extension, const std::string& script) {
    if (conversion.status != 0 || conversion.output.empty())
        return Value::dictionary(
            {{"failure", Value("status " + std::to_string(conversion.status) + ", nothing converted: " + conversion.errors)}});
    TemporaryDirectory folder;
    const std::string converted = (folder.path() / ("converted." + extension)).string();
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the script opens it. The folder is a local and outlasts the reading.
    std::ofstream(converted, std::ios::binary) << conversion.output;
    return RunReader(script, converted);
}

}  // namespace

Value ReadInLibreOffice(const std::string& path, const std::string& format, const std::string& script) {
    return ReadConverted(libreOfficeConverts(path, format), format, script);
}

Value ReadInGnumeric(const std::string& path, const std::string& script) {
    const ProgramRun conversion = runConverter(
        [&](const std::filesystem::path& folder) {
            return std::vector<std::string>{"timeout", std::to_string(scaledWholeSeconds(120)), "ssconvert", path,
                                            (folder / "converted.gnumeric").string()};
        },
        "converted.gnumeric");
    Value read = ReadConverted(conversion, "gnumeric", script);
    if (read.isDictionary() && !read["failure"]) {
        // Trailing whitespace is cut so that a converter that printed just a line break counts as
        // silent. The cast is there because isspace is undefined for negative char values.
        std::string complaints = conversion.errors;
        while (!complaints.empty() && std::isspace(static_cast<unsigned char>(complaints.back()))) complaints.pop_back();
        read.mutableDictionary().set("complaints", Value(complaints));
    }
    return read;
}
