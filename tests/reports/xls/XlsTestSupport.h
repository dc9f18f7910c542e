#pragma once

// Helpers of the spreadsheet writer's tests: bytes of units and streams, a record walker, and
// the independent readers run as child processes.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

class CDataStorage;
class CUnit;
class workbook_t;

using ByteVector = std::vector<std::uint8_t>;

// "09 08 10 00" → the bytes.
ByteVector Hex(const std::string& text);
std::string HexText(const ByteVector& bytes);
ByteVector UnitBytes(const CUnit& unit);
ByteVector StreamBytes(const CDataStorage& storage);
ByteVector FileBytes(const std::string& path);
std::uint16_t Read16(const ByteVector& bytes, std::size_t at);
std::uint32_t Read32(const ByteVector& bytes, std::size_t at);

struct BiffRecord {
    std::uint16_t type = 0;
    std::uint32_t offset = 0;  // stream position of the header
    ByteVector data;
};
// Walks records from the start until the bytes run out or zero padding begins.
std::vector<BiffRecord> ParseRecords(const ByteVector& stream);
// The workbook stream as a dump makes it (without the padding of the compound file).
ByteVector WorkbookStream(workbook_t& book);
std::vector<std::uint16_t> RecordTypes(const std::vector<BiffRecord>& records);

// Runs tests/reports/xls/<script> with Debian's Python on the file; its JSON output, or
// {"failure": why}.
Value RunReader(const std::string& script, const std::string& file);
// What a spreadsheet program made of the .xls file, read back by tests/reports/xls/<script>:
// LibreOffice converting it to a format its --convert-to takes ("fods", "xlsx"), or Gnumeric's
// ssconvert to its own format, whose "complaints" are what it said on the way. The script's
// JSON, or {"failure": why}.
Value ReadInLibreOffice(const std::string& path, const std::string& format, const std::string& script);
Value ReadInGnumeric(const std::string& path, const std::string& script);
