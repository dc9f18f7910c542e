// CSV files and texts come from outside. The first byte picks the options and the delimiter;
// the rest is the input, read with the encoding sniffed from it.

#include <cstdint>
#include <string>

#include "platform/foundation/NSException.h"
#include "reports/csv/CSVAggregator.h"
#include "reports/csv/CSVParser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t control = data[0];
    static const char16_t delimiters[] = {u',', u';', u'\t', u'\u00a7'};
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    try {
        CSVParser parser(CSVInputStream::fromMemory(bytes), nullptr, delimiters[(control >> 4) & 3]);
        NSError error;
        const auto lines = CSVAggregator::collect(parser, control & 0xF, &error);
        if (!lines && error.domain().empty()) __builtin_trap();
    } catch (const NSException&) {
    }
    return 0;
}
