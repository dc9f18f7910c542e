#pragma once

// Reads comma-separated text from an input stream and reports documents, records, fields,
// comments and errors to a delegate.
//
// The bytes are decoded as they arrive (the encoding is given or sniffed from the first bytes)
// and parsed character by character. An unclosed quoted field, bytes that do not decode and a
// failed read end the parse with an error of CSVParserErrorDomain, never as a success.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/NSError.h"
#include "reports/csv/CSVInputStream.h"
#include "reports/csv/CSVParserDelegate.h"

struct UConverter;

inline constexpr const char* CSVParserErrorDomain = "CSVParserErrorDomain";

enum CSVParserErrorCode : std::int64_t {
    // A character other than the delimiter or a line break followed a field.
    CSVParserErrorUnexpectedDelimiter = 1,
    // The input ended inside a quoted field.
    CSVParserErrorUnterminatedQuotedField = 2,
    // Bytes that are not valid text in the stream's encoding.
    CSVParserErrorInvalidEncoding = 3,
    // The stream could not be read.
    CSVParserErrorReadFailed = 4,
};

// Option bits of the reading operations.
enum CSVParserOptions : std::uint64_t {
    CSVParserOptionsRecognizesBackslashesAsEscapes = 1,
    CSVParserOptionsSanitizesFields = 2,
    CSVParserOptionsRecognizesComments = 4,
    CSVParserOptionsStripsLeadingAndTrailingWhitespace = 8,
};

class CSVParser {
public:
    // UTF-8 text, delimiter ",".
    static std::shared_ptr<CSVParser> withCSVString(std::string text);
    // The file's bytes; the encoding is sniffed; delimiter ",".
    static std::shared_ptr<CSVParser> withContentsOfCSVFile(std::string path);

    // `usedEncoding`, when given and not empty, names the encoding ("UTF-8", "UTF-16LE", ...);
    // otherwise it is sniffed and, when a slot is given, stored there. Raises
    // NSInternalInconsistencyException for a missing stream and a delimiter that is 0, a line
    // break, a double quote or "#".
    CSVParser(std::shared_ptr<CSVInputStream> stream, std::string* usedEncoding, char16_t delimiter);
    ~CSVParser();
    CSVParser(const CSVParser&) = delete;
    CSVParser& operator=(const CSVParser&) = delete;

    void parse();
    // Stops reporting; parse() ends with parserDidEndDocument.
    void cancelParsing() { cancelled_ = true; }

    std::weak_ptr<CSVParserDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<CSVParserDelegate> delegate) { delegate_ = std::move(delegate); }

    bool recognizesBackslashesAsEscapes() const { return recognizesBackslashesAsEscapes_; }
    void setRecognizesBackslashesAsEscapes(bool on) { recognizesBackslashesAsEscapes_ = on; }
    bool sanitizesFields() const { return sanitizesFields_; }
    void setSanitizesFields(bool on) { sanitizesFields_ = on; }
    bool recognizesComments() const { return recognizesComments_; }
    void setRecognizesComments(bool on) { recognizesComments_ = on; }
    bool stripsLeadingAndTrailingWhitespace() const { return stripsLeadingAndTrailingWhitespace_; }
    void setStripsLeadingAndTrailingWhitespace(bool on) { stripsLeadingAndTrailingWhitespace_ = on; }

    std::uint64_t totalBytesRead() const { return totalBytesRead_; }
    const std::string& streamEncoding() const { return streamEncoding_; }
    // The error that stopped the last parse, if any.
    const std::optional<NSError>& error() const { return error_; }

private:
    void openDecoder();
    bool loadMore();
    void decode(const char* bytes, std::size_t length, bool flush);
    void appendUTF16(const char16_t* units, std::size_t length);
    void compact();

    char32_t characterAt(std::size_t index, std::size_t* length);
    char32_t peekCharacter();
    char32_t peekPeekCharacter();
    void advance();
    bool ensure(std::size_t bytes);
    // ensure() in the middle of a field's run of plain text from runStart to the index: loading
    // may drop text before the field, so the run keeps its distance from the index.
    bool ensureKeepingRun(std::size_t bytes, std::size_t& runStart);

    bool parseRecord();
    bool parseNewline();
    void parseComment();
    bool parseField();
    bool parseEscapedField();
    void parseUnescapedField();
    bool parseDelimiter();
    void skipWhitespace();
    void endField(bool escaped);
    void failAtEndOfInput(std::int64_t code, const std::string& description);

    std::shared_ptr<CSVInputStream> stream_;
    std::string streamEncoding_;
    bool utf8Input_ = true;
    UConverter* converter_ = nullptr;
    std::string pending_;  // bytes read but not yet decoded
    std::string text_;     // decoded UTF-8 text not yet consumed
    std::string readBuffer_;
    bool endOfStream_ = false;
    std::optional<NSError> inputError_;  // a decode or read failure, reported once the text runs out

    std::size_t nextIndex_ = 0;
    std::size_t fieldStart_ = 0;
    std::size_t keepFrom_ = 0;
    std::int64_t fieldIndex_ = 0;
    std::string sanitizedField_;
    bool sanitizedIsSpan_ = false;
    std::size_t contentStart_ = 0;
    char16_t delimiter_;
    std::string delimiterText_;
    bool special_[256] = {};
    std::optional<NSError> error_;
    std::uint64_t currentRecord_ = 0;
    bool cancelled_ = false;
    bool recognizesBackslashesAsEscapes_ = false;
    bool sanitizesFields_ = false;
    bool recognizesComments_ = false;
    bool stripsLeadingAndTrailingWhitespace_ = false;
    std::weak_ptr<CSVParserDelegate> delegate_;
    CSVParserDelegate* activeDelegate_ = nullptr;
    std::uint64_t totalBytesRead_ = 0;
};
