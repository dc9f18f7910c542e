// What the CSV writer writes must read back as it was written. The input is a table: records
// split at 0x1E, fields at 0x1F. Texts the parser cannot give back by design (a NUL, which ends
// its input; bytes that are not UTF-8; a byte-order mark at the very start) are left out.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/UTF8.h"
#include "reports/csv/CSVAggregator.h"
#include "reports/csv/CSVParser.h"
#include "reports/csv/CSVWriter.h"

namespace {

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find(separator, start)) != std::string_view::npos; start = end + 1)
        parts.push_back(text.substr(start, end - start));
    parts.push_back(text.substr(start));
    return parts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (text.find('\0') != std::string_view::npos || !isValidUTF8(text) || text.starts_with("\xEF\xBB\xBF")) return 0;
    std::vector<std::vector<std::string>> table;
    for (std::string_view record : split(text, '\x1E')) {
        std::vector<std::string> fields;
        for (std::string_view field : split(record, '\x1F')) fields.emplace_back(field);
        table.push_back(std::move(fields));
    }

    auto stream = CSVOutputStream::toMemory();
    {
        CSVWriter writer(stream, "UTF-8", u',');
        for (const auto& record : table) {
            Array fields(record.begin(), record.end());
            writer.writeLineOfFields(fields);
        }
        if (!writer.closeStream()) __builtin_trap();
    }
    CSVParser parser(CSVInputStream::fromMemory(*stream->memoryContents()), nullptr, u',');
    NSError error;
    const auto read = CSVAggregator::collect(parser, CSVParserOptionsSanitizesFields, &error);
    if (!read) __builtin_trap();
    // Every line ends with a line break, after which one more record begins: one empty field.
    table.push_back({""});
    if (read->size() != table.size()) __builtin_trap();
    for (std::size_t line = 0; line < table.size(); ++line)
        if (!((*read)[line] == table[line])) __builtin_trap();
    return 0;
}
