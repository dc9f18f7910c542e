#include "tests/reports/xls/XlsTestSupport.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "reports/xls/CDataStorage.h"
#include "reports/xls/CUnit.h"
#include "reports/xls/workbook_t.h"
#include "tests/support/Python.h"
#include "tests/support/TemporaryDirectory.h"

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

CommandResult RunCommand(const std::string& command) {
    CommandResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
    result.status = pclose(pipe);
    return result;
}

Value RunReader(const std::string& script, const std::string& file) {
    const std::string path = (sourceDirectory() / "tests/reports/xls" / script).string();
    const PythonRun run = runPython({path, file});
    std::string error;
    Value value = Value::fromJSON(run.output, &error);
    if (run.status != 0 || !value.isDictionary()) {
        return Value::dictionary(
            {{"failure", Value("status " + std::to_string(run.status) + ": " + run.output + run.errors + error)}});
    }
    return value;
}
