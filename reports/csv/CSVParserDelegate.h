#pragma once

// Receives what a CSVParser reads. Every operation is optional: the defaults do nothing.

#include <cstdint>
#include <string_view>

#include "platform/foundation/NSError.h"

class CSVParser;

class CSVParserDelegate {
public:
    virtual ~CSVParserDelegate() = default;

    virtual void parserDidBeginDocument(CSVParser& parser) {}
    virtual void parserDidEndDocument(CSVParser& parser) {}
    // Records are numbered from 1.
    virtual void parserDidBeginLine(CSVParser& parser, std::uint64_t recordNumber) {}
    virtual void parserDidEndLine(CSVParser& parser, std::uint64_t recordNumber) {}
    // The text is valid only during the call.
    virtual void parserDidReadField(CSVParser& parser, std::string_view field, std::int64_t index) {}
    virtual void parserDidReadComment(CSVParser& parser, std::string_view comment) {}
    virtual void parserDidFailWithError(CSVParser& parser, const NSError& error) {}
};
