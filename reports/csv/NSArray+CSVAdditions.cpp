/*
 * Runs a writer over a memory stream to turn arrays into CSV text, and hands a parser to the
 * aggregator to turn a file into lines.
 */
#include "reports/csv/NSArray+CSVAdditions.h"

#include "reports/csv/CSVParser.h"
#include "reports/csv/CSVWriter.h"

std::string CSVString(const Array& lines) {
    auto stream = CSVOutputStream::toMemory();
    {
        CSVWriter writer(stream, "UTF-8", u',');
        for (const Value& line : lines) {
            if (line.isArray()) writer.writeLineOfFields(line.asArray());
        }
        // Hands over the bytes still gathered in the writer's block, so it must come before the
        // contents are read.
        writer.closeStream();
    }
    return *stream->memoryContents();
}

std::optional<CSVLines> arrayWithContentsOfCSVFile(const std::string& csvFilePath) {
    return arrayWithContentsOfCSVFile(csvFilePath, 0);
}

std::optional<CSVLines> arrayWithContentsOfCSVFile(const std::string& csvFilePath, std::uint64_t options,
                                                   NSError* error) {
    auto parser = CSVParser::withContentsOfCSVFile(csvFilePath);
    return CSVAggregator::collect(*parser, options, error);
}
