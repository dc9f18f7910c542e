#pragma once

// Writes comma-separated text to an output stream: fields, line ends and comment lines. A field
// holding a line break, the delimiter or a double quote is enclosed in double quotes with its
// quotes doubled; a line of one empty field is written as ""; every line, the last too, ends
// with "\n".
//
// Every write is checked: after the first failure nothing more is written, streamError() tells
// what went wrong and closeStream() answers false.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/NSError.h"
#include "platform/foundation/Value.h"
#include "reports/csv/CSVOutputStream.h"

struct UConverter;

class CSVWriter {
public:
    // UTF-8 text replacing the file at the path, delimiter ",".
    static std::shared_ptr<CSVWriter> forWritingToCSVFile(std::string path);
    // `encoding` is a character-set name ("UTF-8", "UTF-16", "UTF-16LE", ...); an encoding that
    // puts a byte-order mark before its text gets the mark once, at the start of the stream.
    CSVWriter(std::shared_ptr<CSVOutputStream> stream, std::string encoding, char16_t delimiter);
    ~CSVWriter();
    CSVWriter(const CSVWriter&) = delete;
    CSVWriter& operator=(const CSVWriter&) = delete;

    // The value's description; Nil gives an empty field.
    void writeField(const Value& field);
    void writeField(std::string_view text);
    void writeField(const std::string& text) { writeField(std::string_view(text)); }
    void writeField(const char* text) { writeField(std::string_view(text)); }
    void finishLine();
    void writeLineOfFields(const Array& fields);
    // "#" and the text, one line per line of the text.
    void writeComment(std::string_view comment);
    // Closes and drops the stream; false when any write, or the close itself, failed.
    bool closeStream();

    const std::optional<NSError>& streamError() const;

private:
    void writeData(const char* bytes, std::size_t length);
    void writeString(std::string_view text);
    void writeDelimiter();
    void finishLineIfNecessary();
    bool needsQuotes(std::string_view text) const;
    void writeText(std::string_view text);

    std::shared_ptr<CSVOutputStream> stream_;
    std::string streamEncoding_;
    bool utf8_ = true;
    UConverter* converter_ = nullptr;
    std::string delimiter_;  // as UTF-8 text; converted like any other text on the way out
    std::size_t bomLength_ = 0;
    bool illegalByte_[256] = {};
    std::uint64_t currentField_ = 0;
    bool firstFieldEmpty_ = false;  // of the current line
    std::optional<NSError> error_;
    std::string scratch_;
    // Bytes gathered for the stream; handed over in large blocks and on close.
    std::string buffer_;
    void flushBuffer();
    std::u16string utf16_;
};
