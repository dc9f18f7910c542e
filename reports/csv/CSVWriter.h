#pragma once

// Writes comma-separated text to an output stream: fields, line ends and comment lines. A field
// holding a line break, the delimiter or a double quote is enclosed in double quotes with its
// quotes doubled; a line of one empty field is written as ""; every line, the last too, ends
// with "\n".
//
// Every write is checked: after the first failure nothing more is written, streamError() tells
// what went wrong and closeStream() answers false.

#include <cstring>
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
    // Bytes gathered for the stream, handed over a block at a time and on close.
    static constexpr std::size_t kBlockLength = 64 * 1024;

    void writeData(const char* bytes, std::size_t length) {
        if (length > kBlockLength - used_) {
            writeDataPastBlock(bytes, length);
            return;
        }
        // Most fields are short: two overlapping moves instead of a call.
        char* to = block_.get() + used_;
        if (length >= 8 && length <= 16) {
            std::memcpy(to, bytes, 8);
            std::memcpy(to + length - 8, bytes + length - 8, 8);
        } else if (length >= 4 && length < 8) {
            std::memcpy(to, bytes, 4);
            std::memcpy(to + length - 4, bytes + length - 4, 4);
        } else if (length > 16) {
            std::memcpy(to, bytes, length);
        } else {
            for (std::size_t i = 0; i < length; ++i) to[i] = bytes[i];  // an empty text may have no bytes at all
        }
        used_ += length;
    }
    void writeByte(char byte) {
        if (used_ == kBlockLength) flushBuffer();
        block_[used_++] = byte;
    }
    void writeDataPastBlock(const char* bytes, std::size_t length);
    void flushBuffer();
    void writeString(std::string_view text) {
        if (utf8_) writeData(text.data(), text.size());
        else writeConverted(text);
    }
    void writeConverted(std::string_view text);
    void writeDelimiter() {
        if (utf8_ && delimiter_.size() == 1) writeByte(delimiter_[0]);
        else writeString(delimiter_);
    }
    void finishLineIfNecessary();
    bool needsQuotes(std::string_view text) const;
    bool needsQuotesFrom(std::string_view text, std::size_t start) const;
    void writeText(std::string_view text);
    void writeQuoted(std::string_view text);
    // An integer or a finite double; false for a double that is not finite.
    bool writeNumber(const Value& field);

    std::shared_ptr<CSVOutputStream> stream_;
    std::string streamEncoding_;
    bool utf8_ = true;
    UConverter* converter_ = nullptr;
    std::string delimiter_;  // as UTF-8 text; converted like any other text on the way out
    std::size_t bomLength_ = 0;
    bool illegalByte_[256] = {};
    char quietByte_ = 'a';  // neither the delimiter nor anything else that needs quotes
    bool plainNumbers_ = false;  // UTF-8 with a one-byte delimiter no number holds
    std::uint64_t currentField_ = 0;
    bool firstFieldEmpty_ = false;  // of the current line
    std::optional<NSError> error_;
    std::string scratch_;
    std::unique_ptr<char[]> block_ = std::make_unique_for_overwrite<char[]>(kBlockLength);
    std::size_t used_ = 0;
    std::u16string utf16_;
};
